// The time signatures of rendered systems of one to five staves at staff
// sizes 16 to 24, each opening with a meter and changing to another in its
// third measure, recognised as whole pages: with the nets answering
// nothing (the staff-wise profile reading alone) and with the program's
// nets.

#include "GeneratedPages.h"
#include "PageTruth.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/ocr/TextOcr.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedNetEngine.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv::test {
namespace {

constexpr const char* TIME_SYSTEM_PAGES[] = {"times-16-a", "times-16-b", "times-20-a",
                                             "times-20-b", "times-24-a", "times-24-b"};

// The meter a name of the facts stands for, as the page score keeps it:
// numerator and denominator, a symbol as its meter over 0.
std::pair<int, int> FactsMeter(const QString& name)
{
    if (name == QStringLiteral("C"))
        return {4, 0};
    if (name == QStringLiteral("cut"))
        return {2, 0};
    const QStringList parts = name.split('/');
    return {parts[0].toInt(), parts[1].toInt()};
}

struct TTimeSystemTally {
    int found = 0;
    int missed = 0;
    int wrong = 0;

    // What is not found is printed with the place given.
    void Count(const CSystem* pSystem, const std::pair<int, int>& meter, const std::string& where)
    {
        const CTimeSignatureChunk* pTime = pSystem != nullptr && pSystem->StartsTimeSignature() != FALSE
                                               ? pSystem->GetTimeSignature()
                                               : nullptr;
        if (pTime != nullptr && pTime->GetNumerator() == meter.first && pTime->GetDenominator() == meter.second) {
            ++found;
            return;
        }
        ++(pTime == nullptr ? missed : wrong);
        std::printf("  %s: want %d/%d, got %s\n", where.c_str(), meter.first, meter.second,
                    pTime == nullptr ? "none"
                                     : (std::to_string(pTime->GetNumerator()) + "/" +
                                        std::to_string(pTime->GetDenominator()))
                                           .c_str());
    }
};

struct TTimeSystemCounts {
    TTimeSystemTally starts;
    TTimeSystemTally changes;
    // Signatures elsewhere than at a line's start or its third measure.
    int nOthers = 0;
    int nLines = 0;
};

// The page recognised, each line of its page score against the facts'
// systems: the first measure column's signature and the third's.
void TallyTimeSystemPage(const char* name, bool bNetsAnswerNothing, TTimeSystemCounts& counts)
{
    SCOPED_TRACE(name);
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(QStringLiteral("pages/times/%1.json").arg(QLatin1String(name))));
    page.LoadImage(TestDataPath(QStringLiteral("pages/times/") + page.facts[QStringLiteral("image")].toString()));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    InvertImage(page.info.pGreyImage);   // as the job's load leaves it
    CPageRecognizer recognizer(&worker.m_context);
    if (bNetsAnswerNothing)
        recognizer.SetNetEngineFactory(
            [pLog = std::make_shared<NetEngineLog>()] { return std::make_unique<ScriptedNetEngine>(pLog); });
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));

    const std::vector<std::vector<const CSystem*>> lines =
        RecognisedLines(*worker.m_score.GetPart(0)->GetSystemManager());
    const QJsonArray facts = page.facts[QStringLiteral("systems")].toArray();
    ASSERT_EQ(lines.size(), static_cast<size_t>(facts.size()));
    for (size_t l = 0; l < lines.size(); ++l) {
        const QJsonObject system = facts[static_cast<int>(l)].toObject();
        const std::vector<const CSystem*>& line = lines[l];
        const std::string where = std::string(name) + (bNetsAnswerNothing ? " profiles" : " nets") + " line " +
                                  std::to_string(l) + " of " + std::to_string(system[QStringLiteral("staves")].toInt()) +
                                  " staves";
        counts.starts.Count(line[0], FactsMeter(system[QStringLiteral("time")].toString()), where + " start");
        counts.changes.Count(line.size() > 2 ? line[2] : nullptr,
                             FactsMeter(system[QStringLiteral("change")].toString()), where + " change");
        for (size_t m = 0; m < line.size(); ++m)
            counts.nOthers += m != 0 && m != 2 && line[m]->StartsTimeSignature() != FALSE ? 1 : 0;
        ++counts.nLines;
    }
}

void PrintTimeSystemCounts(const char* what, const TTimeSystemCounts& c)
{
    std::printf("%s: system starts found %d missed %d wrong %d; changes found %d missed %d wrong %d; "
                "elsewhere %d; lines %d\n",
                what, c.starts.found, c.starts.missed, c.starts.wrong, c.changes.found, c.changes.missed,
                c.changes.wrong, c.nOthers, c.nLines);
}

// Found, missed and wrong at the system starts and at the changes, printed
// for the record, with what is not found.
TEST(TimeSignSystems, RenderedSystemsOpenWithTheirMeter)
{
    SetTextOcrFactory({});
    TTimeSystemCounts profiles;
    TTimeSystemCounts nets;
    for (const char* name : TIME_SYSTEM_PAGES) {
        TallyTimeSystemPage(name, true, profiles);
        TallyTimeSystemPage(name, false, nets);
    }
    PrintTimeSystemCounts("nets answering nothing", profiles);
    PrintTimeSystemCounts("program's nets", nets);
    RecordProperty("profile_starts_found", profiles.starts.found);
    RecordProperty("net_starts_found", nets.starts.found);
    EXPECT_EQ(profiles.nLines, 15);
    EXPECT_EQ(nets.nLines, 15);
    // Every meter without the nets too. The 3/8 and 6/8 of the two-staff
    // system at size 24 need the looped-digit rule to see that their 8's
    // closing stroke went with the bottom line's rows when the box was
    // trimmed: the rows it averages then reach the trimmed box's last.
    EXPECT_EQ(profiles.starts.found, 15);
    EXPECT_EQ(profiles.changes.found, 15);
    EXPECT_EQ(profiles.starts.wrong + profiles.changes.wrong, 0);
    EXPECT_EQ(nets.starts.found, 15);
    EXPECT_EQ(nets.changes.found, 15);
    EXPECT_EQ(nets.starts.wrong + nets.changes.wrong, 0);
    // No signature anywhere else: no courtesy signature at a line's end.
    EXPECT_EQ(profiles.nOthers + nets.nOthers, 0);
}

} // namespace
} // namespace tv::test
