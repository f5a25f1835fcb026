\version "2.24.0"
#(set-default-paper-size "letter")
\header { title = "Study No. 1" tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f page-count = 1 }
\layout { \context { \Score \override NonMusicalPaperColumn.line-break-permission = ##f } }
\score {
\new StaffGroup <<
\new Staff \new Voice = "staff0" { \tempo "Allegro" \accidentalStyle Score.modern
  \clef treble
  \key d \major
  \time 12/8
  e''8.\f~ e''16 r8 e''4. r8 cis''8 b'8 fis'4 <g' b' d''>8\> |
  fis'4 g'8 d'4 e'8->~ e'4.\! cis'4.~ |
  \break
  cis'8-. a'8-> r8 a'16 b'16-^ cis''16 b'16 r16 c''16 a'8 cis''8(~ cis''8) d''8. r16 cis''8 |
  d''2. a'16( b'16 bis'8~ bis'8)~ bis'4\fermata r8 |
  \bar "|." }
\new Staff \new Voice = "staff1" { \accidentalStyle Score.modern
  \clef treble
  \key d \major
  \time 12/8
  a'8\ff b'8( g'8 g'8 fis'8) e'8 dis'8 r8 r8 fis'8. r16 a'8~ |
  a'4 e'8 d'8-^ e'8~ e'8 d'4 b'8(~ b'16 fis'16 fis'8) d'8 |
  \break
  a'8.\ff~ a'16 g'8 cis'2.( cis'4.) |
  b8. cis'16 b8 a4 b8 a4. r8 b8 cis'8\fermata |
  \bar "|." }
\new Staff \new Voice = "staff2" { \accidentalStyle Score.modern
  \clef alto
  \key d \major
  \time 12/8
  cis'4.\p cis'4 r8 e'4. a16( g16) e8\p des8~ |
  des4. cis4. fis4 r8 e4. |
  \break
  a32-. d32 r16 b,8\mp( cis8 e8) cis8~ cis8 r8. es16\pp cis8 <b, d>4. |
  cis8-. d8 r8 e8 r8 fis8 <e a>32 fis32->( e16 g8) g8 d32 e32 r16 cis'8( e'8\fermata) |
  \bar "|." }
\new Staff \new Voice = "staff3" { \accidentalStyle Score.modern
  \clef bass
  \key d \major
  \time 12/8
  e4.\f d8 cis8 b,8~ b,16 a,16 fis16~ fis16 g16 a16 g16-.(~ g16) fis16 a16 b16 r16 |
  a8 cis8( d8 b4.) g16~ g16 a16 d16 cis16 r16 b,16 g,16 r16 a,16-- g,16( g,16) |
  \break
  a,4. cis4 des8 g,4 d,8 cis,4. |
  d,4 r8 r2. cis,4-> a,8\fermata |
  \bar "|." }
>>
\layout { }
}
