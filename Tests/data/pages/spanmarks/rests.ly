\version "2.24.0"
#(set-default-paper-size "a5")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }
\layout { \context { \Staff \override MultiMeasureRest.expand-limit = #1 } }

\score {
  \new Staff { \clef treble \time 4/4 \compressMMRests { c''1 | R1*3 | e''1 \break R1*12 | g''1 } \bar "|." }
  \layout { }
}
