\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##t }

\score {
  \new PianoStaff <<
    \new Staff { \clef treble \time 4/4 c'4 e' g' c'' \bar "|" d''8 c'' b' a' g'2 \bar "|" e'4. f'8 g'4 a' \bar "|" b'2 c''4 r \bar "|" \break a'8 b' c'' d'' e''4 e'' \bar "|" f''2 d'' \bar "||" g'4 <c' e' g'> r2 \bar "|" \break c'''4 b'' a'' g'' \bar "|." \break }
    \new Staff { \clef bass \time 4/4 c4 e g c' \bar "|" f,4 a, c f \bar "|" g,2. r4 \bar "|" <c e g>2 <g, b, d> \bar "|" \break e8 d c b, a,2 \bar "|" d2 f4 a \bar "||" c1 \bar "|" \break c2 g, \bar "|." \break }
  >>
  \layout { }
}
