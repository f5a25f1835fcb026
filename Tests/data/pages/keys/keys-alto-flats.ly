\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new Staff { \clef alto \time 4/4 \key ces \major \transpose c ces { c'4 d' e' f' c'4 d' e' f' } \key d \major \transpose c d { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key ges \major \transpose c ges, { c'4 d' e' f' c'4 d' e' f' } \key c \major \transpose c c { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key des \major \transpose c des { c'4 d' e' f' c'4 d' e' f' } \key f \major \transpose c f { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key as \major \transpose c as, { c'4 d' e' f' c'4 d' e' f' } \key a \major \transpose c a, { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key es \major \transpose c es { c'4 d' e' f' c'4 d' e' f' } \key c \major \transpose c c { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key bes \major \transpose c bes, { c'4 d' e' f' c'4 d' e' f' } \key g \major \transpose c g, { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key f \major \transpose c f { c'4 d' e' f' c'4 d' e' f' } \key c \major \transpose c c { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef alto \time 4/4 \key c \major \transpose c c { c'4 d' e' f' c'4 d' e' f' } \key es \major \transpose c es { c'4 d' e' f' c'4 d' e' f' } \bar "|." }
  \layout { }
}
