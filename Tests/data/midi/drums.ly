\version "2.24.0"
% A drum staff: bass drum, snare and hi-hat over two bars.
\score {
  \new DrumStaff \drummode {
    \time 4/4 \tempo 4 = 110
    << { hh8 hh hh hh hh hh hh hh | hh8 hh hh hh hh4 cymc } \\ { bd4 sn bd sn | bd4 sn8 sn bd2 } >>
  }
  \midi { }
}
