\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern g'8[ a'8] b'16[ c''16] d''32[ c''32 b'32 a'32] e''16[ d''16 c''16 b'16] g'4 \bar "|." }
\layout { }
}
