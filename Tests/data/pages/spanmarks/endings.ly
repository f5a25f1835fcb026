\version "2.24.0"
#(set-default-paper-size "a5")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }
\layout { \context { \Staff \override MultiMeasureRest.expand-limit = #1 } }

\score {
  \new Staff { \clef treble \time 4/4 \compressMMRests { c''4 d'' e'' f'' | \repeat volta 2 { g''4 a'' g'' f'' | e''2 d'' | } \alternative { { c''1 | } { c''2 e''2 } } \break \repeat volta 3 { a'4 b' c'' d'' | } \alternative { { e''1 | } { f''1 | } } g''1 } \bar "|." }
  \layout { }
}
