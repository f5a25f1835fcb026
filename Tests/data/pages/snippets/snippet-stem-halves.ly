\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern a'2 c''2 | <f' a'>2 <c'' e''>2 | <g' a'>2 <b' c''>2 | <a c' e'>2 <d' f' a'>2 \bar "|." }
\layout { }
}
