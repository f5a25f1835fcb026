#include "Score/Pagging/ScoreClipboard.h"

#include "../../Undo/UndoTestModel.h"
#include "../GridTestSupport.h"
#include "../ScoreTestModel.h"
#include "../SettingsDocument.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/ChunkTextList.h"
#include "Score/NoteChunk.h"
#include "Score/TextChunk.h"
#include "Score/TieChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;

constexpr int STEP = 0x1000;

// A score of one grid part in a document of its own, with an undo history.
class ClipboardScore {
public:
    ClipboardScore(int nStaves, int nSystems) : manager(AddPart(nStaves, nSystems)) {}
    ~ClipboardScore() { score.SetDocument(nullptr); }

    // A grid part whose id is the document's, as every id of a copy must
    // be.
    CSystemManager& AddPart(int nStaves, int nSystems)
    {
        score.SetDocument(&document);
        CSystemManager& added = scoretest::AddGridPart(score, nStaves, nSystems);
        added.GetPart()->SetObjectId(document.GetObjectIdCounter().Next());
        // Wide enough that events a step apart stay apart when pasted.
        for (CSystem* pSystem : added.GetSystems())
            pSystem->SetWidthRecorded(nullptr, 20000);
        return added;
    }

    CMeasure* Measure(int nStaff, int nBar) const { return manager.GetStaff(nStaff)->GetMeasure(nBar); }

    // A quarter with one head at the position.
    CNoteChunk* Note(int nStaff, int nBar, int nPosition)
    {
        CVerticalEventChunk* pEvent = PlaceEvent(Measure(nStaff, nBar), nPosition, m_nNextId++, {QUARTER});
        return AddHead(pEvent, 0, m_nNextId++, STAFF_STEP_BOTTOM_LINE + 4);
    }

    // Each staff's bars as "|"-separated lists of event positions in steps
    // of 0x1000, staves separated by " / ".
    void Fill(const std::string& text)
    {
        std::vector<std::string> staves = Split(text, " / ");
        for (size_t s = 0; s < staves.size(); ++s) {
            std::vector<std::string> bars = Split(staves[s], "|");
            for (size_t k = 0; k < bars.size(); ++k) {
                std::istringstream positions(bars[k]);
                for (int nStep = 0; positions >> nStep;)
                    Note(static_cast<int>(s), static_cast<int>(k), nStep * STEP);
            }
        }
        manager.UpdateTimePositions();
    }

    // In the form Fill reads; a clef adds "c" and its kind.
    static std::string Content(const CSystemManager& grid)
    {
        std::string text;
        for (int s = 0; s < grid.GetStaffCount(); ++s) {
            if (s > 0)
                text += " / ";
            const CStaff* pStaff = grid.GetStaff(s);
            for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
                if (k > 0)
                    text += "|";
                std::string bar;
                for (const auto& pChunk : pStaff->GetMeasure(k)->GetChunks()) {
                    std::string item;
                    if (IsA<CVerticalEventChunk>(pChunk))
                        item = std::to_string(pChunk->GetPosition() / STEP);
                    else if (const auto* pClef = TagCast<CClefChunk>(pChunk.get()))
                        item = "c" + std::to_string(pClef->GetKind());
                    if (!item.empty())
                        bar += (bar.empty() ? "" : " ") + item;
                }
                text += bar;
            }
        }
        return text;
    }
    std::string Content() const { return Content(manager); }

    // The score as a file holds it.
    std::string Serialised() const
    {
        CZuzWriter writer{CString()};
        score.Write(writer, FALSE);
        return std::string(reinterpret_cast<const char*>(writer.GetBuffer()),
                           static_cast<size_t>(writer.GetPosition()));
    }

    void SelectBars(int nFirst, int nLast)
    {
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            for (int k = nFirst; k <= nLast; ++k)
                Measure(s, k)->SelectMeasure();
        }
    }

    static std::vector<std::string> Split(const std::string& text, const std::string& separator)
    {
        std::vector<std::string> parts;
        size_t nStart = 0;
        for (size_t nAt; (nAt = text.find(separator, nStart)) != std::string::npos; nStart = nAt + separator.size())
            parts.push_back(text.substr(nStart, nAt - nStart));
        parts.push_back(text.substr(nStart));
        return parts;
    }

    scoretest::SettingsDocument document{{}};
    CScore score;
    CSystemManager& manager;
    undotest::TestDocument undoDocument{&score};
    COperationHistory history{&undoDocument};
    COperationManager operations{&undoDocument, &history, &document.GetObjectIdCounter()};
    COperationManager direct{nullptr, nullptr, &document.GetObjectIdCounter()};

