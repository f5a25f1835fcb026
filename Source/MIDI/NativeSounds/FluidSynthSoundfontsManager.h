#pragma once
// A list of SoundFonts kept as one string setting, entries joined by ";".
// An entry is the bare file name of a built-in SoundFont, which lies in the
// program's resources folder, or a full path.

#include "MIDI/NativeSounds/PropertyStringManager.h"

#include <array>
#include <vector>

namespace tv {

class CFluidSynthSoundfontsManager : public CPropertyStringManager {
public:
    using CPropertyStringManager::CPropertyStringManager;

    // The built-in SoundFonts in their fixed order.
    static const std::array<const char*, 3> BUILT_IN_NAMES;

    void Parse(const std::string& text) override;
    void Serialize(std::string& text) const override;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The file of entry i: a built-in name resolved into the resources
    // folder, else the entry itself; empty out of range.
    std::string GetPath(int i) const;
    // Entry i is exactly one of the built-in names.
    bool IsBuiltIn(int i) const;
    // A path to a file with a built-in name is stored as the bare name.
    void Add(const std::string& path);
    void Clear() { m_entries.clear(); }
    void ResetToDefaults();

    const std::vector<std::string>& GetEntries() const { return m_entries; }

    static bool IsBuiltInName(const std::string& entry);
    // The resources folder + "/" + the name.
    static std::string ResolveBuiltIn(const std::string& name);
    // The built-in names joined as a list.
    static std::string BuildLibraryDefault();

private:
    std::vector<std::string> m_entries;
};

} // namespace tv
