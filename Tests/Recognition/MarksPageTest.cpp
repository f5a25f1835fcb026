// The engraved marks page (a piano grand staff with dynamics between the
// staves, pedal marks, fingerings and measure-repeat signs) recognised
// with the trained nets and the scripted text engine, through both runs of
// the symbol box routing: what reaches the page score against the facts,
// and the boxes the routing leaves for the net merge.

#include "Recognition/DynamicSymbol.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/RecogList.h"
#include "Recognition/SymbolBoxRouter.h"
#include "Recognition/WholeNoteSet.h"
#include "Resources/ResourceIds.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TextChunk.h"
#include "SnippetPassRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tv::test {
namespace {

const QString MARKS_PAGE = QStringLiteral("pages/marks/marks-300");

// The builder's dynamic type code of a mark's name.
int MarksPageTypeCode(const QString& name)
{
    static const std::map<QString, int> codes = {
        {QStringLiteral("p"), 5},  {QStringLiteral("pp"), 4}, {QStringLiteral("mp"), 6},
        {QStringLiteral("mf"), 7}, {QStringLiteral("f"), 8},  {QStringLiteral("ff"), 9},
        {QStringLiteral("sf"), 11}, {QStringLiteral("sfz"), 12}, {QStringLiteral("fp"), 15}};
    return codes.at(name);
}

// What one line of the page score holds, by kind: the dynamics' type
// codes, the pedal marks' tools, the fingerings' digits, and the measures
// (staff in the line, measure from 1) marked to repeat the one before.
struct TMarksLine {
    std::multiset<int> dynamics;
    std::multiset<int> pedals;
    std::multiset<int> fingerings;
    std::set<std::pair<int, int>> repeats;
};

std::vector<TMarksLine> ReadMarksLines(const CScore& score)
{
    std::vector<TMarksLine> lines;
    const CSystemManager& systems = *score.GetPart(0)->GetSystemManager();
    int nMeasure = 0;
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem& system = *systems.GetSystem(k);
        if (lines.empty() || !system.IsKeptWithPrevious()) {
            lines.emplace_back();
            nMeasure = 0;
        }
        ++nMeasure;
        TMarksLine& line = lines.back();
        for (int s = 0; s < system.GetMeasureCount(); ++s) {
            const CMeasure* pMeasure = system.GetMeasure(s);
            if (pMeasure == nullptr)
                continue;
            if (pMeasure->IsRepeatLast())
                line.repeats.insert({s, nMeasure});
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if (const auto* pDynamic = TagCast<CDynaSymbolChunk>(pChunk.get()))
                    line.dynamics.insert(pDynamic->GetKind());
                else if (const auto* pPedal = TagCast<CPedalChunk>(pChunk.get()))
                    line.pedals.insert(pPedal->GetToolId());
                else if (const auto* pText = TagCast<CTextChunk>(pChunk.get())) {
                    const std::vector<std::u32string>& text = pText->GetText().GetLines();
                    if (text.size() == 1 && text[0].size() == 1 && text[0][0] >= U'1' && text[0][0] <= U'5')
                        line.fingerings.insert(static_cast<int>(text[0][0] - U'0'));
                }
            }
        }
    }
    return lines;
}

// The facts' marks of one kind per line (system): a key of each mark.
std::vector<std::multiset<int>> MarksFactsByLine(const QJsonObject& facts, const char* pszList,
                                                 const std::function<int(const QJsonObject&)>& key)
{
    std::vector<std::multiset<int>> lines(2);
    const QJsonArray staves = facts[QStringLiteral("staves")].toArray();
    for (const QJsonValue value : facts[QLatin1String(pszList)].toArray()) {
        const QJsonObject mark = value.toObject();
        const int nSystem = staves[mark[QStringLiteral("staff")].toInt()].toObject()[QStringLiteral("system")].toInt();
        lines[static_cast<size_t>(nSystem)].insert(key(mark));
    }
    return lines;
}

struct TMarksTally {
    int found = 0;
    int missed = 0;
    int wrong = 0;
};

TMarksTally TallyMarks(const std::vector<std::multiset<int>>& truth, const std::vector<std::multiset<int>>& got)
{
    TMarksTally tally;
    for (size_t i = 0; i < truth.size(); ++i) {
        std::multiset<int> want = truth[i];
        for (const int n : i < got.size() ? got[i] : std::multiset<int>{}) {
            if (const auto found = want.find(n); found != want.end()) {
                ++tally.found;
                want.erase(found);
            } else {
                ++tally.wrong;
            }
        }
        tally.missed += static_cast<int>(want.size());
    }
    return tally;
}

template <class Member> std::vector<std::multiset<int>> MarksOfKind(const std::vector<TMarksLine>& lines, Member member)
{
    std::vector<std::multiset<int>> out;
    for (const TMarksLine& line : lines)
        out.push_back(line.*member);
    return out;
}

