\version "2.24.0"
#(set-default-paper-size "letter")
\header { title = "Prelude No. 1" tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f page-count = 1 }
\layout { \context { \Score \override NonMusicalPaperColumn.line-break-permission = ##f } }
\score {
\new PianoStaff <<
\new Staff \new Voice = "staff0" { \tempo "Moderato" \accidentalStyle Score.modern
  \clef treble
  \numericTimeSignature
  \key bes \major
  \time 2/2
  <es' c''>4\p r4 d'8 c'8 f'16 e'16 <e' g'>16 d'16 |
  es'4.~ es'8\mf a4.~ a8 |
  r16 bes16 c'8( c'2) r8 r8 |
  \break
  c'8 bes16\ff r16 a4. r8 bes8.\pp cis'16 |
  es'2 g'2 |
  r4 <g' bes' d''>4 f'4. r8 |
  \break
  <g' bes'>32 g'32--~ g'16 f'8 g'4.\pp es''8 c'''32 g''32 f''16 <des'' g''>8-> |
  d''4. <f'' a''>8 ges''4. g''8 |
  a''2 c'''2 |
  \break
  c'''4. es''8 r4 <f'' a''>4 |
  des''4 bes'4\>( ais'2) |
  bes'8~ bes'16 r16 a'8\! f''8 es''2\fermata |
  \bar "|." }
\new Staff \new Voice = "staff1" { \accidentalStyle Score.modern
  \clef bass
  \numericTimeSignature
  \key bes \major
  \time 2/2
  <bes, des f>4.\pp c8 a,8. r16 f,4 |
  <es, g,>2 r4. es,8 |
  r8 a,8 g,16 <es, g, bes,>16~ <es, g, bes,>16\f( f,16) <g, c>8. a,16 <g, es>16 es,16 d,8\pp |
  \break
  g,8 a,8\pp r4. bes,8(~ bes,4) |
  a,16-> f16 es16 f16 es4 bes,2 |
  gis,4~ gis,4( f,2) |
  \break
  <g, es>4 f,4 <g, es>4.\ff ais,8 |
  c8 <d f>8 g16 es16 r16 c16\mf( c8) d8 f16 d16\> d8 |
  bes,2-> a,16 c16\! dis8 es4 |
  \break
  f8 bes8( <c' es'>4) c'4.-^ c'8 |
  d'2 <es' g'>2~ |
  <es' g'>2 c'8. f16 g16.\f~ g32 f8\fermata |
  \bar "|." }
>>
\layout { }
}
