/*
 * Turns a document into raw audio in two steps. Prepare leaves a temporary MIDI file and keeps its
 * path in midiPath; Run then plays that file through a renderer, block by block, until the song
 * ends, a block fails or the task is cancelled. Prepare has to succeed before Run, which does
 * nothing while midiPath is empty. The temporary file outlives Run, so the same writer can render
 * it again.
 */
#include "MIDI/NativeSounds/FluidSynthFileWriter.h"

#include "MIDI/NativeSounds/FluidSynthMidiRenderer.h"
#include "MIDI/NativeSounds/FluidSynthSettingsManager.h"
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace tv {

namespace {

constexpr size_t TEMP_PATH_SIZE = 260;

void RemoveTemporaryFile(const CString& path)
{
    // With an error_code, remove reports a failure here instead of throwing, which matters because
    // the destructor calls this.
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(path.ToStdString()), error);
}

} // namespace

CFluidSynthFileWriter::CFluidSynthFileWriter(int settingsProperty, int soundfontsProperty, const CString& outputPath)
    : settingsProperty(settingsProperty)
    , soundfontsProperty(soundfontsProperty)
    , outputPath(outputPath)
{
}

CFluidSynthFileWriter::~CFluidSynthFileWriter()
{
    if (!midiPath.IsEmpty())
        RemoveTemporaryFile(midiPath);
}

bool CFluidSynthFileWriter::Prepare(CDocument* pDocument)
{
    std::array<char, TEMP_PATH_SIZE> folder{};
    if (GetTempPathA(static_cast<DWORD>(folder.size()), folder.data()) == 0)
        return false;
    std::array<char, TEMP_PATH_SIZE> name{};
    // A folder too long for any name leaves none to write to.
    if (GetTempFileNameA(folder.data(), "mid", 0, name.data()) == 0)
        return false;
    CString path(name.data());
    // Leaves room for the four characters of the suffix and a terminator: a name of 254 characters
    // still gets it (254 + 5 = 259), one of 255 is used as it is.
    if (std::strlen(name.data()) + 5 < TEMP_PATH_SIZE)
        path += ".mid";
    // A write that failed half-way leaves nothing behind either.
    if (!WriteTemporaryMidi(pDocument, path)) {
        RemoveTemporaryFile(path);
        return false;
    }
    // The earlier file goes only after the new one is written, so a failed Prepare leaves midiPath
    // as it was.
    if (!midiPath.IsEmpty())
        RemoveTemporaryFile(midiPath);
    midiPath = path;
    return true;
}

bool CFluidSynthFileWriter::Finish(CDocument*)
{
    return true;
}

void CFluidSynthFileWriter::Run(CProgressInterface* pProgress)
{
    if (!outputPath.IsEmpty() && !midiPath.IsEmpty())
        Render(pProgress);
}

void CFluidSynthFileWriter::Render(CProgressInterface* pProgress)
{
    CFluidSynthSoundfontsManager soundFonts(soundfontsProperty);
    soundFonts.Load();
    // One SoundFont only: the first of the list, where the device loads them all. An empty list
    // falls back to the first built-in name.
    const std::string soundFontPath = soundFonts.GetCount() > 0
        ? soundFonts.GetPath(0)
        : CFluidSynthSoundfontsManager::ResolveBuiltIn(CFluidSynthSoundfontsManager::BUILT_IN_NAMES[0]);
    CFluidSynthMidiRenderer renderer(midiPath.ToStdString(), soundFontPath);
    CFluidSynthSettingsManager stored(settingsProperty);
    stored.Load();
    // Has to come before Start, which then sets the file name and type itself, so that stored
    // values for these do not win over the export's own.
    ApplyStoredSettings(renderer.GetSettings(), stored);
    if (!renderer.Start(outputPath.ToStdString(), "raw")) {
        pProgress->Cancel();
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point t0 = Clock::now();
    bool bRangeBegun = false;
    while (renderer.IsPlaying()) {
        if (Clock::now() - t0 >= std::chrono::nanoseconds(PROGRESS_PERIOD_NS)) {
            if (pProgress->IsCancelled())
                break;
            const auto [nTick, nTotal] = renderer.GetPosition();
            // The range needs the player's total, so it is opened at the first report. A render
            // that ends within one period (201 ms) opens none, and the flag then keeps EndSubRange
            // from being called unpaired.
            if (!bRangeBegun) {
                pProgress->BeginSubRange(nTotal);
                bRangeBegun = true;
            }
            pProgress->SetStep(nTick);
            t0 = Clock::now();
        }
        if (!renderer.RenderBlock())
            break;
    }
    // Finish waits for the player, and after a cancel or a failed block no more samples are made
    // to move it on, so it has to be stopped first.
    renderer.Stop();
    renderer.Finish();
    if (bRangeBegun)
        pProgress->EndSubRange();
}

} // namespace tv
