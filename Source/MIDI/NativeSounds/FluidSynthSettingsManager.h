#pragma once
// A SoundFont synthesizer's settings string: "name:value" pairs joined by
// ";" in ascending byte order of the names, as
//   synth.chorus.active:1;synth.gain:1.000000;synth.midi-bank-select:gs

#include "MIDI/NativeSounds/PropertyStringManager.h"

#include <map>

namespace tv {

class CFluidSynthSettingsManager : public CPropertyStringManager {
public:
    using CPropertyStringManager::CPropertyStringManager;

    // Keeps the first two parts of every piece that has two; a later
    // duplicate name wins, a lone name is skipped.
    void Parse(const std::string& text) override;
    void Serialize(std::string& text) const override;

    bool Contains(const std::string& name) const { return m_values.count(name) != 0; }
    // Empty when absent.
    std::string Get(const std::string& name) const;
    void SetText(const std::string& name, const std::string& value) { m_values[name] = value; }
    void SetInt(const std::string& name, int nValue);
    // Written with "%f".
    void SetNumber(const std::string& name, double dValue);

    const std::map<std::string, std::string>& GetValues() const { return m_values; }

    // The settings every device starts from.
    static std::string BuildDefaultSettings();

private:
    std::map<std::string, std::string> m_values;
};

} // namespace tv
