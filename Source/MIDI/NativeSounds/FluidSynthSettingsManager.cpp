/*
 * Holds a synthesizer's settings as a sorted name-to-value map of strings, which Parse replaces as
 * a whole, the setters change entry by entry and Serialize joins back into one string.
 */
#include "MIDI/NativeSounds/FluidSynthSettingsManager.h"

#include "Mac/MacMFC/StringHelpers.h"

#include <charconv>

namespace tv {

void CFluidSynthSettingsManager::Parse(const std::string& text)
{
    m_values.clear();
    for (const std::string& piece : SplitString(text, ';')) {
        const std::vector<std::string> parts = SplitString(piece, ':');
        // With "synth.gain:1:2;lone;synth.gain:3" the first piece stores 1, "lone" has one part
        // and is skipped, and the last piece overwrites the value with 3.
        if (parts.size() >= 2)
            m_values[parts[0]] = parts[1];
    }
}

void CFluidSynthSettingsManager::Serialize(std::string& text) const
{
    text.clear();
    for (const auto& [name, value] : m_values) {
        // Once a pair is written the text holds at least its ':', so it is empty only before the
        // first pair.
        if (!text.empty())
            text += ';';
        text += name + ':' + value;
    }
}

std::string CFluidSynthSettingsManager::Get(const std::string& name) const
{
    const auto it = m_values.find(name);
    return it != m_values.end() ? it->second : std::string();
}

void CFluidSynthSettingsManager::SetInt(const std::string& name, int nValue)
{
    m_values[name] = std::to_string(nValue);
}

void CFluidSynthSettingsManager::SetNumber(const std::string& name, double dValue)
{
    // "%f" of the C locale whatever the process locale is, so that the
    // text reads back everywhere.
    char text[400];
    // The longest double takes 317 characters here (sign, 309 digits, point, 6 decimals), so the
    // buffer suffices and the error code needs no check. The text is not terminated, hence the
    // string ends at result.ptr; 0.3 gives "0.300000".
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, dValue, std::chars_format::fixed, 6);
    m_values[name] = std::string(text, result.ptr);
}

std::string CFluidSynthSettingsManager::BuildDefaultSettings()
{
    CFluidSynthSettingsManager settings(0);
    settings.SetNumber("synth.gain", 1);
    settings.SetText("synth.midi-bank-select", "gs");
    settings.SetInt("synth.chorus.active", 1);
    settings.SetNumber("synth.chorus.depth", 8);
    settings.SetNumber("synth.chorus.level", 2);
    settings.SetInt("synth.chorus.nr", 3);
    settings.SetNumber("synth.chorus.speed", 0.3);
    std::string text;
    settings.Serialize(text);
    return text;
}

} // namespace tv
