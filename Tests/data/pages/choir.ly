\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new ChoirStaff <<
    \new Staff { \clef treble \time 4/4 c'4 e' g' c'' \bar "|" d''8 c'' b' a' g'2 \bar "|" e'4. f'8 g'4 a' \bar "||" \break b'2 c''4 r \bar "|" a'8 b' c'' d'' e''4 e'' \bar "|" f''2 d'' \bar "|." \break }
    \new Staff { \clef treble \time 4/4 d''8 c'' b' a' g'2 \bar "|" e'4. f'8 g'4 a' \bar "|" b'2 c''4 r \bar "||" \break a'8 b' c'' d'' e''4 e'' \bar "|" f''2 d'' \bar "|" g'4 <c' e' g'> r2 \bar "|." \break }
    \new Staff { \clef treble \time 4/4 e'4. f'8 g'4 a' \bar "|" b'2 c''4 r \bar "|" a'8 b' c'' d'' e''4 e'' \bar "||" \break f''2 d'' \bar "|" g'4 <c' e' g'> r2 \bar "|" c'''4 b'' a'' g'' \bar "|." \break }
    \new Staff { \clef bass \time 4/4 g,2. r4 \bar "|" <c e g>2 <g, b, d> \bar "|" e8 d c b, a,2 \bar "||" \break d2 f4 a \bar "|" c1 \bar "|" c2 g, \bar "|." \break }
  >>
  \layout { }
}
