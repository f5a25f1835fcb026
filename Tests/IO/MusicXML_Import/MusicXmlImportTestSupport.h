#pragma once
// The fixture of the MusicXML import tests: texts written by the tests or
// fixture files imported into a new score.

#include "IO/MusicXML_Import/MusicXmlImporter.h"

#include "../../Score/SettingsDocument.h"
#include "Score/Score.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace tv {

class MusicXmlImporterTest : public testing::Test {
protected:
    MusicXmlImporterTest() { Reset(); }

    // A new, empty score for the next import.
    void Reset()
    {
        m_pScore = std::make_unique<CScore>();
        m_pScore->SetDocument(&m_document);
        m_pPart = nullptr;
    }

    // Imports the text; the importer's verdict, with the part it made.
    bool Import(const std::string& text)
    {
        const QString path = m_dir.filePath("score.xml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        return ImportFile(path);
    }

    bool ImportFile(const QString& path)
    {
        COperationManager manager(nullptr, nullptr, &m_pScore->GetObjectIdCounter());
        CMusicXmlImporter importer(m_pScore.get(), nullptr);
        const bool bResult = importer.Import(&manager, CString(path.toUtf8().constData()));
        m_strError = importer.GetErrorText();
        m_nUnits = importer.GetUnitsPerDivision();
        m_pPart = importer.GetPart();
        return bResult;
    }

    scoretest::FirstBarDocument m_document{1};
    std::unique_ptr<CScore> m_pScore;
    QTemporaryDir m_dir;
    CString m_strError;
    int m_nUnits = 0;
    CPart* m_pPart = nullptr;
};

inline std::string Partwise(const std::string& partList, const std::string& parts)
{
    return "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"><part-list>" + partList + "</part-list>" + parts
           + "</score-partwise>";
}

inline std::string ScorePart(const char* lpszId, const char* lpszName, const std::string& more = std::string())
{
    return std::string("<score-part id=\"") + lpszId + "\"><part-name>" + lpszName + "</part-name>" + more
           + "</score-part>";
}

} // namespace tv
