\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new Staff { \clef tenor \time 4/4 \key g \major \transpose c g, { a4 b c' d' a4 b c' d' } \key c \major \transpose c c { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key d \major \transpose c d { a4 b c' d' a4 b c' d' } \key f \major \transpose c f { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key a \major \transpose c a, { a4 b c' d' a4 b c' d' } \key c \major \transpose c c { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key e \major \transpose c e { a4 b c' d' a4 b c' d' } \key bes \major \transpose c bes, { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key b \major \transpose c b, { a4 b c' d' a4 b c' d' } \key g \major \transpose c g, { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key fis \major \transpose c fis { a4 b c' d' a4 b c' d' } \key c \major \transpose c c { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
\score {
  \new Staff { \clef tenor \time 4/4 \key cis \major \transpose c cis { a4 b c' d' a4 b c' d' } \key as \major \transpose c as, { a4 b c' d' a4 b c' d' } \bar "|." }
  \layout { }
}
