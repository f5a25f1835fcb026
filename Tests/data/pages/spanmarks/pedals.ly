\version "2.24.0"
#(set-default-paper-size "a5")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }
\layout { \context { \Staff \override MultiMeasureRest.expand-limit = #1 } }

\score {
  \new PianoStaff <<
    \new Staff { \clef treble \time 4/4 \compressMMRests { c''2 e'' | g''1 | f''2 d'' | c''1 \break e''1 | d''1 | c''1 } \bar "|." }
    \new Staff { \clef bass \time 4/4 \set Staff.pedalSustainStyle = #'bracket \compressMMRests { c2\sustainOn g,\sustainOff\sustainOn | c1\sustainOff\sustainOn | f,2 g,\sustainOff | c2\sustainOn g,\sustainOff \break a,2\sustainOn e\sustainOff\sustainOn | f2 g\sustainOff\sustainOn | c1\sustainOff } \bar "|." }
  >>
  \layout { }
}
