\version "2.24.0"
#(set-default-paper-size "letter")
#(set-global-staff-size 16)
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new StaffGroup << \new Staff { \clef treble \numericTimeSignature \time 2/4 c''4 d'' | c''4 d'' | \numericTimeSignature \time 3/4 c''4 d'' e'' | c''4 d'' e'' \bar "|." } >>
  \layout { }
}
\score {
  \new StaffGroup << \new Staff { \clef treble \numericTimeSignature \time 4/4 c''4 d'' e'' f'' | c''4 d'' e'' f'' | \numericTimeSignature \time 2/2 c''2 d'' | c''2 d'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 4/4 c''4 d'' e'' f'' | c''4 d'' e'' f'' | \numericTimeSignature \time 2/2 c''2 d'' | c''2 d'' \bar "|." } >>
  \layout { }
}
\score {
  \new StaffGroup << \new Staff { \clef treble \numericTimeSignature \time 3/8 c''4. | c''4. | \numericTimeSignature \time 6/8 c''4. d'' | c''4. d'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 3/8 c''4. | c''4. | \numericTimeSignature \time 6/8 c''4. d'' | c''4. d'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 3/8 c''4. | c''4. | \numericTimeSignature \time 6/8 c''4. d'' | c''4. d'' \bar "|." } >>
  \layout { }
}
