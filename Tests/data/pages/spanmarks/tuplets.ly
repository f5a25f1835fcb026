\version "2.24.0"
#(set-default-paper-size "a5")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }
\layout { \context { \Staff \override MultiMeasureRest.expand-limit = #1 } }

\score {
  \new Staff { \clef treble \time 4/4 \compressMMRests { \tupletUp \tuplet 3/2 { e'4 g' c'' } \tupletDown \tuplet 3/2 { a'4 f' d' } | \tupletNeutral \tuplet 3/2 { c''8 d'' e'' } \tuplet 3/2 { f'8 e' d' } \tuplet 3/2 { a''8 g'' f'' } \tuplet 3/2 { e'8 f' g' } \break \tuplet 5/4 { c''16 d'' e'' f'' g'' } \tuplet 5/4 { g'16 f' e' d' c' } r2 | \tupletUp \tuplet 5/4 { c''4 b' a' g' f' } \break \tupletDown \tuplet 3/2 { g'4 a' b' } \tuplet 3/2 { d''2 c''4 } | \tupletNeutral c''1 } \bar "|." }
  \layout { }
}
