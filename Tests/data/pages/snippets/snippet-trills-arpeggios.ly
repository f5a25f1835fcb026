\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 system-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern g'4^\trill d''4^\trill a''2^\trill | <c' e' g' c''>4\arpeggio <e' g' b' e'' g''>4\arpeggio <a c' e' a'>2\arpeggio | f'2^\trill <g' b' d'' g'' b''>2\arpeggio | <c' e'>4\arpeggio <c' e' g'>4\arpeggio <c' a'>4\arpeggio <d' f''>4\arpeggio \bar "|." }
\layout { }
}
