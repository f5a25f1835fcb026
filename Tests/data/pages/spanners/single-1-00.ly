\version "2.24.0"
#(set-default-paper-size "letter")
\header { title = "Dance No. 1" tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f page-count = 1 }
\layout { \context { \Score \override NonMusicalPaperColumn.line-break-permission = ##f } }
\score {
<<
  \new Staff \new Voice = "staff0" { \tempo "Lento" \accidentalStyle Score.modern
  \clef treble
  \key ges \major
  \time 2/4
  es'4\ff-> f'8-- ges'8-- |
  <f' bes'>4~ <f' bes'>32 ges'32~ ges'16 <des' ges'>8-> |
  es'8\mf\<( <bes des' ges'>8 ces'4) |
  <des' f' b'>4 f'8\! f'8 |
  \break
  es'8. as16 r4 |
  bes4 as16 ces'16( bes16 des'16\<)~ |
  des'4 des'4 |
  f'4 es'8\! f'16 ges'16 |
  \break
  as'4 f'16. r32 r8 |
  es'8 d'8 bes16 <ces' es' ges'>16-^( as8) |
  ces'2-^ |
  as2~ |
  \break
  as8 bes16 as16 <f' as' des''>16 bes'16 <des'' f'' b''>16 bes'16 |
  des''4 es''8 <ces'' es''>8 |
  es''8 r16 des''16-^ ges''16.~ ges''32~ ges''8 |
  as''32 ges''32 as''16 ges''8 ces''8 ges'8 |
  \break
  des'4 f'4 |
  es'16. bes32 f'8\f r8 des'8 |
  es'16 as'16 <as' ces''>8 f'4 |
  <des'' f'' as''>8-.~ <des'' f'' as''>8 bes''4\fermata |
  \bar "|." }
  \new Lyrics \lyricsto "staff0" { la moon night rose snow dream wind fire la tree blue dream snow sing star sea rain light light sea day fire sing rain star sing blue day sea day gold sea song rose tree sing sea star fire dream star dream day dream sing home dream rose rain sun night sun la home light gold sea day }
>>
\layout { }
}