private:
    int m_nNextId = 5000;
};

// Copies the selected bars as the Copy command does; answers the number
// of parts with copy marks.
int CopySelection(CScoreClipboard& clipboard, CScore& score)
{
    const int nParts = CScoreClipboard::CountCopyMarkedParts(&score);
    if (nParts == 1)
        clipboard.Copy(score.GetFirstCopyMarkedPart(), TRUE, TRUE);
    return nParts;
}

std::set<int> ClipboardIds(const CScoreClipboard& clipboard)
{
    CScoreObjectList objects;
    clipboard.GetPart()->CollectInto(objects);
    std::set<int> ids;
    for (const CScoreObject* pObject : objects)
        ids.insert(pObject->GetObjectId());
    return ids;
}

int CountSpanners(const CSystemManager& manager)
{
    int nCount = 0;
    for (const CStaff* pStaff : manager.GetStaves())
        nCount += static_cast<int>(pStaff->GetSpanners().size());
    return nCount;
}

// Bars 3 to 7 of which 3 and 7 hold no notes and 5 is empty come as bars
// 4 to 6, the empty bar between them kept; the clef that bar 3 starts with
// arrives at the start of bar 4.
TEST(ScoreClipboardCopy, EmptyBarsGoAtTheEndsAndTheClefComesAlong)
{
    ClipboardScore source(2, 8);
    source.Fill("0|1||2 3||4||5 / 0|||1||5||");
    CClefChunk* pClef = CClefChunk::Insert(&source.direct, source.Measure(1, 2), 0, 4000);
    ASSERT_NE(pClef, nullptr);
    pClef->ChangeType(&source.direct, CClefChunk::kindBass);
    source.SelectBars(2, 6);
    CScoreClipboard clipboard;

    ASSERT_EQ(CopySelection(clipboard, source.score), 1);

    ASSERT_FALSE(clipboard.IsEmpty());
    const CSystemManager& copied = *clipboard.GetPart()->GetSystemManager();
    EXPECT_EQ(ClipboardScore::Content(copied), "2 3||4 / 1||5");
    const CClefChunk* pCarried = copied.GetStaff(1)->GetMeasure(0)->GetStartClef();
    ASSERT_NE(pCarried, nullptr);
    EXPECT_EQ(pCarried->GetKind(), CClefChunk::kindBass);
    EXPECT_EQ(pCarried->GetMeasure(), copied.GetStaff(1)->GetMeasure(0));
}

// A staff with nothing in the copied bars is left out; a tie whose second
// note lies outside goes, its first note stays.
TEST(ScoreClipboardCopy, StavesWithoutContentAndHalfTiesAreLeftOut)
{
    ClipboardScore source(3, 4);
    source.Fill("1|2|3|4 / ||| / 0|5 6||");
    CNoteChunk* pFirst = source.Note(2, 2, 7 * STEP);
    CNoteChunk* pSecond = source.Note(2, 3, 0);
    ASSERT_NE(pFirst->TieTo(&source.direct, pSecond, FALSE, TRUE), nullptr);
    ASSERT_EQ(CountSpanners(source.manager), 1);
    source.SelectBars(0, 2);
    CScoreClipboard clipboard;

    ASSERT_EQ(CopySelection(clipboard, source.score), 1);

    const CSystemManager& copied = *clipboard.GetPart()->GetSystemManager();
    EXPECT_EQ(ClipboardScore::Content(copied), "1|2|3 / 0|5 6|7");
    EXPECT_EQ(CountSpanners(copied), 0);
}

