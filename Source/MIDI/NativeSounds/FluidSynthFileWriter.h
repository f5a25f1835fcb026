#pragma once
// Audio export through the SoundFont synthesizer, offline: Prepare writes
// the document to a temporary Standard MIDI File, Run plays that file
// through FluidSynth's file renderer into a raw audio file (16-bit signed
// stereo samples at the settings' rate) as fast as it renders. The
// temporary file goes with the writer.

#include "MIDI/NativeSounds/AudioFileWriter.h"

#include "Mac/MacMFC/String.h"

namespace tv {

class CFluidSynthFileWriter : public CAudioFileWriter {
public:
    CFluidSynthFileWriter(int settingsProperty, int soundfontsProperty, const CString& outputPath);
    ~CFluidSynthFileWriter() override;

    // False without a temporary folder or when the document cannot be
    // written.
    bool Prepare(CDocument* pDocument) override;
    bool Finish(CDocument* pDocument) override;
    // Renders when both paths are known. A renderer that cannot start
    // cancels the task; a cancel stops within one progress period.
    void Run(CProgressInterface* pProgress) override;

    const CString& GetMidiPath() const { return midiPath; }

    // At most this often the render reports its position and looks for a
    // cancel.
    static constexpr long long PROGRESS_PERIOD_NS = 201000000;

private:
    void Render(CProgressInterface* pProgress);

    int settingsProperty;
    int soundfontsProperty;
    CString outputPath;
    CString midiPath;
};

} // namespace tv
