\version "2.24.0"
% Two staves with a tempo change, a key and a meter change, dynamics and a
% lyric line.
melody = \relative c'' {
  \clef treble \key g \major \time 4/4 \tempo 4 = 96
  g4\p a b c | d2\f d |
  \key f \major \time 3/4 \tempo 4 = 132
  c4 bes a | f2. \bar "|."
}
words = \lyricmode { Sing a lit -- tle song, with us, here it ends. }
bass = \relative c {
  \clef bass \key g \major \time 4/4
  g2\mf d' | g,1 |
  \key f \major \time 3/4
  f4 c' a | f2. \bar "|."
}
\score {
  <<
    \new Staff = "upper" \with { midiInstrument = "flute" } { \new Voice = "tune" \melody }
    \new Lyrics \lyricsto "tune" \words
    \new Staff = "lower" \with { midiInstrument = "cello" } \bass
  >>
  \midi { }
}