// Over two parts nothing is copied and the clipboard keeps what it held; a
// copy replaces the last one, every id above those handed out before.
TEST(ScoreClipboardCopy, ACopyReplacesTheLastOneOnlyFromOnePart)
{
    ClipboardScore source(1, 3);
    source.Fill("1|2|3");
    CSystemManager& second = source.AddPart(1, 3);
    CScoreClipboard clipboard;
    source.SelectBars(0, 0);
    ASSERT_EQ(CopySelection(clipboard, source.score), 1);
    const std::set<int> firstIds = ClipboardIds(clipboard);
    ASSERT_FALSE(firstIds.empty());

    source.Measure(0, 0)->DeselectMeasure();
    source.SelectBars(1, 2);
    second.GetStaff(0)->GetMeasure(0)->SelectMeasure();
    EXPECT_EQ(CopySelection(clipboard, source.score), 2);
    EXPECT_EQ(ClipboardScore::Content(*clipboard.GetPart()->GetSystemManager()), "1");
    EXPECT_EQ(ClipboardIds(clipboard), firstIds);

    second.GetStaff(0)->GetMeasure(0)->DeselectMeasure();
    ASSERT_EQ(CopySelection(clipboard, source.score), 1);
    EXPECT_EQ(ClipboardScore::Content(*clipboard.GetPart()->GetSystemManager()), "2|3");
    const std::set<int> secondIds = ClipboardIds(clipboard);
    ASSERT_FALSE(secondIds.empty());
    EXPECT_GT(*secondIds.begin(), *firstIds.rbegin());
}

// A selection without content in any bar leaves an empty clipboard.
TEST(ScoreClipboardCopy, NothingLeftAfterTrimmingEmptiesTheClipboard)
{
    ClipboardScore source(1, 3);
    source.Fill("1||");
    CScoreClipboard clipboard;
    source.SelectBars(0, 0);
    ASSERT_EQ(CopySelection(clipboard, source.score), 1);
    ASSERT_FALSE(clipboard.IsEmpty());

    source.Measure(0, 0)->DeselectMeasure();
    source.SelectBars(1, 2);
    ASSERT_EQ(CopySelection(clipboard, source.score), 1);
    EXPECT_TRUE(clipboard.IsEmpty());
}

// A staff copy keeps exactly the staff asked for, with its empty bars when
// they are not trimmed.
TEST(ScoreClipboardCopy, AStaffCopyKeepsOnlyThatStaff)
{
    ClipboardScore source(4, 3);
    source.Fill("1|| / |2| / 3|| / ||4");
    source.score.GetPart(0)->SetCopyMark(TRUE);
    CScoreClipboard clipboard;

    clipboard.CopyStaff(source.score.GetPart(0), FALSE, 1);

    ASSERT_FALSE(clipboard.IsEmpty());
    EXPECT_EQ(ClipboardScore::Content(*clipboard.GetPart()->GetSystemManager()), "|2|");
}

// How a paste is asked for, and what the target holds after it.
struct PasteCase {
    const char* pszName;
    int nSourceStaves, nSourceBars;
    const char* pszSource;
    int nFirstCopied, nLastCopied;
    BOOL bTrim;
    int nTargetStaves, nTargetBars;
    const char* pszTarget;
    BOOL bAtBarline;
    // A barline paste: the bar index; at a position: staff, bar, position.
    int nStaff, nBar, nPosition;
    BOOL bReplace, bInsert;
    const char* pszExpected;
};

