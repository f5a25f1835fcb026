\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new Staff { \clef bass \time 4/4 \key ces \major \transpose c ces { c4 d e f c4 d e f } \key d \major \transpose c d { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 \key ges \major \transpose c ges, { c4 d e f c4 d e f } \key c \major \transpose c c { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 \key des \major \transpose c des { c4 d e f c4 d e f } \key f \major \transpose c f { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 \key as \major \transpose c as, { c4 d e f c4 d e f } \key a \major \transpose c a, { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 \key es \major \transpose c es { c4 d e f c4 d e f } \key c \major \transpose c c { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 \key bes \major \transpose c bes, { c4 d e f c4 d e f } \key g \major \transpose c g, { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 \key f \major \transpose c f { c4 d e f c4 d e f } \key c \major \transpose c c { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef bass \time 4/4 \key c \major \transpose c c { c4 d e f c4 d e f } \key es \major \transpose c es { c4 d e f c4 d e f } \bar "|." }
  \layout { }
}
