/*
 * Keeps an ordered list of SoundFont entries that is read from and written to one string. Add
 * stores built-in fonts by bare name and GetPath turns them into a path only when asked, so such
 * an entry does not depend on where the resources folder lies.
 */
#include "MIDI/NativeSounds/FluidSynthSoundfontsManager.h"

#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/StringHelpers.h"

#include <algorithm>

namespace tv {

const std::array<const char*, 3> CFluidSynthSoundfontsManager::BUILT_IN_NAMES = {
    "FluidR3_GM.sf2", "SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2", "GeneralUser_GS_v1.442.sf2"};

void CFluidSynthSoundfontsManager::Parse(const std::string& text)
{
    m_entries = SplitString(text, ';');
}

void CFluidSynthSoundfontsManager::Serialize(std::string& text) const
{
    text.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Tests the index and not whether the text is empty, so that an empty first entry still
        // gets its separator.
        if (i != 0)
            text += ';';
        text += m_entries[i];
    }
}

std::string CFluidSynthSoundfontsManager::GetPath(int i) const
{
    if (i < 0 || i >= GetCount())
        return std::string();
    return IsBuiltIn(i) ? ResolveBuiltIn(m_entries[static_cast<size_t>(i)]) : m_entries[static_cast<size_t>(i)];
}

bool CFluidSynthSoundfontsManager::IsBuiltIn(int i) const
{
    return i >= 0 && i < GetCount() && IsBuiltInName(m_entries[static_cast<size_t>(i)]);
}

void CFluidSynthSoundfontsManager::Add(const std::string& path)
{
    // Only the file name is compared: "/fonts/FluidR3_GM.sf2" is stored as "FluidR3_GM.sf2" and
    // later resolves to the file in the resources folder, not to the one given.
    const std::string name = PathGetFileName(CString(path)).ToStdString();
    m_entries.push_back(IsBuiltInName(name) ? name : path);
}

void CFluidSynthSoundfontsManager::ResetToDefaults()
{
    m_entries.assign(BUILT_IN_NAMES.begin(), BUILT_IN_NAMES.end());
}

bool CFluidSynthSoundfontsManager::IsBuiltInName(const std::string& entry)
{
    // Compares whole strings, case included, so a full path to a built-in file does not count as a
    // built-in name.
    return std::any_of(BUILT_IN_NAMES.begin(), BUILT_IN_NAMES.end(),
                       [&entry](const char* name) { return entry == name; });
}

std::string CFluidSynthSoundfontsManager::ResolveBuiltIn(const std::string& name)
{
    return GetResourcesDir().ToStdString() + "/" + name;
}

std::string CFluidSynthSoundfontsManager::BuildLibraryDefault()
{
    CFluidSynthSoundfontsManager library(0);
    library.ResetToDefaults();
    std::string text;
    library.Serialize(text);
    return text;
}

} // namespace tv
