\version "2.24.0"
#(set-default-paper-size "a6")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 system-count = 1 }
\score {
\new Staff { \clef treble \key e \major \time 4/4 \autoBeamOff \accidentalStyle modern a4. r8 fis'16 r16 a'16[ g'16] dis'16[ cis'16] e'8 | fis'8[ f'8] dis''16[ d''16] r8 bes'16[ c''16 b'16 a'16] g'4 \bar "|." }
\layout { }
}