// Every paste is one step, and its undo gives back the target's file
// bytes.
TEST(ScoreClipboardPaste, ContentLandsWhereTheClickAsks)
{
    const PasteCase cases[] = {
        {"the earliest symbol lands at the click", 1, 3, "2 5|1|", 0, 1, TRUE, 1, 4, "|||", FALSE, 0, 1, 3 * STEP,
         FALSE, FALSE, "|3 6|2|"},
        {"an empty first column starts a bar earlier", 1, 2, "|2 4", 0, 1, FALSE, 1, 4, "|||", FALSE, 0, 2,
         5 * STEP, FALSE, FALSE, "||5 7|"},
        {"clicked in the first bar such a clipboard pastes nothing", 1, 2, "|2 4", 0, 1, FALSE, 1, 4, "|||", FALSE,
         0, 0, 5 * STEP, FALSE, FALSE, "|||"},
        {"replace clears the moved span", 1, 1, "2 4 6", 0, 0, TRUE, 1, 3,
         "0 1 2 3 4 5 6 7|0 1 2 3 4 5 6 7|0 2 4 6", FALSE, 0, 0, 5 * STEP, TRUE, FALSE,
         "0 1 2 3 4 5 7|1 2 3 4 5 6 7|0 2 4 6"},
        {"replace after empty leading bars clears where the row lands", 2, 2, "2| / |1 3", 0, 1, TRUE, 2, 3,
         "0 1 2 3 4 5 6 7|0 1 2 3 4 5 6 7|0 1 2 / 0 1 2 3 4 5 6 7|0 1 2 3 4 5 6 7|0 1 2", FALSE, 0, 0, 2 * STEP,
         TRUE, FALSE,
         "0 1 2 3 4 5 6 7|0 1 2 3 4 5 6 7|0 1 2 / 0 1 2 3 4 5 6 7|0 1 3 4 5 6 7|0 1 2"},
        {"three staves at the last staff paste the first", 3, 1, "1 / 2 / 3", 0, 0, TRUE, 2, 2, "| / |", FALSE, 1,
         0, STEP, FALSE, FALSE, "| / 1|"},
        {"two bars inserted at index 5", 1, 2, "1|2", 0, 1, TRUE, 1, 8, "0|1|2|3|4|5|6|7", TRUE, 0, 5, 0, FALSE,
         TRUE, "0|1|2|3|4|1|2|5|6|7"},
        {"merged past the end new bars are appended", 1, 2, "3|4", 0, 1, TRUE, 1, 3, "0|1|2", TRUE, 0, 2, 0, FALSE,
         FALSE, "0|1|2 3|4"},
        {"replace at a barline empties the receiving bars", 1, 1, "3", 0, 0, TRUE, 1, 2, "0 1|5", TRUE, 0, 1, 0,
         TRUE, FALSE, "0 1|3"},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        ClipboardScore source(c.nSourceStaves, c.nSourceBars);
        source.Fill(c.pszSource);
        source.SelectBars(c.nFirstCopied, c.nLastCopied);
        ASSERT_EQ(CScoreClipboard::CountCopyMarkedParts(&source.score), 1);
        CScoreClipboard clipboard;
        clipboard.SetShowPasteOptions(FALSE);
        clipboard.Copy(source.score.GetPart(0), c.bTrim, TRUE);
        ASSERT_FALSE(clipboard.IsEmpty());

        ClipboardScore target(c.nTargetStaves, c.nTargetBars);
        target.Fill(c.pszTarget);
        const std::string strBefore = target.Serialised();
        clipboard.GetPasteOptions().bInsert = c.bInsert;
        if (c.bAtBarline)
            clipboard.PasteAtBarline(&target.manager, c.nBar, &target.operations, c.bReplace);
        else
            clipboard.PasteAtPosition(target.Measure(c.nStaff, c.nBar), c.nPosition, &target.operations,
                                      c.bReplace);
        EXPECT_EQ(target.Content(), c.pszExpected);
        EXPECT_EQ(target.operations.GetNesting(), 0);

        if (!target.history.CanUndo()) {
            EXPECT_EQ(target.Serialised(), strBefore);
            continue;
        }
        ASSERT_EQ(target.history.Undo(), 1);
        EXPECT_FALSE(target.history.CanUndo());
        EXPECT_EQ(target.Serialised(), strBefore);
    }
}

// A clipboard staff of a voice the target part lacks gets a staff of its
// own. A pasted text keeps its style, which closes up behind the target's
// styles; a clipboard style no pasted object uses does not stay.
TEST(ScoreClipboardPaste, AMissingVoiceAddsAStaffAndOnlyUsedStylesStay)
{
    ClipboardScore source(2, 1);
    source.Fill("1 / 2");
    source.manager.GetStaff(1)->SetTemplate(nullptr, 5);
    CETextStyleMgr& styles = source.score.GetTextStyles();
    const int nUnused = styles.GetSize();
    for (const int nHeight : {77, 88}) {
        tagETextStyle style = styles.GetStyle(0);
        style.logFont.lfHeight = nHeight;
        styles.Add(style);
    }
    auto pText = std::make_unique<CTextChunk>(4000);
    pText->SetPosition(3 * STEP);
    pText->SetText(nullptr, CChunkTextList(U"dolce", nUnused + 1));
    pText.release()->SetMeasure(source.Measure(0, 0));
    source.score.GetPart(0)->SetCopyMark(TRUE);
    CScoreClipboard clipboard;
    clipboard.SetShowPasteOptions(FALSE);
    clipboard.Copy(source.score.GetPart(0), TRUE, TRUE);
    ASSERT_FALSE(clipboard.IsEmpty());

    ClipboardScore target(1, 2);
    const int nStyles = target.score.GetTextStyles().GetSize();
    const std::string strBefore = target.Serialised();
    clipboard.PasteAtBarline(&target.manager, 0, &target.operations, FALSE);

    ASSERT_EQ(target.manager.GetStaffCount(), 2);
    EXPECT_EQ(target.manager.GetStaff(1)->GetTemplateIndex(), 5);
    EXPECT_EQ(target.Content(), "1| / 2|");
    ASSERT_EQ(target.score.GetTextStyles().GetSize(), nStyles + 1);
    EXPECT_EQ(target.score.GetTextStyles().GetStyle(nStyles).logFont.lfHeight, 88);
    const CTextChunk* pPasted = nullptr;
    for (const auto& pChunk : target.Measure(0, 0)->GetChunks())
        pPasted = pPasted != nullptr ? pPasted : TagCast<CTextChunk>(pChunk.get());
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(pPasted->GetText().GetKind(), nStyles);
    ASSERT_EQ(target.history.Undo(), 1);
    EXPECT_EQ(target.Serialised(), strBefore);
}

