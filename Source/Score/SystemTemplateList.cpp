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
    if (!reader.Require(4LL * nCount))
        return FALSE;
    table.slots.assign(static_cast<size_t>(nCount), {});
    for (auto& slot : table.slots) {
        slot[0] = reader.ReadShort();
        slot[1] = reader.ReadShort();
    }
    return TRUE;
}

} // namespace tv
