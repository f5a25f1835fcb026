\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new StaffGroup \with {
    \override StaffGrouper.staff-staff-spacing =
      #'((basic-distance . 5) (minimum-distance . 5) (padding . -100) (stretchability . 0))
  } << \new Staff { \repeat unfold 3 { b'4 a' b' c'' | b'2 a' | c''4 b' a' b' | a'1 | \break } }
       \new Staff { \clef bass \repeat unfold 3 { d4 c d e | d2 c | e4 d c d | c1 | \break } } >>
  \layout {  }
}
