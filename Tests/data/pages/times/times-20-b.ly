\version "2.24.0"
#(set-default-paper-size "letter")
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 print-page-number = ##f ragged-right = ##t }

\score {
  \new StaffGroup << \new Staff { \clef treble \numericTimeSignature \time 12/8 c''4. d'' e'' f'' | c''4. d'' e'' f'' | \defaultTimeSignature \time 4/4 c''4 d'' e'' f'' | c''4 d'' e'' f'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 12/8 c''4. d'' e'' f'' | c''4. d'' e'' f'' | \defaultTimeSignature \time 4/4 c''4 d'' e'' f'' | c''4 d'' e'' f'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 12/8 c''4. d'' e'' f'' | c''4. d'' e'' f'' | \defaultTimeSignature \time 4/4 c''4 d'' e'' f'' | c''4 d'' e'' f'' \bar "|." } \new Staff { \clef treble \numericTimeSignature \time 12/8 c''4. d'' e'' f'' | c''4. d'' e'' f'' | \defaultTimeSignature \time 4/4 c''4 d'' e'' f'' | c''4 d'' e'' f'' \bar "|." } >>
  \layout { }
}
\score {
  \new StaffGroup << \new Staff { \clef treble \defaultTimeSignature \time 2/2 c''2 d'' | c''2 d'' | \numericTimeSignature \time 2/4 c''4 d'' | c''4 d'' \bar "|." } \new Staff { \clef treble \defaultTimeSignature \time 2/2 c''2 d'' | c''2 d'' | \numericTimeSignature \time 2/4 c''4 d'' | c''4 d'' \bar "|." } \new Staff { \clef treble \defaultTimeSignature \time 2/2 c''2 d'' | c''2 d'' | \numericTimeSignature \time 2/4 c''4 d'' | c''4 d'' \bar "|." } \new Staff { \clef treble \defaultTimeSignature \time 2/2 c''2 d'' | c''2 d'' | \numericTimeSignature \time 2/4 c''4 d'' | c''4 d'' \bar "|." } \new Staff { \clef treble \defaultTimeSignature \time 2/2 c''2 d'' | c''2 d'' | \numericTimeSignature \time 2/4 c''4 d'' | c''4 d'' \bar "|." } >>
  \layout { }
}
