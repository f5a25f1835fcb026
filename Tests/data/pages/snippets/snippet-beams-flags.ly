\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 2/4 \autoBeamOff \accidentalStyle modern g'8[ b'8] d''8 c''16[ a'16] | f'8. e''16 g'4 \bar "|." }
\layout { }
}
