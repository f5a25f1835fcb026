\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 system-count = 1 }
\score {
\new PianoStaff << \new Staff = "up" { \clef treble \time 4/4 \autoBeamOff c''8[ e''8 g''8 e''8] c''8[ \change Staff = "down" g8 \change Staff = "up" e'8 \change Staff = "down" c8] | \change Staff = "up" d''8[ b'8] g'4 \change Staff = "down" f8[ a8 \change Staff = "up" d'8 f'8] \bar "|." } \new Staff = "down" { \clef bass \time 4/4 \autoBeamOff e,8[ g,8 c8 g,8] e,2 | g,8[ b,8 d8 b,8] g,2 \bar "|." } >>
\layout { }
}
