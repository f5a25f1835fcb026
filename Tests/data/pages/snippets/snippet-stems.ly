\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern g'4 d''4 a'2 | <e' g' c''>4 r4 f''2 \bar "|." }
\layout { }
}
