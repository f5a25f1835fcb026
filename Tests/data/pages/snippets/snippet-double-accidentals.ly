\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern fisis'4 gisis'4 beses'4 eeses''4 | <fis' aisis'>4 <dis'' fisis''>4 <bes' deses''>4 <es' geses'>4 \bar "|." }
\layout { }
}
