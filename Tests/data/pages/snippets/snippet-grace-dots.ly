\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern \grace d''8 g'4. a'8_. \acciaccatura c''8 b'4. g'8_. | \grace e''16 d''4. c''8^. \acciaccatura f'8 a'4. b'8^. \bar "|." }
\layout { }
}
