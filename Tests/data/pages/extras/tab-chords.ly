\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

music = { <e\4 g\3 c'\2>4 <d\4 a\3 d'\2 fis'\1>4 <c'\2 e'\1>4 <g,\6 d\4 b\2>4 | <c''\1 g'\2>2 <e''\1 b'\2>2 | <a,\5 e\4 a\3>4 <d''\1>4 <b\2 g\3>4 r4 | <e,\6 b,\5 e\4 gis\3 b\2 e'\1>1 | \break <e\4 g\3 c'\2>4 <d\4 a\3 d'\2 fis'\1>4 <c'\2 e'\1>4 <g,\6 d\4 b\2>4 | <c''\1 g'\2>2 <e''\1 b'\2>2 | <a,\5 e\4 a\3>4 <d''\1>4 <b\2 g\3>4 r4 | <e,\6 b,\5 e\4 gis\3 b\2 e'\1>1 | \bar "|." }
\score {
  <<
    \new Staff { \clef "treble_8" \music }
    \new TabStaff { \music }
  >>
  \layout { }
}
