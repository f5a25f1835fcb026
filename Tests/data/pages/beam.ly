\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new Staff { \clef treble \time 4/4 c''4 e'' g'' c''' \bar "|" \stemUp \once \override Beam.positions = #'(3 . 3) g'8[ a' b' c'' d'' c'' b' a'] \stemNeutral \bar "|" e'4. f'8 g'4 a' \bar "|" \break a'4 g' f' e' \bar "|" \stemDown \once \override Beam.positions = #'(-3 . -3) d''8[ c'' b' a' g' a' b' c''] \stemNeutral \bar "|" b'2 c''4 r \bar "|" \break g'4 a' b' c'' \bar "|" \stemUp \once \override Beam.positions = #'(3 . 3) f'8[ g' a' b' c'' b' a' g'] \stemNeutral \bar "|" c''1 \bar "|." \break }
  \layout { }
}
