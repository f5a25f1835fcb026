\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score { { \repeat unfold 2 { c'4 e' g' c'' | d''8 c'' b' a' g'2 | e'4. f'8 g'4 a' | b'2 c''4 r | \break } } \layout {  } }
\markup { \vspace #4 }
\markup { \with-color #black \override #'(thickness . 3) \draw-hline }
\markup { \vspace #4 }
\score { { \repeat unfold 2 { c'4 e' g' c'' | d''8 c'' b' a' g'2 | e'4. f'8 g'4 a' | b'2 c''4 r | \break } } \layout {  } }
