#pragma once
// Orientation and share of the two panes of a splitter.

class QSplitter;

namespace tv {

// Mode 1 is vertical, 2 horizontal; a change of orientation swaps the two
// panes, the same orientation changes nothing.
void SetSplitOrientation(QSplitter* pSplitter, int nMode);
// The first pane's share of the first two; 1 when both are empty.
float GetSplitRatio(const QSplitter* pSplitter);
// Sizes the panes {L x ratio, the rest} of the splitter's length L.
void SetSplitRatio(QSplitter* pSplitter, float fRatio);

} // namespace tv
