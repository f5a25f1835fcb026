\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new Staff { \clef treble \time 4/4 c'4 e' g' c'' \bar "|" d''8 c'' b' a' g'2 \bar "|" e'4. f'8 g'4 a' \bar "||" b'2 c''4 r \bar "|" \break a'8 b' c'' d'' e''4 e'' \bar ".|:" f''2 d'' \bar "|" g'4 <c' e' g'> r2 \bar ":|." c'''4 b'' a'' g'' \bar "|" \break c'4 e' g' c'' \bar "|" d''8 c'' b' a' g'2 \bar "|" e'4. f'8 g'4 a' \bar "|." \break }
  \layout { }
}
