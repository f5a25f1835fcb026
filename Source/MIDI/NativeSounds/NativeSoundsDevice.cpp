/*
 * Provides what the synthesizer devices have in common and the table that owns them. A short
 * message goes through ShortMsg to the derived class's SendToEngine, a sounding note-on as an
 * expression word followed by the note. Editor windows are kept per key, made on demand by
 * CreateEditorWindow and kept while hidden. The table has one owning pointer per slot, and a
 * device enters and leaves by its own deviceIndex. The plain pointers GetNativeSoundsDevice
 * returns do not keep a device alive.
 */
#include "MIDI/NativeSounds/NativeSoundsDevice.h"

#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/SoundFontLoader.h"

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/Wnd.h"

#include <array>

namespace tv {

namespace {

constexpr uint32_t NOTE_ON = 0x90;
constexpr uint32_t EXPRESSION_CONTROLLER_WORD = 0x0BB0;
// Keeps the port and the channel of a note-on for its expression word.
constexpr uint32_t EXPRESSION_KEPT_BITS = 0xFF000BBF;
constexpr uint32_t SCALED_VELOCITY_LIMIT = 90;

// The position is the slot number, so this list and LOG_NAMES must keep the order of the slots,
// with the VST at NATIVE_SOUNDS_VST_SLOT.
constexpr std::array<const char*, NATIVE_SOUNDS_DEVICE_COUNT> CAPABILITY_NAMES = {
    "Soundfont A", "Soundfont B", "Soundfont C", "Soundfont D", "VST"};
constexpr std::array<const char*, NATIVE_SOUNDS_DEVICE_COUNT> LOG_NAMES = {
    "FluidSynth Device", "FluidSynth Device 2", "FluidSynth Device 3", "FluidSynth Device 4", "VST Device"};

using NativeSoundsDevices = std::array<std::unique_ptr<CNativeSoundsDevice>, NATIVE_SOUNDS_DEVICE_COUNT>;

// Made on first use; destroyed at process exit.
NativeSoundsDevices& DeviceTable()
{
    static NativeSoundsDevices table;
    return table;
}

} // namespace

CNativeSoundsDevice::CNativeSoundsDevice(int deviceIndex) : deviceIndex(deviceIndex) {}

// Defined here because destroying the editor map needs the complete CWnd, which the header only
// declares.
CNativeSoundsDevice::~CNativeSoundsDevice() = default;

bool CNativeSoundsDevice::ShortMsg(uint32_t dwWord)
{
    const uint32_t dwVelocity = (dwWord >> 16) & 0xFF;
    // A note-on of velocity 0 ends a note: an expression of 0 before it
    // would silence every other note the channel holds.
    if ((dwWord & 0xF0) != NOTE_ON || dwVelocity == 0)
        return SendToEngine(dwWord);
    // The mask drops the note bits that the controller number would not cover. A note-on
    // 0x00643C91 of velocity 100 gives 0x00640BB1: status 0xB1, controller 11, value 100.
    if (!SendToEngine((dwWord & EXPRESSION_KEPT_BITS) | EXPRESSION_CONTROLLER_WORD | dwVelocity << 16))
        return false;
    // Integer arithmetic: 45 becomes 35 and 90 becomes 70, while 91 stays 91.
    if (dwVelocity <= SCALED_VELOCITY_LIMIT)
        dwWord = (dwWord & 0xFF00FFFF) | (dwVelocity * 70 / 90) << 16;
    return SendToEngine(dwWord);
}

// A device that does not override the export methods ignores start and stop and has no file
// writer, so callers must expect null from GetFileWriter.
void CNativeSoundsDevice::StartFileExport(const CString&) {}

void CNativeSoundsDevice::StopFileExport() {}

CAudioFileWriter* CNativeSoundsDevice::GetFileWriter()
{
    return nullptr;
}

std::unique_ptr<CWnd> CNativeSoundsDevice::CreateEditorWindow(uint32_t)
{
    return nullptr;
}

bool CNativeSoundsDevice::ShowEditor(uint32_t nKey, std::optional<int> top)
{
    std::unique_ptr<CWnd>& pEditor = m_editors[nKey];
    if (!pEditor) {
        pEditor = CreateEditorWindow(nKey);
        if (!pEditor || pEditor->m_hWnd == nullptr) {
            // The lookup above has already added an empty entry. It must go, since HideEditor and
            // IsEditorVisible use a found entry without a null test. pEditor refers into the map
            // and is invalid afterwards.
            m_editors.erase(nKey);
            return false;
        }
    }
    if (top) {
        CRect window;
        pEditor->GetWindowRect(&window);
        const CRect area = GetWorkArea();
        // SWP_NOSIZE makes the two zeros meaningless. With a work area ending at 1440 and a window
        // 400 wide, the left edge goes to 1040.
        pEditor->SetWindowPos(nullptr, area.right - window.Width(), *top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    pEditor->ShowWindow(SW_SHOW);
    return true;
}

bool CNativeSoundsDevice::HideEditor(uint32_t nKey)
{
    const auto it = m_editors.find(nKey);
    if (it == m_editors.end())
        return false;
    it->second->ShowWindow(SW_HIDE);
    return true;
}

bool CNativeSoundsDevice::IsEditorVisible(uint32_t nKey) const
{
    const auto it = m_editors.find(nKey);
    return it != m_editors.end() && it->second->IsWindowVisible();
}

void CNativeSoundsDevice::CloseEditors()
{
    m_editors.clear();
}

CNativeSoundsDevice* GetNativeSoundsDevice(int nIndex)
{
    if (nIndex < 0 || nIndex >= NATIVE_SOUNDS_DEVICE_COUNT)
        return nullptr;
    return DeviceTable()[static_cast<size_t>(nIndex)].get();
}

void SetNativeSoundsDevice(std::unique_ptr<CNativeSoundsDevice> pDevice)
{
    // Neither a null device nor the index is checked: the caller must pass a device whose
    // deviceIndex is 0 to 4.
    const int nIndex = pDevice->deviceIndex;
    DeviceTable()[static_cast<size_t>(nIndex)] = std::move(pDevice);
}

std::unique_ptr<CNativeSoundsDevice> TakeNativeSoundsDevice(const CNativeSoundsDevice* pDevice)
{
    // Comparing with the slot's occupant keeps a replaced device from taking its successor out.
    // The index is read through pDevice, which must therefore still exist.
    if (pDevice == nullptr || GetNativeSoundsDevice(pDevice->deviceIndex) != pDevice)
        return nullptr;
    return std::move(DeviceTable()[static_cast<size_t>(pDevice->deviceIndex)]);
}

void ShutdownNativeSoundsDevices()
{
    NativeSoundsDevices& table = DeviceTable();
    for (std::unique_ptr<CNativeSoundsDevice>& pDevice : table) {
        if (pDevice)
            pDevice->Close();
    }
    // Deleting starts only after the loop above has closed every device. It leaves the slots null,
    // so the table's own destruction at exit finds none of these devices.
    for (std::unique_ptr<CNativeSoundsDevice>& pDevice : table)
        pDevice.reset();
    CSoundFontLoader::Instance().Shutdown();
}

const char* GetNativeSoundsCapabilityName(int nIndex)
{
    return nIndex >= 0 && nIndex < NATIVE_SOUNDS_DEVICE_COUNT ? CAPABILITY_NAMES[static_cast<size_t>(nIndex)] : "";
}

const char* GetNativeSoundsLogName(int nIndex)
{
    return nIndex >= 0 && nIndex < NATIVE_SOUNDS_DEVICE_COUNT ? LOG_NAMES[static_cast<size_t>(nIndex)] : "";
}

std::vector<CString> GetSoundFontDeviceNames()
{
    // Only the first two of the four SoundFont slots are named.
    return {CString(CAPABILITY_NAMES[0]), CString(CAPABILITY_NAMES[1])};
}

} // namespace tv
