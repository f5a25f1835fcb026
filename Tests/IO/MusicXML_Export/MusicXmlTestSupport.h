#pragma once
// The fixture of the MusicXML export tests: scores built in code, exported
// to a temporary folder, read back and checked as well-formed XML.

#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "MusicXmlTestScores.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <vector>

namespace tv::musicxmltest {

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

class MusicXmlExport : public testing::Test, protected ScoreBuilder {
protected:
    std::string Export(int nPart = 0, const QString& name = "a.xml")
    {
        const QString path = m_dir.filePath(name);
        CMusicXmlWriter writer(&score, CString(path));
        writer.SetEncodingDate("2026-12-15");
        EXPECT_TRUE(writer.WritePartFile(nullptr, nPart));
        return ReadWellFormed(CString(MakeMusicXmlPartPath(CString(path), nPart, score.GetPartCount())).ToQString());
    }

    QTemporaryDir m_dir;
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

} // namespace tv::musicxmltest
