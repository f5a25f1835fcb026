\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 }
\score {
\new Staff { \clef treble \key c \major \time 4/4 \autoBeamOff \accidentalStyle modern << { c''4 } \\ { b'4 } >> << { a'4 } \\ { g'4 } >> << { f''4 } \\ { e''4 } >> << { d''4 } \\ { c''4 } >> | << { c''2 } \\ { b'2 } >> << { e''2 } \\ { d''4 c''4 } >> | << { c''4 } \\ { \once \override NoteColumn.force-hshift = #0.4 b'4 } >> << { a'4 } \\ { \once \override NoteColumn.force-hshift = #0.4 g'4 } >> << { f''4 } \\ { \once \override NoteColumn.force-hshift = #0.4 e''4 } >> << { d''4 } \\ { \once \override NoteColumn.force-hshift = #0.4 c''4 } >> \bar "|." }
\layout { }
}
