\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new Staff { \clef treble \time 4/4 r1 \bar "|" r2 r2 \bar "|" r4 r4 r4 r4 \bar "|" r8 r8 r8 r8 r8 r8 r8 r8 \bar "|" \break r16 r16 r16 r16 r16 r16 r16 r16 r4 r4 \bar "|" r32 r32 r32 r32 r32 r32 r32 r32 r4 r4 r4 \bar "|" \break c'''1\rest \bar "|" c'''2\rest a2\rest \bar "|" d'''4\rest b4\rest g4\rest f'''4\rest \bar "|" \break << { r4 r8 r16 r16 r2 } \\ { r4 r8 r16 r16 r2 } >> \bar "|" << { r1 } \\ { r1 } >> \bar "|." \break }
  \layout { }
}
