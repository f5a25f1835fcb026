\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef bass \key bes \major \time 3/4 \autoBeamOff \accidentalStyle modern bes,4 fis4 e4 | <des f>4. cis8 g,4 \bar "|." }
\layout { }
}
