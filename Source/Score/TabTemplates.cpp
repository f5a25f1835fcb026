/*
 * Reads, writes and edits the list of named tablature tunings. Loading splits each file into
 * tokens and builds one entry at a time, stored under its display name, so that a later entry
 * replaces an earlier one of that name. The built-in flag set while reading decides what saving
 * writes out. Damage found in either file is noted in the list while the usable entries are kept.
 */
#include "Score/TabTemplates.h"

#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/Paths.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace tv {

namespace {

constexpr int kDefaultKeys[] = {76, 71, 67, 62, 57, 52};
constexpr int kSpareStringKey = 64;

// The text's whitespace-separated tokens, one at a time.
class CTokenReader {
public:
    // Holds only a view, as do the tokens it returns, so the text must outlive both.
    explicit CTokenReader(std::string_view text) : m_text(text) {}

    std::optional<std::string_view> Token()
    {
        while (m_nPos < m_text.size() && IsTemplateTokenSeparator(m_text[m_nPos]))
            ++m_nPos;
        if (m_nPos == m_text.size())
            return std::nullopt;
        const size_t nStart = m_nPos;
        while (m_nPos < m_text.size() && !IsTemplateTokenSeparator(m_text[m_nPos]))
            ++m_nPos;
        return m_text.substr(nStart, m_nPos - nStart);
    }
    // A whole token as a decimal integer.
    std::optional<int> Number()
    {
        const std::optional<std::string_view> token = Token();
        if (!token)
            return std::nullopt;
        int nValue = 0;
        const auto [pEnd, error] = std::from_chars(token->data(), token->data() + token->size(), nValue);
        // The number must fill the token: "6x" stops early and is refused, as is a value too large
        // for int.
        if (error != std::errc() || pEnd != token->data() + token->size())
            return std::nullopt;
        return nValue;
    }

private:
    std::string_view m_text;
    size_t m_nPos = 0;
};

} // namespace

bool IsTemplateTokenSeparator(char ch)
{
    // The range from tab to carriage return covers codes 9 to 13, so both kinds of line end
    // separate tokens.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

void InitDefaultTabTuning(TabTuning& tuning)
{
    // All strings get the spare key first, then the first six are overwritten; the other order
    // would lose the default tuning.
    std::fill(std::begin(tuning.keys), std::end(tuning.keys), kSpareStringKey);
    std::copy(std::begin(kDefaultKeys), std::end(kDefaultKeys), tuning.keys);
    tuning.nStrings = static_cast<int>(std::size(kDefaultKeys));
}

std::string TemplateDisplayName(const std::string& nameToken)
{
    std::string name = nameToken;
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string TemplateNameToken(const std::string& displayName)
{
    std::string token = displayName;
    std::replace(token.begin(), token.end(), ' ', '_');
    return token;
}

CString BuiltInTabTemplatesPath()
{
    return ":/tab_templates.dat";
}

CString UserTabTemplatesPath()
{
    return PathInAppDataDir("tab_templates.dat");
}

void ReadTabTemplateFile(TabTemplateList& list, const CString& strPath, bool bBuiltIn)
{
    QFile file(strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    CTokenReader reader(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    while (const std::optional<std::string_view> token = reader.Token()) {
        TabTemplate entry;
        entry.nameToken = std::string(*token);
        entry.bBuiltIn = bBuiltIn;
        const std::optional<int> nStrings = reader.Number();
        // Reading ends at a number that is missing or no number.
        if (!nStrings) {
            // Without a valid number it is unclear where the next template begins, so reading
            // stops here. Entries already stored stay.
            list.bDamaged = true;
            return;
        }
        entry.nStrings = *nStrings;
        // An unusable template still has all its keys read, so that the next token is a name
        // again. With a count of 25 the 25 numbers are consumed but none is stored.
        bool bUsable = entry.nStrings >= 1 && entry.nStrings <= TAB_MAX_STRINGS;
        for (int i = 0; i < entry.nStrings; ++i) {
            const std::optional<int> nKey = reader.Number();
            if (!nKey) {
                list.bDamaged = true;
                return;
            }
            bUsable = bUsable && *nKey >= 0 && *nKey <= 127;
            if (bUsable)
                entry.keys.push_back(*nKey);
        }
        // A template the dialog could not show is left out.
        if (!bUsable) {
            list.bDamaged = true;
            continue;
        }
        list.templates[TemplateDisplayName(entry.nameToken)] = std::move(entry);
    }
}

void LoadTabTemplates(TabTemplateList& list)
{
    list.templates.clear();
    // Cleared once before both files, because reading only ever sets the flag.
    list.bDamaged = false;
    ReadTabTemplateFile(list, BuiltInTabTemplatesPath(), true);
    ReadTabTemplateFile(list, UserTabTemplatesPath(), false);
}

bool SaveTabTemplates(const TabTemplateList& list)
{
    std::string text;
    for (const auto& [name, entry] : list.templates) {
        // A user template that replaced a built-in one carries a false flag and is therefore
        // written.
        if (entry.bBuiltIn)
            continue;
        text += entry.nameToken + " " + std::to_string(entry.nStrings);
        for (int i = 0; i < entry.nStrings && i < static_cast<int>(entry.keys.size()); ++i)
            text += " " + std::to_string(entry.keys[static_cast<size_t>(i)]);
        text += "\n";
    }
    return WriteFileThroughMirror(UserTabTemplatesPath(), text);
}

void SetUserTabTemplate(TabTemplateList& list, const std::string& displayName, const TabTuning& tuning)
{
    TabTemplate entry;
    entry.nameToken = TemplateNameToken(displayName);
    // The clamp keeps the copy below within the tuning's key array and gives at least one string.
    entry.nStrings = std::clamp(tuning.nStrings, 1, TAB_MAX_STRINGS);
    entry.keys.assign(tuning.keys, tuning.keys + entry.nStrings);
    // The name is turned back from the token, as when reading a file, so "Drop_D" and "Drop D"
    // share the entry "Drop D". The flag keeps its default of false, which marks the template as
    // the user's.
    list.templates[TemplateDisplayName(entry.nameToken)] = std::move(entry);
}

} // namespace tv
