\version "2.24.0"
#(set-default-paper-size "letter")
#(set-global-staff-size 16)
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new Staff { \clef treble \time 4/4 c''4 b' a' g' | c''4 b' \clef bass e4 f | c4 d e f | c4 d e f \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 c4 d e f | c4 d \clef treble a'4 g' | c''4 b' a' g' | c''4 b' a' g' \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 c'4 d' e' f' | c'4 d' \clef treble a'4 g' | c''4 b' a' g' | c''4 b' a' g' \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 a4 b c' d' | a4 b \clef bass e4 f | c4 d e f | c4 d e f \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef mezzosoprano \time 4/4 a'4 g' f' e' | a'4 g' \clef treble a'4 g' | c''4 b' a' g' | c''4 b' a' g' \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef percussion \time 4/4 c'4 c' c' c' | c'4 c' c' c' | c'4 c' c' c' | c'4 c' c' c' \bar "|." }
  \layout { }
}
