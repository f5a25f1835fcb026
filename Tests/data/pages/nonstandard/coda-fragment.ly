\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

\score {
  \new PianoStaff << \new Staff { \repeat unfold 2 { c'4 e' g' c'' | d''8 c'' b' a' g'2 | e'4. f'8 g'4 a' | b'2 c''4 r | \break } }
                     \new Staff { \clef bass \repeat unfold 2 { c4 e g c' | g,1 | c2 e | f1 | \break } } >>
  \layout {  }
}
\markup { \vspace #3 }
\markup {
  \fill-line {
    \score {
      \new PianoStaff << \new Staff { c'4 e' g' c'' | d''8 c'' b' a' g'2 | e'4. f'8 g'4 a' | b'2 c''4 r | \bar "||" } \new Staff { \clef bass c4 e g c' | g,1 | c2 e | f1 | } >>
      \layout { line-width = 110\mm indent = 0  }
    }
    \score {
      \new PianoStaff << \new Staff { \mark \markup \musicglyph "scripts.coda" c''2 g' | c''1 \bar "|." }
                         \new Staff { \clef bass c2 g, | c1 } >>
      \layout { line-width = 55\mm indent = 0  }
    }
  }
}
