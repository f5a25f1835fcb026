/*
 * Builds a score context over a test document and drives it through computed click records, with
 * scripted runners answering the dialogs. A test makes or picks a chunk, has the row find its
 * display item, acts through the context, and compares the bytes written after one undo with those
 * taken before. Tool flags, mode flags, hooks and the settings pointer are shared global state, so
 * scope objects take them over on construction and put them back or clear them on destruction.
 * After a change the layout is invalidated, and the row helper syncs it again before positions are
 * read.
 */
#pragma once
// The fixtures of the click-editing tests on the two-staff score: the
// palette kept and restored, Delete-by-group tools, clicks on a chunk's
// item or a bar, undo checked against the written score, and the settings
// the property dialogs remember.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Score/AccelerandoChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/MidiChunk.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/SlurChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/StaffPositionWord.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"
#include "../ScoreFileBytes.h"
#include "EditingTestDocument.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tv::viewtest {

using scoretest::WrittenScore;

using EraseDocument = EditingTestDocument;
using EraseView = EditingTestView;

// The palette as the test found it, and no message box hook.
class EraseToolScope {
public:
    EraseToolScope() : m_table(ToolFlagTable()), m_dwModes(GetToolPaletteState().GetModeFlags()) {}
    // The saved modes go back through a mask with all bits set, so modes a test switched on are
    // dropped as well. Hooks and runners are not saved: an empty function replaces them, so one
    // installed before this scope does not outlive it.
    ~EraseToolScope()
    {
        ToolFlagTable() = m_table;
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
        SetMessageBoxHook({});
        SetValueDialogRunner({});
        SetKeySignatureDialogRunner({});
        SetTupletDialogRunner({});
        SetMultiRestCountDialogRunner({});
        SetStemPropertiesDialogRunner({});
        SetArpeggioDialogRunner({});
        SetTrillDialogRunner({});
        SetBarlineDialogRunner({});
        SetPaletteSelectorRunner({});
        SetCheckedQuestionRunner({});
    }
    // A copy would restore the same saved state a second time, at the end of its own life, and
    // undo whatever was set in between.
    EraseToolScope(const EraseToolScope&) = delete;
    EraseToolScope& operator=(const EraseToolScope&) = delete;

private:
    // The length has to agree with the global table, because the array is copied whole in both
    // directions.
    std::array<BYTE, 179> m_table;
    DWORD m_dwModes;
};

// Delete-by-group mode with only these tools selected (none: no tool).
inline void UseEraseTools(std::initializer_list<int> tools)
{
    CToolPaletteState& state = GetToolPaletteState();
    // Clearing comes first, so a tool left selected by earlier code cannot join the listed ones.
    state.ClearToolSelection(TRUE);
    for (const int nTool : tools)
        state.SelectTool(nTool);
    // The full mask replaces all mode bits, leaving delete mode as the one set here.
    state.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_DELETE);
}

// The pointers are borrowed from the measure's own chunk list, in that list's order, and are good
// only while the measure keeps those chunks.
inline std::vector<CVerticalEventChunk*> EraseColumnsOf(const CMeasure& measure)
{
    std::vector<CVerticalEventChunk*> columns;
    for (const auto& pChunk : measure.GetChunks()) {
        if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get()))
            columns.push_back(pColumn);
    }
    return columns;
}

class EraseByClickTest : public testing::Test {
protected:
    EraseByClickTest()
    {
        context.SetZoom(4.0);
        context.SyncWithScore();
    }

