\version "2.24.0"
#(set-default-paper-size "a5")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }
\layout { \context { \Staff \override MultiMeasureRest.expand-limit = #1 } }

\score {
  \new Staff { \clef treble \time 4/4 \compressMMRests { e'16~ e' f'~ f' g'~ g' a'~ a' c''16~ c'' d''~ d'' e''~ e'' f''~ f'' | g'8~ g' b'8~ b' d''8~ d'' f''8~ f'' \break e'16 d'~ d' e' f'~ f' g' a' b'8~ b'16 c'' a''8~ a''16 g'' | c''8.~ c''16 a'8.~ a'16 e''4~ e''16 d'' c'' b' \break d'16~ d' c''~ c'' b'~ b' f'~ f' a'8~ a' e''8~ e'' | g''16~ g'' e''~ e'' c''8~ c'' r2 } \bar "|." }
  \layout { }
}
