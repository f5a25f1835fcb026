\version "2.24.0"
#(set-default-paper-size "letter")
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new StaffGroup << \new Staff { \clef treble \numericTimeSignature \time 3/4 c''4 d'' e'' | c''4 d'' e'' | \numericTimeSignature \time 4/4 c''4 d'' e'' f'' | c''4 d'' e'' f'' \bar "|." } >>
  \layout { }
}
\score {
  \new StaffGroup << \new Staff { \clef treble \numericTimeSignature \time 2/2 c''2 d'' | c''2 d'' | \numericTimeSignature \time 3/8 c''4. | c''4. \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 2/2 c''2 d'' | c''2 d'' | \numericTimeSignature \time 3/8 c''4. | c''4. \bar "|." } >>
  \layout { }
}
\score {
  \new StaffGroup << \new Staff { \clef treble \numericTimeSignature \time 6/8 c''4. d'' | c''4. d'' | \numericTimeSignature \time 9/8 c''4. d'' e'' | c''4. d'' e'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 6/8 c''4. d'' | c''4. d'' | \numericTimeSignature \time 9/8 c''4. d'' e'' | c''4. d'' e'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 6/8 c''4. d'' | c''4. d'' | \numericTimeSignature \time 9/8 c''4. d'' e'' | c''4. d'' e'' \bar "|." } >>
  \layout { }
}