// The measure-repeat signs reach the page score only when a box holds the
// whole sign: Segment's column cut ends the sign's first slice at the dot
// beside the slash and the slice from the slash's second rise at a fall a
// few columns on, so the slash's right end and the lower dot are never
// boxed, and the left half the routing is offered fits to no mark. No
// measure is marked that holds no sign; how many are found is printed.
TEST(MarksPage, NoMeasureWithoutASignIsMarkedToRepeat)
{
    ScriptedTextOcrScope text;
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(MARKS_PAGE + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(MARKS_PAGE + QStringLiteral(".tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    const std::vector<TMarksLine> lines = ReadMarksLines(worker.m_score);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<std::set<std::pair<int, int>>> expected(2);
    for (const QJsonValue value : page.facts[QStringLiteral("repeats")].toArray()) {
        const QJsonObject repeat = value.toObject();
        expected[static_cast<size_t>(repeat[QStringLiteral("system")].toInt())].insert(
            {repeat[QStringLiteral("staff")].toInt() % 2, repeat[QStringLiteral("measure")].toInt()});
    }
    int nFound = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const std::pair<int, int>& repeat : lines[i].repeats) {
            EXPECT_EQ(expected[i].count(repeat), 1u) << "line " << i << " staff " << repeat.first << " measure "
                                                      << repeat.second;
            ++nFound;
        }
    std::printf("measure repeats found %d of %d\n", nFound, static_cast<int>(expected[0].size() + expected[1].size()));
}

// A box holding a whole sign, offered on the erased page with the trained
// measure-repeat net, is fitted, graded strong, confirmed and filed for
// its staff; the left half that Segment cuts is not.
TEST(MarksPage, AWholeMeasureRepeatSignIsConfirmedAndFiled)
{
    struct Case {
        const char* name;
        bool bWhole;
        int filed;
    };
    for (const Case& c : {Case{"whole signs", true, 4}, Case{"left halves", false, 0}}) {
        SCOPED_TRACE(c.name);
        ScriptedTextOcrScope text;
        RecognitionWorkerPage worker;
        LoadedGeneratedPage page;
        page.facts = ReadPageFacts(TestDataPath(MARKS_PAGE + QStringLiteral(".json")));
        page.LoadImage(TestDataPath(MARKS_PAGE + QStringLiteral(".tif")));
        ASSERT_NE(page.info.pBitmapHeader, nullptr);
        CPageRecognizer recognizer(&worker.m_context);
        std::vector<int> staves;
        std::vector<CRect> filed;
        std::vector<int> codes;
        recognizer.GetLocMgrs().SetPassObserver([&](const char* pszPass) {
            if (std::string(pszPass) != "RouteSymbolsAndMarks")
                return;
            CLocMgrSet& set = recognizer.GetLocMgrs();
            CSymbolBoxRouter router(set.GetRunImage(), set.GetStaffTableRef(), &page.info, *set.GetStaffTableRef(),
                                    &set, nullptr);
            router.SetOptions(CSymbolBoxRouter::routeSimiles);
            for (const QJsonValue value : page.facts[QStringLiteral("repeats")].toArray()) {
                const QJsonArray box = value.toObject()[QStringLiteral("box")].toArray();
                const int left = box[0].toInt();
                // The sign's left half: up to the end of its upper dot.
                const int right = c.bWhole ? box[2].toInt() + 1 : left + (box[2].toInt() - left) / 3;
                TShortRect rect;
                SetShortRect(rect, left, box[1].toInt(), right, box[3].toInt() + 1);
                router.AddBox(rect, false);
                staves.push_back(value.toObject()[QStringLiteral("staff")].toInt());
            }
            router.RouteBoxes(nullptr);
            for (int i = 0; i < set.m_measureRepeat.GetCount(); ++i) {
                filed.push_back(set.m_measureRepeat.GetAt(i).m_rc);
                codes.push_back(static_cast<const TLocMgrCodeData&>(set.m_measureRepeat.GetAt(i)).m_code);
            }
            if (c.bWhole) {
                for (int i = 0; i < router.GetBoxCount(); ++i)
                    EXPECT_TRUE(router.GetBox(i).taken);
                for (int i = 0; i < set.m_measureRepeat.GetCount(); ++i)
                    EXPECT_EQ(set.m_measureRepeat.GetAt(i).m_staff, staves[static_cast<size_t>(i)]);
            }
            set.m_measureRepeat.RemoveAll();
        });
        ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        EXPECT_EQ(static_cast<int>(filed.size()), c.filed);
        EXPECT_EQ(codes, std::vector<int>(static_cast<size_t>(c.filed), 0)) << "every sign graded strong";
    }
}

// Dynamics, pedal marks and fingerings reach the page score; the tally of
// each kind is printed and held at what is read now.
TEST(MarksPage, DynamicsPedalMarksAndFingeringsReachThePageScore)
{
    ScriptedTextOcrScope text;
    RecognitionWorkerPage worker;
    // Digits are collected only while text is recognised, and become
    // fingerings unless they are suppressed.
    worker.m_settings.SetInternalBool(SETTING_RECOGNIZE_TEXT, true);
    worker.m_settings.SetInternalBool(SETTING_SUPPRESS_FINGERINGS, false);
    worker.m_settings.SetInternalBool(SETTING_RECOGNIZE_PEDALS, true);
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(MARKS_PAGE + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(MARKS_PAGE + QStringLiteral(".tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    const std::vector<TMarksLine> lines = ReadMarksLines(worker.m_score);
    ASSERT_EQ(lines.size(), 2u);

    const auto dynamicCode = [](const QJsonObject& m) {
        return MarksPageTypeCode(m[QStringLiteral("mark")].toString());
    };
    const auto pedalTool = [](const QJsonObject& m) {
        return m[QStringLiteral("pedal")].toString() == QStringLiteral("Ped") ? TOOL_PEDAL_DOWN : TOOL_PEDAL_UP;
    };
    const auto digit = [](const QJsonObject& m) { return m[QStringLiteral("digit")].toInt(); };
    const TMarksTally dynamics =
        TallyMarks(MarksFactsByLine(page.facts, "dynamics", dynamicCode), MarksOfKind(lines, &TMarksLine::dynamics));
    const TMarksTally pedals =
        TallyMarks(MarksFactsByLine(page.facts, "pedals", pedalTool), MarksOfKind(lines, &TMarksLine::pedals));
    const TMarksTally fingerings =
        TallyMarks(MarksFactsByLine(page.facts, "fingerings", digit), MarksOfKind(lines, &TMarksLine::fingerings));
    for (const auto& [pszKind, tally] : {std::pair<const char*, TMarksTally>{"dynamics", dynamics},
                                         {"pedal marks", pedals},
                                         {"fingerings", fingerings}})
        std::printf("%-12s found %d  missed %d  wrong %d\n", pszKind, tally.found, tally.missed, tally.wrong);
    // sf and sfz are not told by the dynamics classifier, even in their own
    // boxes.
    EXPECT_GE(dynamics.found, 7);
    EXPECT_EQ(dynamics.wrong, 0);
    EXPECT_EQ(pedals.found, 4);
    EXPECT_EQ(pedals.wrong, 0);
    EXPECT_EQ(fingerings.found, 16);
    // The letters of sf and sfz that no dynamics test took are read as the
    // digits 3, 3 and 2.
    EXPECT_LE(fingerings.wrong, 3);
}

// The routing over the erased page leaves no box for the net merge that
// meets a symbol it filed: rests, trills, measure repeats, arpeggio lines,
// dynamics and pedal marks, digits and the stemless notes it collected.
TEST(MarksPage, NoBoxLeftForTheMergeMeetsASymbolTheRoutingFiled)
{
    std::vector<CRect> symbols;
    std::vector<CRect> left;
    ObserveSnippetPass(MARKS_PAGE, "RouteSymbolsAndMarks", [&](CLocMgrSet& set) {
        TStaffTable* pTable = *set.GetStaffTableRef();
        TWholeNoteSet collector(set.GetStaffTableRef(), &set);
        CSymbolBoxRouter router(set.GetRunImage(), set.GetStaffTableRef(), nullptr, pTable, &set, &collector);
        router.ClearOption(CSymbolBoxRouter::routeDynamics);
        router.Run(nullptr);
        std::vector<TBox> boxes;
        router.ExportBoxes(boxes);
        for (const TBox& box : boxes)
            left.push_back(CRect(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1));
        for (const CLocMgr* pManager :
             std::initializer_list<const CLocMgr*>{&set.m_rest, &set.m_trill, &set.m_measureRepeat, &set.m_pp,
                                                   &set.m_p, &set.m_mp, &set.m_mf, &set.m_f, &set.m_ff, &set.m_fp,
                                                   &set.m_sf, &set.m_sfz, &set.m_ped, &set.m_star})
            for (int i = 0; i < pManager->GetCount(); ++i)
                symbols.push_back(pManager->GetAt(i).m_rc);
        for (const CRect& box : set.m_arpeggios.GetBoxes())
            symbols.push_back(box);
        for (const TSingleDigit& digit : set.m_singleDigits.m_digits)
            symbols.push_back(RectFromXYWH(digit.m_box));
        for (int s = 0; s < collector.GetStaveCount(); ++s)
            for (const auto& pGroup : collector.GetGroups(s))
                for (int n = 0; n < pGroup->noteCount; ++n)
                    symbols.push_back(pGroup->notes[n].headBox);
    });
    EXPECT_FALSE(left.empty());
    for (const CRect& box : left)
        for (const CRect& symbol : symbols)
            EXPECT_FALSE(box.left < symbol.right && symbol.left < box.right && box.top < symbol.bottom &&
                         symbol.top < box.bottom)
                << "box " << box.left << "," << box.top << "," << box.right << "," << box.bottom << " meets "
                << symbol.left << "," << symbol.top << "," << symbol.right << "," << symbol.bottom;
}

} // namespace
} // namespace tv::test
