\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new Staff { \clef tenor \time 4/4 \key ces \major \transpose c ces { a4 b c' d' a4 b c' d' } \key d \major \transpose c d { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key ges \major \transpose c ges, { a4 b c' d' a4 b c' d' } \key c \major \transpose c c { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key des \major \transpose c des { a4 b c' d' a4 b c' d' } \key f \major \transpose c f { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key as \major \transpose c as, { a4 b c' d' a4 b c' d' } \key a \major \transpose c a, { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key es \major \transpose c es { a4 b c' d' a4 b c' d' } \key c \major \transpose c c { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key bes \major \transpose c bes, { a4 b c' d' a4 b c' d' } \key g \major \transpose c g, { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key f \major \transpose c f { a4 b c' d' a4 b c' d' } \key c \major \transpose c c { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key c \major \transpose c c { a4 b c' d' a4 b c' d' } \key es \major \transpose c es { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
