/*
 * Loads, saves and searches the user's named percussion maps. The file is text with three leading
 * numbers, then for each template a name token followed by its map as raw bytes. The reader walks
 * a single position through that text, so tokens and maps must be taken in the order in which
 * DrumSetTemplatesText writes them. A missing file or a bad header leaves one default template,
 * while a damaged template ends the reading and keeps those before it.
 */
#include "Score/PercussionTemplates.h"

#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/Paths.h"
#include "Resources/StringTable.h"
#include "Score/TabTemplates.h"

#include <QFile>

#include <cstring>
#include <string_view>

namespace tv {

namespace {

constexpr UINT kDefaultTemplateName = 50069;   // "<default>"
constexpr size_t kMapBytes = sizeof(PercussionMap);

class CDrumSetReader {
public:
    explicit CDrumSetReader(std::string_view text) : m_text(text) {}

    void SkipSeparators()
    {
        while (m_nPos < m_text.size() && IsTemplateTokenSeparator(m_text[m_nPos]))
            ++m_nPos;
    }
    std::string_view Token()
    {
        SkipSeparators();
        const size_t nStart = m_nPos;
        while (m_nPos < m_text.size() && !IsTemplateTokenSeparator(m_text[m_nPos]))
            ++m_nPos;
        // The separator that ends the token stays unread; after a name it is the blank that Map
        // expects before the first byte.
        return m_text.substr(nStart, m_nPos - nStart);
    }
    // An unsigned decimal; false without one.
    bool Number(unsigned& nValue)
    {
        const std::string_view token = Token();
        // Nine digits at most keep the value below 2^32, so the sum cannot overflow.
        if (token.empty() || token.find_first_not_of("0123456789") != std::string_view::npos || token.size() > 9)
            return false;
        nValue = 0;
        for (const char ch : token)
            nValue = nValue * 10 + static_cast<unsigned>(ch - '0');
        return true;
    }
    // The map's bytes as written: a blank, then the byte itself, so that
    // bytes that are blanks or line ends read back too.
    bool Map(PercussionMap& map)
    {
        // A map takes 250 characters, two for each of its 125 bytes. Separators are not skipped
        // here, since a key byte may look like one.
        if (m_text.size() - m_nPos < 2 * kMapBytes)
            return false;
        BYTE* pBytes = &map.keys[0][0];
        for (size_t i = 0; i < kMapBytes; ++i) {
            if (m_text[m_nPos] != ' ')
                return false;
            pBytes[i] = static_cast<BYTE>(m_text[m_nPos + 1]);
            m_nPos += 2;
        }
        return true;
    }

private:
    std::string_view m_text;
    size_t m_nPos = 0;
};

void SetFallback(DrumSetTemplateList& list)
{
    list.templates.clear();
    DrumSetTemplate entry;
    // The map needs no filling here: the constructor has already set the default rows.
    entry.nameToken = LoadStringResource(kDefaultTemplateName).GetString();
    list.templates[TemplateDisplayName(entry.nameToken)] = entry;
}

} // namespace

DrumSetTemplate::DrumSetTemplate()
{
    InitDefaultPercussionMap(map);
}

CString UserDrumSetTemplatesPath()
{
    return PathInAppDataDir("drumset_templates.dat");
}

void ReadDrumSetTemplateFile(DrumSetTemplateList& list, const CString& strPath)
{
    QFile file(strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened is not counted as damage; only the default template is
        // supplied.
        SetFallback(list);
        return;
    }
    const QByteArray bytes = file.readAll();
    // The reader only views these bytes, so the array must outlive it.
    CDrumSetReader reader(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    unsigned nIgnored = 0;
    unsigned nRows = 0;
    unsigned nPositions = 0;
    if (!reader.Number(nIgnored) || !reader.Number(nRows) || !reader.Number(nPositions)
        || nRows != PERCUSSION_MAP_ROWS || nPositions != PERCUSSION_MAP_POSITIONS) {
        list.bDamaged = true;
        SetFallback(list);
        return;
    }
    for (;;) {
        const std::string_view token = reader.Token();
        // An empty token means the end of the text, the normal way out.
        if (token.empty())
            return;
        DrumSetTemplate entry;
        entry.nameToken = std::string(token);
        // A template cut short is left out.
        if (!reader.Map(entry.map)) {
            list.bDamaged = true;
            return;
        }
        list.templates[TemplateDisplayName(entry.nameToken)] = entry;
    }
}

void LoadDrumSetTemplates(DrumSetTemplateList& list)
{
    list.templates.clear();
    // Reading only ever sets this flag, so it has to be cleared before each load.
    list.bDamaged = false;
    ReadDrumSetTemplateFile(list, UserDrumSetTemplatesPath());
}

std::string DrumSetTemplatesText(const DrumSetTemplateList& list)
{
    // The 5 and 25 must stay equal to the row and position constants, or the reader refuses the
    // file.
    std::string text = "0\n5\n25";
    for (const auto& [name, entry] : list.templates) {
        text += "\n" + entry.nameToken;
        const BYTE* pBytes = &entry.map.keys[0][0];
        for (size_t i = 0; i < kMapBytes; ++i) {
            text += ' ';
            text += static_cast<char>(pBytes[i]);
        }
    }
    return text;
}

bool SaveDrumSetTemplates(const DrumSetTemplateList& list)
{
    return WriteFileThroughMirror(UserDrumSetTemplatesPath(), DrumSetTemplatesText(list));
}

std::string FindDrumSetTemplateName(const DrumSetTemplateList& list, const PercussionMap& map)
{
    for (const auto& [name, entry] : list.templates) {
        if (std::memcmp(&entry.map, &map, kMapBytes) == 0)
            return name;
    }
    // An empty name tells the caller that no template has exactly this map.
    return {};
}

void SetDrumSetTemplate(DrumSetTemplateList& list, const std::string& displayName, const PercussionMap& map)
{
    DrumSetTemplate entry;
    // The list key is made from the token, as when reading the file, so a saved template comes
    // back under the same name. An entry already there is replaced.
    entry.nameToken = TemplateNameToken(displayName);
    entry.map = map;
    list.templates[TemplateDisplayName(entry.nameToken)] = entry;
}

} // namespace tv
