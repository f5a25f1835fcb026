\version "2.24.0"
#(set-default-paper-size "letter")
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-last = ##f }

#(set-global-staff-size 16)
\score {
  \new Staff = "main" {
    \time 4/4
    c''4 d'' e'' f'' | \ottava #1 c'''4 d''' e''' f''' | g'''2 e''' | \ottava #0 c''1 | \break
    \repeat unfold 7 { c''1 | d''1 | }
    << { g''1 | c''1 | }
       \new Staff \with { alignAboveContext = "main" \remove "Time_signature_engraver" \magnifyStaff #2/3
                         \override VerticalAxisGroup.default-staff-staff-spacing =
                           #'((basic-distance . 4) (minimum-distance . 4) (padding . 0.5)) }
         { e''1 | a'1 | } >> \break
    c''1^\markup \override #'(size . 1.2) \fret-diagram-terse "x;3;2;o;1;o;" | \ottava #-1 c4 d e f | g2 e | \ottava #0
    g'1^\markup \override #'(size . 1.2) \fret-diagram-terse "3;2;o;o;o;3;" | \bar "|."
  }
}
