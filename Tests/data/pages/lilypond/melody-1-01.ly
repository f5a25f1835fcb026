\version "2.24.0"
#(set-default-paper-size "letter")
\header { title = "Air No. 2" tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f page-count = 1 }
\layout { \context { \Score \override NonMusicalPaperColumn.line-break-permission = ##f } }
\score {
<<
  \new Staff \new Voice = "staff0" { \tempo "Andante"
  \autoBeamOff
  \clef treble
  \key c \major
  \numericTimeSignature \time 6/8
  d''4\mp f''8\pp g''8.[( f''16 e''8])~ |
  e''8.[ g''16 e''!8] r4. |
  r4. r8 f''8[ g''8-.] |
  \break
  e''8[ g''8\< a''8] e''8 r16 d''16\![~ d''8] |
  eis''!2.\p |
  f''16 r16 a''16[ b''16( b''8]) r8. g''16 r8 |
  \break
  c''8.[( b'16 c''8]) a'4-^ d'8 |
  c'2.\p |
  e'4. c''4. |
  \break
  b'4. d''8.[ d''16(~ d''8]) |
  d''16[ bis''!16( g''16 c'''16]) r8 a''8[ b''!8 c'''8] |
  b''8.[ a''16 b''8] a''4( g''8) |
  \break
  as''!4 b''8\<( c'''8[ b''8 c'''8\!])~ |
  c'''4. b''4 r8 |
  b''8[( a''16 g''16) e''8]( f''8[ e''16) g''16-^ f''8] |
  \break
  g''4.-. f''4. |
  g''8.\f[ eis''!16 ges''!8] b'8.[ d''16] r8 |
  f''8[( eis''!8) g''8] r4 b''8--\fermata |
  \bar "|." }
  \new Lyrics \lyricsto "staff0" { song dream sun song fire blue moon moon night rain sea snow star day la dream tree rose light la rain day blue sun wind rain sun tree home night dream moon sing dream song night sing rain rose gold song moon day light wind tree sea day light blue rain snow }
>>
\layout { }
}
