\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 system-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern c''4^> a'4_> c''4^^ a'4_^ | c''4^- a'4_- c''4^. a'4_. | c''4^\fermata a'4_\fermata c''4^\upbow c''4^\downbow | c''4^\prall a'4_\prall c''4^\mordent a'4_\mordent \bar "|." }
\layout { }
}
