\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new PianoStaff <<
    \new Staff { \clef treble \time 4/4 c''2-1\p c''-2\pp | c''2-3\mp c''-1\mf | c''2-2\f c''-3\ff | c''2-1\sf c''-2\sfz \break c''4-1 d''-2 e''-3 f''-4 | \repeat percent 2 { g''4-5 f''-4 e''-3 d''-2 } | c''2\fp c'' \bar "|." }
    \new Staff { \clef bass \time 4/4 c2\sustainOn c\sustainOff | \repeat percent 2 { c4 e g e } | c2\sustainOn c\sustainOff \break \repeat percent 2 { g,4 b, d b, } | \repeat percent 2 { c1 } \bar "|." }
  >>
  \layout { }
}
