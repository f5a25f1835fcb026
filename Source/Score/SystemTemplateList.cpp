/*
 * Parses a resource of blank-separated words into a fixed array of presets and gives access to
 * them by index, name or staff count. The constructor registers the resources before it reads,
 * since the file lives among them. m_nCount bounds the lookups and rises only after a preset is
 * stored, so a file that breaks off leaves the earlier presets usable. FillSystemLayout copies one
 * preset and settles it on one paper variant; ReadLegacySizeTable stands apart and reads a binary
 * table.
 */
#include "Score/SystemTemplateList.h"

#include "IO/ZuzReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitTemplateResources()
{
    Q_INIT_RESOURCE(Templates);
}

namespace tv {

namespace {

// "0x" and four hex digits; any other word is 0, a non-digit counts as 0.
int ParseBracketWord(const QString& word)
{
    if (word.size() != 6)
        return 0;
    int nValue = 0;
    // "0x0107" runs through 0, 1, 16 and 263, which is 0x107; the two leading characters are not
    // looked at.
    for (int i = 2; i < 6; ++i) {
        const int nDigit = QString(word[i]).toInt(nullptr, 16);
        nValue = nValue * 16 + nDigit;
    }
    return nValue;
}

} // namespace

CSystemTemplateList::CSystemTemplateList()
{
    InitTemplateResources();
    ReadFile(RESOURCE_PATH);
}

void CSystemTemplateList::ReadFile(const char* lpszPath)
{
    m_nCount = 0;
    QFile file(QString::fromUtf8(lpszPath));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList words = QString::fromUtf8(file.readAll()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    qsizetype nWord = 0;
    const auto next = [&words, &nWord](QString& word) {
        if (nWord >= words.size())
            return false;
        word = words[nWord++];
        return true;
    };
    // A word that is no number still counts as read and gives 0, so the fields after it stay in
    // step.
    const auto nextInt = [&next](int& nValue) {
        QString word;
        if (!next(word))
            return false;
        nValue = word.toInt();
        return true;
    };
    int nCount = 0;
    if (!nextInt(nCount) || nCount <= 0)
        return;
    nCount = std::min(nCount, MAX_TEMPLATES);
    for (int i = 0; i < nCount; ++i) {
        // Filled aside and copied into the array only when whole; an early return below drops this
        // preset and those after it.
        CSystemTemplate preset;
        QString name;
        QString fileName;
        QString tablature;
        QString percussion;
        if (!next(name) || !next(fileName) || !nextInt(preset.systems[0]) || !nextInt(preset.systems[1])
            || !nextInt(preset.staffCount) || !nextInt(preset.measures) || !next(tablature) || !next(percussion))
            return;
        // More staves than a preset holds would overrun it.
        if (preset.staffCount < 0 || preset.staffCount > CSystemTemplate::MAX_STAVES)
            return;
        preset.name = CString(name.toUtf8().constData());
        preset.file = CString(fileName.toUtf8().constData());
        preset.tablature = tablature == "T";
        preset.percussion = percussion == "P";
        for (int s = 0; s < preset.staffCount; ++s) {
            tagSystemTemplateStaff& staff = preset.staves[static_cast<size_t>(s)];
            QString brackets;
            if (!nextInt(staff.lineSpacing[0]) || !nextInt(staff.lineSpacing[1]) || !nextInt(staff.templateIndex)
                || !nextInt(staff.staffSpacing[0]) || !nextInt(staff.staffSpacing[1]) || !next(brackets)
                || !nextInt(staff.clef) || !nextInt(staff.keyOffset))
                return;
            staff.brackets = ParseBracketWord(brackets);
        }
        m_templates[static_cast<size_t>(i)] = preset;
        m_nCount = i + 1;
    }
}

const CSystemTemplate* CSystemTemplateList::GetTemplate(int nIndex) const
{
    // The pointer leads into the list's own array: it must not outlive the list, and another
    // ReadFile changes what it shows.
    return nIndex >= 0 && nIndex < m_nCount ? &m_templates[static_cast<size_t>(nIndex)] : nullptr;
}

int CSystemTemplateList::Find(const CString& strName) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_templates[static_cast<size_t>(i)].name == strName)
            return i;
    }
    return -1;
}

BOOL ReadLegacySizeTable(tagLegacySizeTable& table, CZuzReader& reader)
{
    if (!reader.Require(2))
        return FALSE;
    const SHORT nCount = reader.ReadShort();
    if (nCount < 0) {
        reader.MarkDamaged("staff size count " + std::to_string(nCount) + " negative");
        return FALSE;
    }
    // Two 2-byte values per slot, so 3 slots need 12 bytes. The check comes before the table is
    // touched, which keeps the old slots on failure. The third value of a new slot stays 0.
    if (!reader.Require(4LL * nCount))
        return FALSE;
    table.slots.assign(static_cast<size_t>(nCount), {});
    for (auto& slot : table.slots) {
        slot[0] = reader.ReadShort();
        slot[1] = reader.ReadShort();
    }
    return TRUE;
}

int CSystemTemplateList::FindByStaffCount(int nStaves) const
{
    static constexpr const char* BY_STAFF_COUNT[] = {"IDR_ST_SYSTEM_SOLO_PART", "IDR_ST_SYSTEM_PIANO",
                                                     "IDR_ST_SYSTEM_VOCAL_PIANO", "IDR_ST_SYSTEM_QUARTET"};
    // 3 staves pick the entry at index 2, vocal and piano; 0 and negative counts go to the
    // orchestra, just as 5 and more do.
    const bool bListed = nStaves >= 1 && nStaves <= 4;
    return Find(bListed ? BY_STAFF_COUNT[nStaves - 1] : "IDR_ST_SYSTEM_ORCHESTRA");
}

void FillSystemLayout(CSystemTemplate& layout, const CSystemTemplateList& list, int nPreset, int nPaperKind)
{
    static constexpr int PAPER_KIND_A4 = 1;
    const size_t nVariant = nPaperKind == PAPER_KIND_A4 ? 1 : 0;
    const CSystemTemplate* pPreset = list.GetTemplate(nPreset);
    // A copy, so that the changes below leave the list's preset as it is.
    layout = pPreset != nullptr ? *pPreset : CSystemTemplate();
    if (pPreset == nullptr) {
        layout.staffCount = 1;
        layout.measures = 3;
    }
    // Both slots get the chosen value, so later readers need not know the paper: systems {4, 5}
    // become {5, 5} for A4.
    layout.systems.fill(layout.systems[nVariant]);
    // Without a preset this is 0, so the first staff takes the default entry too, although
    // staffCount is 1.
    const int nUsed = pPreset != nullptr ? std::clamp(layout.staffCount, 0, CSystemTemplate::MAX_STAVES) : 0;
    for (size_t j = 0; j < layout.staves.size(); ++j) {
        tagSystemTemplateStaff& entry = layout.staves[j];
        if (static_cast<int>(j) >= nUsed) {
            entry = tagSystemTemplateStaff();
            entry.lineSpacing.fill(100);
            entry.staffSpacing.fill(200);
            continue;
        }
        entry.lineSpacing.fill(entry.lineSpacing[nVariant]);
        entry.staffSpacing.fill(entry.staffSpacing[nVariant]);
    }
}

} // namespace tv