    // Each bar is a system of its own here, so the bar number picks the system and the staff
    // number the measure in it. Both count from 0 and must exist in the first part.
    CMeasure* Measure(int nStaff, int nBar) const
    {
        return document.score.GetPart(0)->GetSystemManager()->GetSystem(nBar)->GetMeasure(nStaff);
    }
    CLayoutStaffRow& Row(int nStaff)
    {
        // Syncing has to come before the page is read, or the row could belong to a layout from
        // before the last change. Only the first line of the current page is looked at, so a bar
        // used in a test must lie on it.
        context.EnsureSynced();
        return *context.GetCurrentPage()->GetFirstLine()->GetRows()[static_cast<size_t>(nStaff)];
    }
    // The pointer over the middle of the chunk's item at the step, then the
    // erase click there.
    void EraseOn(int nStaff, const CChunk& chunk, int nStep)
    {
        CLayoutStaffRow& row = Row(nStaff);
        // Items are built on demand, and the search below can find the chunk's item only once they
        // exist. A failed assertion here leaves this helper, not the test that called it.
        row.EnsureItemsBuilt();
        const CDisplayItem* pItem = chunk.FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr);
        CPaintContext& paint = context.GetPaintContext();
        // Steps are turned into heights relative to the current staff, so the row must be set
        // before the point is computed.
        paint.SetCurrentStaff(&row);
        const tagClickRecord record = context.MakeClickRecord(
            CPoint(paint.ToDevice(row.GetLeft() + (pItem->GetLeft() + pItem->GetRight()) / 2), paint.StepToY(nStep)),
            0);
        // The hit test makes the item under the pointer current before the erase, as a real
        // pointer would by moving there first.
        context.HitTestAndSetCurrent(record, FALSE, 0);
        context.EraseAtPoint(record.ptLogical);
    }
    // The item of the chunk in the staff's row becomes the current object.
    void PickObject(int nStaff, const CChunk& chunk)
    {
        CLayoutStaffRow& row = Row(nStaff);
        row.EnsureItemsBuilt();
        CDisplayItem* pItem = chunk.FindDisplayItem(&row);
        ASSERT_NE(pItem, nullptr);
        context.SetCurrentObject(pItem);
    }
    // A click record on the staff's row at the bar's middle and the step.
    tagClickRecord BarRecord(int nStaff, int nBar, int nStep)
    {
        CLayoutStaffRow& row = Row(nStaff);
        const CMeasure& measure = *Measure(nStaff, nBar);
        CPaintContext& paint = context.GetPaintContext();
        paint.SetCurrentStaff(&row);
        // Adds up nested offsets: with a row at 100, a bar at 400 in it, a layout left of 20 and a
        // width of 300, x is 100 + 400 + 20 + 150 = 670.
        const int x = row.GetLeft() + row.GetMeasureX(&measure) + measure.GetLayoutLeft() + measure.GetLayoutWidth() / 2;
        return context.MakeClickRecord(CPoint(paint.ToDevice(x), paint.StepToY(nStep)), 0);
    }
    std::string LastStepName() const
    {
        const CMultiOperation* pStep = document.history.GetCurrentOperation();
        return pStep != nullptr ? std::string(pStep->GetName().GetString()) : std::string();
    }
    // Takes back exactly one step, so it also proves that the edit did not spread over several.
    // The layout is invalidated afterwards because items built for the undone state no longer fit
    // the score.
    void ExpectUndoRestores(const ZuzBytes& before)
    {
        ASSERT_GT(document.history.GetUndoCount(), 0u);
        document.history.Undo();
        EXPECT_TRUE(WrittenScore(document.score) == before) << "undo gives the score back";
        document.score.InvalidateLayout(nullptr);
    }
    // Looks at voice slot 0 alone, so a stem in another voice is passed over; null means that the
    // bar has none there.
    CStemChunk* FirstStem(int nStaff, int nBar) const
    {
        for (CVerticalEventChunk* pColumn : EraseColumnsOf(*Measure(nStaff, nBar))) {
            if (auto* pStem = TagCast<CStemChunk>(pColumn->GetVoiceChunk(0)))
                return pStem;
        }
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse: the context goes before the view
    // and document it points to, and the palette is restored last.
    EraseToolScope tools;
    EraseDocument document;
    EraseView view;
    CScoreContext context{&document.score, &document.manager, &view};
};

// The application's settings while a test runs: the remembered values the
// dialogs read and write, and the palette selector switch.
class PropertySettingsScope {
public:
    PropertySettingsScope() : m_pPrevious(GetSettings())
    {
        // Both sets must exist before items can be added to them.
        m_owner.CreateVisibleSet(false);
        m_owner.CreateInternalSet(false);
        // Starting values that tests compare with: 1057 at 120 is the tempo the Allegro test
        // expects to be offered. Crescendos use 1028 and 1029, rising from 70 to 130, and
        // decrescendos 1024 and 1023, falling from 130 to 70.
        for (const auto& [nId, nValue] : {std::pair{1051u, 100}, std::pair{1052u, 50}, std::pair{1057u, 120},
                                          std::pair{1036u, 60}, std::pair{1027u, 25},
                                          std::pair{1064u, 30}, std::pair{1065u, 15}, std::pair{1066u, 50},
                                          std::pair{1068u, 50}, std::pair{1062u, 32}, std::pair{1028u, 70},
                                          std::pair{1029u, 130}, std::pair{1024u, 130}, std::pair{1023u, 70}}) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(nValue, false);
            m_owner.GetInternalSet()->AddItem(std::move(pItem));
        }
        auto pSelector = std::make_unique<CPropertyItem_bool>(8377u);
        pSelector->Init(false, false);
        m_owner.GetVisibleSet()->AddItem(std::move(pSelector));
        // Published last, when all items are in place.
        SetSettings(&m_owner);
    }
    // Runs before the members are destroyed, so the global pointer never refers to a dead owner.
    ~PropertySettingsScope() { SetSettings(m_pPrevious); }
    PropertySettingsScope(const PropertySettingsScope&) = delete;
    PropertySettingsScope& operator=(const PropertySettingsScope&) = delete;
    IPropertiesOwner& Owner() { return m_owner; }

private:
    IPropertiesOwner* m_pPrevious;
    IPropertiesOwner m_owner;
};

class ObjectPropertiesTest : public EraseByClickTest {
protected:
    // The order matters: UseEraseTools clears the tools but also turns delete mode on, and the
    // second call then replaces that with properties mode.
    ObjectPropertiesTest() { UseEraseTools({}); GetToolPaletteState().SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_PROPERTIES); }
    // A new symbol made in a step of its own, before the snapshot.
    template <typename Make>
    auto Made(Make make)
    {
        // Tests undo a later step, so the name given to this one does not matter. Refreshing the
        // spanners, invalidating and syncing afterwards give the new symbol its views and a
        // current layout, which PickObject needs.
        document.manager.BeginOperation(IDS_DELETE_SYMBOL);
        auto* pMade = make();
        document.manager.EndOperation();
        Measure(0, 0)->GetStaff()->RefreshSpanners();
        document.score.InvalidateLayout(nullptr);
        context.EnsureSynced();
        return pMade;
    }

    // A spanner's data is not itself what lies on a row; its views are. Gives null when there are
    // no views or when the first one is not a chunk.
    static const CChunk* FirstView(CLongChunkData& spanner)
    {
        CScoreObjectList views;
        spanner.CollectViews(views);
        return views.empty() ? nullptr : dynamic_cast<const CChunk*>(views.front());
    }

    // Built after the base class members and before this class's constructor body, and destroyed
    // before the document, so the previous settings are back by the time the score goes.
    PropertySettingsScope settings;
};

} // namespace tv::viewtest
