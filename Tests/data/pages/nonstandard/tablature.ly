\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

music = { \repeat unfold 3 { c'4 e' g' c'' | d''8 c'' b' a' g'2 | e'4. f'8 g'4 a' | b'2 c''4 r | \break } }
bass = { \repeat unfold 3 { e,4 a, d g | a,2 e, | g4 d a, e, | d2 a, | \break } }
\score {
  <<
    \new Staff { \clef "treble_8" \music }
    \new TabStaff { \music }
    \new TabStaff \with { stringTunings = #bass-tuning } { \bass }
  >>
  \layout {  }
}
