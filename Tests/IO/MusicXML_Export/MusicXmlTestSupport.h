#pragma once
// The fixture of the MusicXML export tests: scores built in code, exported
// to a temporary folder, read back and checked as well-formed XML.

#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "../../Score/GridTestSupport.h"
#include "../../Score/ScoreTestModel.h"
#include "Score/ClefChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace tv::musicxmltest {

using scoretest::AddHead;
using scoretest::PlaceEvent;

// The folder named by TV_MUSICXML_KEEP keeps a copy of every file written
// (the consumer check script reads them there); empty when unset.
inline QString KeepFolder()
{
    return qEnvironmentVariable("TV_MUSICXML_KEEP");
}

// Reads a written file; fails the test when Qt's reader rejects it.
inline std::string ReadWellFormed(const QString& path)
{
    if (!KeepFolder().isEmpty()) {
        const testing::TestInfo* pTest = testing::UnitTest::GetInstance()->current_test_info();
        const QString keep = QDir(KeepFolder()).filePath(QString("%1_%2_%3").arg(pTest->test_suite_name(),
                                                                                 pTest->name(),
                                                                                 QFileInfo(path).fileName()));
        QFile::remove(keep);
        QFile::copy(path, keep);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no file " << path.toStdString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
    return bytes.toStdString();
}

// Every "instrument" a note names is declared by a "score-instrument".
inline void ExpectInstrumentIdsDeclared(const std::string& text)
{
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    std::vector<QString> declared;
    std::vector<QString> named;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"score-instrument")
            declared.push_back(reader.attributes().value("id").toString());
        else if (reader.name() == u"instrument")
            named.push_back(reader.attributes().value("id").toString());
    }
    for (const QString& id : named)
        EXPECT_NE(std::find(declared.begin(), declared.end(), id), declared.end()) << id.toStdString();
}

// The lines of the text between the first line holding strFrom and the
// next line holding strTo, both included, tabs and CR LF kept.
inline std::string Excerpt(const std::string& text, const std::string& strFrom, const std::string& strTo)
{
    const size_t nFrom = text.find(strFrom);
    if (nFrom == std::string::npos)
        return "missing " + strFrom;
    const size_t nStart = text.rfind("\r\n", nFrom) + 2;
    const size_t nTo = text.find(strTo, nFrom);
    if (nTo == std::string::npos)
        return "missing " + strTo;
    const size_t nEnd = text.find("\r\n", nTo);
    return text.substr(nStart, (nEnd == std::string::npos ? text.size() : nEnd) - nStart);
}

// Tabs as "|" and line ends as "\n", so expectations stay readable.
inline std::string Plain(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t')
            out += '|';
        else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else
            out += text[i];
    }
    return out;
}

class MusicXmlExport : public testing::Test {
protected:
    // A part of nStaves staves and nSystems systems; treble clefs.
    CSystemManager& AddPart(int nStaves, int nSystems)
    {
        CSystemManager& manager = scoretest::AddGridPart(score, nStaves, nSystems);
        for (int s = 0; s < nStaves; ++s)
            for (int k = 0; k < nSystems; ++k)
                manager.GetStaff(s)->GetMeasure(k)->SetStartClefType(nullptr, CClefChunk::kindTreble);
        return manager;
    }
    // A quarter-note stem in slot 0 at the position with one head per step.
    CVerticalEventChunk* Chord(CMeasure* pMeasure, int nPosition, std::initializer_list<int> steps,
                               int nValue = scoretest::QUARTER)
    {
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId, {nValue});
        int nHead = 0;
        for (int nStep : steps)
            AddHead(pEvent, 0, 50000 + nId * 10 + nHead++, nStep);
        return pEvent;
    }
    std::string Export(int nPart = 0, const QString& name = "a.xml")
    {
        const QString path = m_dir.filePath(name);
        CMusicXmlWriter writer(&score, CString(path));
        writer.SetEncodingDate("2026-12-15");
        EXPECT_TRUE(writer.WritePartFile(nullptr, nPart));
        return ReadWellFormed(CString(MakeMusicXmlPartPath(CString(path), nPart, score.GetPartCount())).ToQString());
    }

    CScore score;
    QTemporaryDir m_dir;
    int m_nNextId = 1;
};

// The text of the nIndex-th "measure" element (from 0).
inline std::string MeasureText(const std::string& text, int nIndex)
{
    size_t nFrom = text.find("<measure ");
    for (int i = 0; i < nIndex && nFrom != std::string::npos; ++i)
        nFrom = text.find("<measure ", nFrom + 1);
    if (nFrom == std::string::npos)
        return "missing measure " + std::to_string(nIndex);
    const size_t nTo = text.find("</measure>", nFrom);
    return text.substr(nFrom, nTo == std::string::npos ? std::string::npos : nTo + 10 - nFrom);
}

// Counts the occurrences of the text.
inline size_t CountOf(const std::string& text, const std::string& strWhat)
{
    size_t nCount = 0;
    for (size_t n = text.find(strWhat); n != std::string::npos; n = text.find(strWhat, n + 1))
        ++nCount;
    return nCount;
}

class MusicXmlPiano : public MusicXmlExport {
protected:
    // One part of two staves, the second braced to the first.
    CSystemManager& AddPiano(int nSystems = 1)
    {
        CSystemManager& manager = AddPart(2, nSystems);
        manager.GetStaff(0)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceFirst);
        manager.GetStaff(1)->SetBracketing(nullptr, CStaff::DEFAULT_FLAGS | CStaff::flagBraceGroup | CStaff::flagBraceLast);
        return manager;
    }
};

// Tablature staves of a given line count and chords of fret numbers.
class MusicXmlTablature : public MusicXmlExport {
protected:
    CMeasure* TablatureMeasure(int nLines)
    {
        CSystemManager& manager = AddPart(1, 1);
        CMeasure* pMeasure = manager.GetStaff(0)->GetMeasure(0);
        pMeasure->SetStartClefType(nullptr, CClefChunk::kindTablature);
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, nLines);
        return pMeasure;
    }
    // A quarter in slot 0 with a head at each (string, fret) of the list.
    CTabulatureStemChunk* TabChord(CMeasure* pMeasure, int nPosition, std::initializer_list<std::pair<int, int>> frets)
    {
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId);
        auto pStem = std::make_unique<CTabulatureStemChunk>(nId * 10 + 1, scoretest::QUARTER);
        pStem->SetVoiceSlot(0);
        EXPECT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        CTabulatureStemChunk* pChord = pStem.release();
        int nHead = 0;
        for (const auto& [nString, nFret] : frets) {
            CTabulatureNoteChunk* pHead = pChord->CreateHead(60000 + nId * 10 + nHead++);
            pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, nString);
            pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, nFret);
        }
        return pChord;
    }
};

} // namespace tv::musicxmltest
