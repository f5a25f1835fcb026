#pragma once
// The program's own synthesizers, which the sequencer engine plays through
// like MIDI outputs: the native sounds device and the process-wide table of
// its five slots. Slots 0-3 hold the SoundFont synthesizers "Soundfont A"
// to "Soundfont D", slot 4 the hosted VST instrument. The engine numbers
// the native devices first, so a device's engine number is its slot.
//
// The table changes only on the GUI thread and has no lock of its own;
// ShortMsg also comes from the engine's timer thread, under the engine lock.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tv {

class CAudioFileWriter;
class CString;
class CWnd;

constexpr int NATIVE_SOUNDS_DEVICE_COUNT = 5;
constexpr int NATIVE_SOUNDS_VST_SLOT = 4;

class CNativeSoundsDevice {
public:
    explicit CNativeSoundsDevice(int deviceIndex);
    // Destroys the editor windows.
    virtual ~CNativeSoundsDevice();
    CNativeSoundsDevice(const CNativeSoundsDevice&) = delete;
    CNativeSoundsDevice& operator=(const CNativeSoundsDevice&) = delete;

    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool Reset() = 0;
    struct Volume {
        bool bSupported;
        uint32_t dwVolume;
    };
    virtual Volume GetVolume() = 0;
    virtual bool SetVolume(uint32_t dwVolume) = 0;
    // Sends the word through SendToEngine. A sounding note-on first sends
    // the expression controller 11 with its velocity on the same channel
    // and port, and is dropped when that fails; velocities up to 90 are
    // then scaled by 70/90. A note-on of velocity 0 goes as it is.
    virtual bool ShortMsg(uint32_t dwWord);
    // Audio export: the device makes a file writer for the path, the export
    // runs it, and StopFileExport releases it.
    virtual void StartFileExport(const CString& strPath);
    virtual void StopFileExport();
    virtual CAudioFileWriter* GetFileWriter();
    virtual bool SendToEngine(uint32_t dwWord) = 0;
    virtual std::unique_ptr<CWnd> CreateEditorWindow(uint32_t nKey);

    // Makes the key's editor window when there is none and shows it; with
    // a top, its right edge meets the primary screen's work area and its
    // top is there. False when no window with a widget can be made.
    bool ShowEditor(uint32_t nKey, std::optional<int> top = std::nullopt);
    bool HideEditor(uint32_t nKey);
    bool IsEditorVisible(uint32_t nKey) const;
    void CloseEditors();

    const int deviceIndex;

private:
    std::map<uint32_t, std::unique_ptr<CWnd>> m_editors;
};

// The device in a slot; null for an empty slot or an index of 5 or more.
CNativeSoundsDevice* GetNativeSoundsDevice(int nIndex);
// Puts the device into its slot (its deviceIndex), deleting the one there.
void SetNativeSoundsDevice(std::unique_ptr<CNativeSoundsDevice> pDevice);
// Takes the device out of its slot; null when it is not there.
std::unique_ptr<CNativeSoundsDevice> TakeNativeSoundsDevice(const CNativeSoundsDevice* pDevice);
// At exit: closes every device, then deletes them all, and ends the
// SoundFont loader.
void ShutdownNativeSoundsDevices();

// The engine's name of a slot ("Soundfont A" .. "Soundfont D", "VST").
const char* GetNativeSoundsCapabilityName(int nIndex);
// The log's name of a slot; empty for any other index.
const char* GetNativeSoundsLogName(int nIndex);
// The output ports enabled by default.
std::vector<CString> GetSoundFontDeviceNames();

} // namespace tv