// The score-structure builder's use: one staff copied, its two-bar rest
// made two bars of a whole rest each, pasted into a staff from a bar on
// inside the caller's step.
TEST(ScoreClipboardPaste, AStaffPastesFromTheGivenBarOn)
{
    ClipboardScore source(2, 3);
    source.Fill("1|| / 3|4|");
    source.manager.GetSystem(2)->SetMultiRestRecorded(nullptr, 2);
    source.score.GetPart(0)->SetCopyMark(TRUE);
    CScoreClipboard clipboard;
    clipboard.CopyStaff(source.score.GetPart(0), FALSE, 1);
    clipboard.ExpandMultiRests();
    ASSERT_FALSE(clipboard.IsEmpty());
    EXPECT_EQ(ClipboardScore::Content(*clipboard.GetPart()->GetSystemManager()), "3|4|4|4");

    ClipboardScore target(1, 6);
    const std::string strBefore = target.Serialised();
    CPasteOptions options;
    target.operations.BeginOperation(IDS_PASTE);
    clipboard.PasteStaff(target.manager.GetStaff(0), &target.operations, options, 1);
    target.operations.EndOperation();
    EXPECT_EQ(target.Content(), "|3|4|4|4|");
    ASSERT_EQ(target.history.Undo(), 1);
    EXPECT_EQ(target.Serialised(), strBefore);
}

// The options dialog comes before a barline paste while the flag is on:
// Cancel opens no step; a replace click sets replace before it shows; an
// empty clipboard does nothing at all.
TEST(ScoreClipboardPaste, TheOptionsDialogComesFirstAndCancelPastesNothing)
{
    ClipboardScore source(1, 1);
    source.Fill("1");
    source.score.GetPart(0)->SetCopyMark(TRUE);
    CScoreClipboard clipboard;
    clipboard.Copy(source.score.GetPart(0), TRUE, TRUE);
    ClipboardScore target(1, 2);
    std::vector<int> shownReplace;
    int nAnswer = IDCANCEL;
    SetPasteOptionsDialogRunner([&](CScoreClipboard& shown) {
        shownReplace.push_back(shown.GetPasteOptions().bReplace);
        return nAnswer;
    });

    clipboard.PasteAtBarline(&target.manager, 0, &target.operations, TRUE);
    EXPECT_FALSE(target.history.CanUndo());
    EXPECT_EQ(target.Content(), "|");
    nAnswer = IDOK;
    clipboard.PasteAtBarline(&target.manager, 1, &target.operations, FALSE);
    EXPECT_EQ(target.Content(), "|1");
    clipboard.SetShowPasteOptions(FALSE);
    clipboard.PasteAtBarline(&target.manager, 0, &target.operations, FALSE);
    EXPECT_EQ(target.Content(), "1|1");
    EXPECT_EQ(shownReplace, (std::vector<int>{1, 1}));

    CScoreClipboard empty;
    empty.PasteAtBarline(&target.manager, 0, &target.operations, FALSE);
    empty.PasteAtPosition(target.Measure(0, 0), 0, &target.operations, FALSE);
    EXPECT_EQ(shownReplace.size(), 2U);
    EXPECT_EQ(target.Content(), "1|1");
    SetPasteOptionsDialogRunner(nullptr);
}

} // namespace
} // namespace tv
