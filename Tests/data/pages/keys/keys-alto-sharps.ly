\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new Staff { \clef alto \time 4/4 \key g \major \transpose c g, { c'4 d' e' f' c'4 d' e' f' } \key c \major \transpose c c { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key d \major \transpose c d { c'4 d' e' f' c'4 d' e' f' } \key f \major \transpose c f { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key a \major \transpose c a, { c'4 d' e' f' c'4 d' e' f' } \key c \major \transpose c c { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key e \major \transpose c e { c'4 d' e' f' c'4 d' e' f' } \key bes \major \transpose c bes, { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key b \major \transpose c b, { c'4 d' e' f' c'4 d' e' f' } \key g \major \transpose c g, { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key fis \major \transpose c fis { c'4 d' e' f' c'4 d' e' f' } \key c \major \transpose c c { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key cis \major \transpose c cis { c'4 d' e' f' c'4 d' e' f' } \key as \major \transpose c as, { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
