\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern c''1 | e'1 | <f' g'>1 | a''1 | c'''1 | \break e'''1 | c'1 | a1 | f1 | <b' c''>1 | <c' e' g'>1 | \break <d''' e'''>1 | <g a>1 | b''1 | d'1 | <e'' f''>1 \bar "|." }
\layout { }
}
