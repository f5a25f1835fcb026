\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern b'4\sustainOn a'4 c''4\sustainOff g'4 | \segnoMark 1 b'2 a'2 | \codaMark 1 c''4 b'4 g'2 | \break a'4\sustainOn b'4 c''4\sustainOff a'4 | \mark \markup { \musicglyph "scripts.segno" } g'2 b'2 | \mark \markup { \musicglyph "scripts.coda" } a'2 c''2 \bar "|." }
\layout { }
}
