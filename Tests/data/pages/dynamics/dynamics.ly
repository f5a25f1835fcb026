\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new PianoStaff <<
    \new Staff { \clef treble \time 4/4 c''2\p c''2\pp | c''2\mp c''2\mf | c''2\f c''2\ff | c''2\fp c''2\sf \break c''2\sfz c''2\ppp | r8 c''8 c''4 r2 | c''2 r2 | r1 \break e''1 | e''1 | e''1 | e''1 \break e''1 | e''1 | e''1 | e''1 \bar "|." }
    \new Staff { \clef bass \time 4/4 c1 | c1 | c1 | c1 \break c1 | c1 | c1 | c1 \break c2\p c2\pp | c2\mp c2\mf | c2\f c2\ff | c2\fp c2\sf \break c2\sfz c2\ppp | c2\sustainOn c2\sustainOff | c2\sustainOn c2\sustainOff | c1 \bar "|." }
  >>
  \layout { }
}
