#pragma once
// The piano-roll frame: a MIDI frame that shows no conversion hint and that
// opens with the show command the application left for it.

#include "MIDI/Editor/MidiBaseFrame.h"

namespace tv {

// The show command for the next MIDI frame being opened (-1: the default);
// the frame takes it and leaves -1.
void SetPendingFrameShowCommand(int nCmdShow);
int TakePendingFrameShowCommand();

class CMidiFrame : public CMidiBaseFrame {
    DECLARE_DYNCREATE(CMidiFrame)
public:
    CMidiFrame() = default;
    ~CMidiFrame() override;

    // The view's first update, the frame activated with the pending show
    // command, the document's frame counts and the title.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
};

} // namespace tv
