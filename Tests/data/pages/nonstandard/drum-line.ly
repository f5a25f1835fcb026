\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  <<
    \new Staff { \repeat unfold 3 { c'4 e' g' c'' | d''8 c'' b' a' g'2 | e'4. f'8 g'4 a' | b'2 c''4 r | \break } }
    \new Staff \with { \override StaffSymbol.line-count = #1 } {
      \clef percussion \stemUp
      \repeat unfold 3 { b'4 d'' b' d'' | b'8 b' d''4 b' d'' | b'4 b' d''2 | b'4 d'' d'' r | \break }
    }
  >>
  \layout {  }
}
