\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new PianoStaff \with { connectArpeggios = ##t } <<
    \new Staff { \clef treble \cadenzaOn \omit Staff.TimeSignature <c' e' g'>1 \bar "|" \noBreak \segnoMark 1 \slashedGrace d''8 <a'' c'''>1. \bar "|" \noBreak <e''' g'''>1 \bar "|" \break <a c' e'>1.. \bar "|" \noBreak \grace d''8 <f' a' c''>1\arpeggio \bar "|" \noBreak <b'' d'''>1. \bar "|" \break \codaMark 1 <g e' c''>1\arpeggio \bar "|" \noBreak \slashedGrace d''8 <c''' e'''>1 \bar "|" \noBreak \grace d''8 <d' f' a'>1. \bar "|" \break }
    \new Staff { \clef bass \cadenzaOn \omit Staff.TimeSignature <c e g>1 \bar "|" \noBreak <c, e,>1. \bar "|" \noBreak \grace d8 <e' g'>1 \bar "|" \break <a,, c, e,>1.. \bar "|" \noBreak <f, a, c>1\arpeggio \bar "|" \noBreak \slashedGrace d8 <g b>1. \bar "|" \break <c, g,>1\arpeggio \bar "|" \noBreak <e, g, b,>1 \bar "|" \noBreak <d f a>1. \bar "|" \break }
  >>
  \layout { }
}
