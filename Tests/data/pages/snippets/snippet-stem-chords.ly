\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern a4 c'4 e'2 | <g' b' d''>4 f''4 a''2 | c'''4 b''4 <c' e' g'>2 \bar "|." }
\layout { }
}
