/*
 * Holds a private copy of a score part and pastes it into other scores. A copy is made by writing
 * the source part out and reading it back into a hidden document with its own score and id
 * counter, after which unwanted bars, staves and leftovers are removed and the remaining objects
 * renumbered. A paste merges the copy's text styles into the target score, copies the music, then
 * takes out the merged styles that went unused; a barline paste does the same with instrument
 * voices. The part pointer and the document go together, so the pastes check for an empty
 * clipboard before touching either.
 */
#include "Score/Pagging/ScoreClipboard.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ZuzObjectReader.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/ScoreSettingsOperations.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tv {

namespace {

// Not owned. Set it back to null before the installed clipboard is destroyed, since the destructor
// leaves this pointer alone.
CScoreClipboard* s_pInstalledScoreClipboard = nullptr;

PasteOptionsDialogRunner& PasteOptionsRunner()
{
    // A function-local static is built on first use, so a runner can be installed even while other
    // static objects are still being set up.
    static PasteOptionsDialogRunner runner;
    return runner;
}

// Collects into a separate vector in list order, so callers can change the object list or
// dismantle what they visit without disturbing their loop.
template <class T>
std::vector<T*> ListedOfType(const CLoadedObjects& objects)
{
    std::vector<T*> found;
    for (CScoreObject* pObject : objects.GetObjects()) {
        if (T* pTyped = TagCast<T>(pObject))
            found.push_back(pTyped);
    }
    return found;
}

// The smallest position of a content chunk in the bar column that starts
// at the measure (it and the displayed measures below it); -1 when the
// column holds none.
int EarliestContentInColumn(const CMeasure* pTop)
{
    int nEarliest = -1;
    for (const CMeasure* pMeasure = pTop; pMeasure != nullptr; pMeasure = pMeasure->GetMeasureBelow(TRUE)) {
        for (const auto& pChunk : pMeasure->GetChunks()) {
            if (CMeasure::IsContentChunk(*pChunk) && (nEarliest < 0 || pChunk->GetPosition() < nEarliest))
                nEarliest = pChunk->GetPosition();
        }
    }
    return nEarliest;
}

// With no settings installed the answer is yes, and true is also the fallback handed to the
// lookup, so the options are shown unless a setting says otherwise.
BOOL IsShowPasteOptionsSetting()
{
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings == nullptr || pSettings->GetVisibleBoolOr(CScoreClipboard::PROPERTY_SHOW_PASTE_OPTIONS, true);
}

} // namespace

// The clipboard's own document: never shown, not registered with a
// template; its counter numbers the copies.
class CScoreClipboard::CClipboardDocument : public CScoreDocument {
public:
    CClipboardDocument()
    {
        // Both property sets exist before the score is given its document, so the score can ask
        // for them from then on.
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        m_score.SetDocument(this);
    }
    // Runs before the members are destroyed: the score lets go of the document first, so its
    // teardown cannot call back into a half-destroyed object.
    ~CClipboardDocument() override { m_score.SetDocument(nullptr); }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    CScore& GetScore() { return m_score; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
    // Declared last and therefore destroyed first, while the properties and the counter still
    // exist.
    CScore m_score;
};

CScoreClipboard* GetScoreClipboard()
{
    return s_pInstalledScoreClipboard;
}

void SetScoreClipboard(CScoreClipboard* pClipboard)
{
    s_pInstalledScoreClipboard = pClipboard;
}

void SetPasteOptionsDialogRunner(PasteOptionsDialogRunner runner)
{
    PasteOptionsRunner() = std::move(runner);
}

int RunPasteOptionsDialog(CScoreClipboard& clipboard)
{
    const PasteOptionsDialogRunner& runner = PasteOptionsRunner();
    // Without a runner the answer is Cancel, which PasteAtBarline takes as giving up the paste.
    return runner ? runner(clipboard) : IDCANCEL;
}

CScoreClipboard::CScoreClipboard() = default;

CScoreClipboard::~CScoreClipboard()
{
    Clear();
}

// Call this after each step that may remove objects and before the list is walked again; otherwise
// the list would still name objects that have left the part.
void CScoreClipboard::KeepLiveObjects(CLoadedObjects& objects) const
{
    // A removal lists what it takes away, not always the children that go
    // with it: what the part still holds is what stays.
    CScoreObjectList live;
    m_pPart->CollectInto(live);
    const std::set<const CScoreObject*> kept(live.begin(), live.end());
    // The test compares addresses only and never looks inside the object.
    objects.KeepOnly([&kept](const CScoreObject* pObject) { return kept.count(pObject) != 0; });
}

// Null before the first load and after Clear. While m_pPart is set the document exists too, which
// is why MergeTextStyles can dereference the result once its callers have checked IsEmpty.
CScore* CScoreClipboard::GetPrivateScore() const
{
    return m_pDocument != nullptr ? &m_pDocument->GetScore() : nullptr;
}

// Replaces the clipboard's part with a copy of pSource and leaves the copied objects in the list
// for the caller's clean-up. Each failing return comes before the old part is removed, so a failed
// load leaves the earlier contents in place. On success the copies still carry the source's ids;
// the callers renumber them last.
BOOL CScoreClipboard::LoadFromPart(CPart* pSource, CLoadedObjects& objects)
{
    if (pSource == nullptr)
        return FALSE;
    CZuzWriter writer{CString()};
    pSource->Write(writer, TRUE);
    if (writer.IsFailed())
        return FALSE;
    CZuzReader reader(writer, nullptr);
    if (!ReadZuzObjects(objects, reader))
        return FALSE;
    objects.SortByTypeOrder();
    // The document is reused from copy to copy, so its id counter runs on until Clear drops it.
    if (m_pDocument == nullptr)
        m_pDocument = std::make_unique<CClipboardDocument>();
    CScore& score = m_pDocument->GetScore();
    CPart* pCopy = nullptr;
    // Should the list hold more than one part, the last one is kept.
    for (CPart* pPart : ListedOfType<CPart>(objects))
        pCopy = pPart;
    std::unique_ptr<CPart> pTaken = objects.Take(pCopy);
    if (pTaken == nullptr)
        return FALSE;
    // The score's part list holds only the clipboard's part.
    while (score.GetPartCount() > 0)
        score.RemovePartAt(0);
    // The part it pointed to has just been removed from the score, so it is reset before the new
    // part goes in.
    m_pPart = nullptr;
    pTaken->AttachToScore(&score);
    score.AddPart(std::move(pTaken));
    m_pPart = pCopy;
    // Staves refer to their voice by index, so the tables behind such indexes come along; the
    // pastes later merge from these copied tables into the target score.
    if (const CScore* pSourceScore = pSource->GetScore())
        score.CopyInstrumentsAndStyles(*pSourceScore);
    LinkLoadedObjects(objects);
    SettleLoadedBarlines(objects);
    m_pPart->GetSystemManager()->RenumberBars();
    for (CScoreObject* pObject : objects.GetObjects())
        pObject->PostLoad();
    // Clefs are resolved within each measure before the chaining below passes them on to the next
    // one.
    for (CMeasure* pMeasure : ListedOfType<CMeasure>(objects))
        pMeasure->ResolveClefs();
    // Every staff hands its clefs and keys on from measure to measure.
    m_pPart->GetSystemManager()->ChainClefsAndKeys();
    return TRUE;
}

void CScoreClipboard::TrimEmptyBars(CLoadedObjects& objects)
{
    CScoreObjectList removed;
    for (CSystem* pSystem : ListedOfType<CSystem>(objects)) {
        // Must precede the removal: a clef change standing in a bar that goes would otherwise be
        // lost to the bars after it.
        pSystem->CarryClefChangesOnward(&m_pDocument->GetObjectIdCounter());
        // This may take the system away, so nothing after it in the loop may use pSystem.
        CSystem::DestroyIfRemovable(pSystem, &removed, TRUE);
    }
    KeepLiveObjects(objects);
}

// Asks each remaining object to remove itself if it is empty. The addresses already removed are
// remembered, so an object that went along with an earlier one is skipped without being
// dereferenced.
void CScoreClipboard::DropIncompleteObjects(CLoadedObjects& objects)
{
    // Newest record first: children are read after their owner, so an
    // owner that goes has let its children go before.
    CScoreObjectList removed;
    std::set<const CScoreObject*> gone;
    // A copy of the order, so the walk does not depend on changes to the list.
    const CScoreObjectOrder listed = objects.GetObjects();
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        if (gone.count(*it) != 0)
            continue;
        // The removal list grows over the whole walk; remembering its size lets the loop below add
        // only the entries this call appended. If it grew from 5 to 8, entries 5, 6 and 7 are
        // added.
        const size_t nBefore = removed.size();
        (*it)->RemoveIfEmpty(nullptr, &removed);
        for (auto itGone = std::next(removed.begin(), static_cast<std::ptrdiff_t>(nBefore)); itGone != removed.end();
             ++itGone)
            gone.insert(*itGone);
    }
    KeepLiveObjects(objects);
}

void CScoreClipboard::RenumberCopy(CLoadedObjects& objects)
{
    RenumberObjects(m_pDocument->GetObjectIdCounter(), objects.GetObjects());
}

// Loads the part, repairs spanner markers at the staff ends, then trims in the order bars, staves,
// incomplete objects. Renumbering comes last, so ids are given only to what stays.
void CScoreClipboard::Copy(CPart* pPart, BOOL bTrimEmptyBars, BOOL bDropEmptyStaves)
{
    CLoadedObjects objects;
    if (!LoadFromPart(pPart, objects))
        return;
    CSystemManager* pManager = m_pPart->GetSystemManager();
    {
        // Applied at once, never kept.
        COperationManager direct(nullptr, nullptr, &m_pDocument->GetObjectIdCounter());
        CScoreObjectList removed;
        direct.BeginOperation(0);
        for (CStaff* pStaff : ListedOfType<CStaff>(objects))
            pStaff->FixSpannerMarkersAtEnds(&direct, &removed);
        direct.EndOperation();
        KeepLiveObjects(objects);
    }
    if (bTrimEmptyBars)
        TrimEmptyBars(objects);
    if (bDropEmptyStaves) {
        CScoreObjectList removed;
        for (CStaff* pStaff : ListedOfType<CStaff>(objects))
            pStaff->DismantleIfEmpty(&removed);
        KeepLiveObjects(objects);
    }
    DropIncompleteObjects(objects);
    // Nothing usable is left, so the clipboard is emptied and later pastes return at their IsEmpty
    // check. Clear also destroys pManager's part, hence the immediate return.
    if (pManager->GetStaffCount() == 0 || pManager->GetSystemCount() == 0) {
        Clear();
        return;
    }
    RenumberCopy(objects);
}

void CScoreClipboard::CopyStaff(CPart* pPart, BOOL bTrimEmptyBars, int nStaff)
{
    const CSystemManager* pSourceManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    const CStaff* pWanted = pSourceManager != nullptr ? pSourceManager->GetStaff(nStaff) : nullptr;
    // Until the copy is renumbered its objects keep the source's ids.
    const int nWantedId = pWanted != nullptr ? pWanted->GetObjectId() : 0;
    CLoadedObjects objects;
    if (!LoadFromPart(pPart, objects))
        return;
    if (bTrimEmptyBars)
        TrimEmptyBars(objects);
    CScoreObjectList removed;
    for (CStaff* pStaff : ListedOfType<CStaff>(objects)) {
        if (pWanted == nullptr || pStaff->GetObjectId() != nWantedId)
            pStaff->Dismantle(&removed);
    }
    KeepLiveObjects(objects);
    DropIncompleteObjects(objects);
    RenumberCopy(objects);
}

int CScoreClipboard::CountCopyMarkedParts(CScore* pScore)
{
    return pScore != nullptr ? pScore->CountPartsMarkedFromSelection() : 0;
}

void CScoreClipboard::Clear()
{
    m_pPart = nullptr;
    // The document deletes the score, and the score its part.
    m_pDocument.reset();
}

BOOL CScoreClipboard::IsEmpty() const
{
    return m_pPart == nullptr;
}

void CScoreClipboard::SetShowPasteOptions(BOOL bShow)
{
    m_bShowPasteOptions = bShow;
}

// Changes the clipboard's own copy, not a target score. The local manager applies the edit
// directly and goes away with this call, so it leaves nothing to undo.
void CScoreClipboard::ExpandMultiRests()
{
    if (IsEmpty())
        return;
    COperationManager direct(nullptr, nullptr, &m_pDocument->GetObjectIdCounter());
    direct.BeginOperation(0);
    m_pPart->GetSystemManager()->ExpandMultiRests(&direct);
    direct.EndOperation();
}

void CScoreClipboard::PasteAtBarline(CSystemManager* pManager, int nMeasure, COperationManager* pOperations,
                                     BOOL bReplace)
{
    if (IsEmpty() || pManager == nullptr || pOperations == nullptr)
        return;
    m_associations.Clear();
    m_options.bWithHidden = 0;
    m_options.bAtBarline = 1;
    // Only a replacing call sets these two; otherwise the choices already held in m_options stand.
    if (bReplace) {
        m_options.bInsert = 0;
        m_options.bReplace = 1;
    }
    // The dialog appears only when both this clipboard's flag and the setting allow it; if either
    // is off, the paste goes ahead with the options as they are. Any answer but IDOK leaves before
    // an operation is begun, so the target is untouched.
    if (m_bShowPasteOptions && IsShowPasteOptionsSetting() && RunPasteOptionsDialog(*this) != IDOK)
        return;
    DoPasteAtBarline(pManager, nMeasure, pOperations);
}

// Merges the copy's styles into the target and reports its style count before and after, so the
// range from nBefore up to nAfter is what the merge added. The options are left pointing at the
// caller's local map and list, which the caller must detach before those go out of scope.
void CScoreClipboard::MergeTextStyles(CScore* pTarget, COperationManager* pOperations, CPasteOptions& options,
                                      std::map<int, int>& styleMap, std::vector<int>& usedStyles, int& nBefore,
                                      int& nAfter)
{
    options.pStyleMap = &styleMap;
    options.pUsedStyles = &usedStyles;
    nBefore = pTarget->GetTextStyles().GetSize();
    pTarget->MergeTextStyles(*GetPrivateScore(), pOperations, styleMap);
    nAfter = pTarget->GetTextStyles().GetSize();
}

void CScoreClipboard::DoPasteAtBarline(CSystemManager* pManager, int nMeasure, COperationManager* pOperations)
{
    CPart* pTargetPart = pManager->GetPart();
    CScore* pTarget = pTargetPart != nullptr ? pTargetPart->GetScore() : nullptr;
    if (pTarget == nullptr)
        return;
    pOperations->BeginOperation(IDS_PASTE);
    const int nVoicesBefore = pTarget->GetInstrumentTemplates().count;
    std::vector<int> voiceIndexes;
    pTarget->MergeInstrumentTemplates(*GetPrivateScore(), pOperations, voiceIndexes);
    const int nVoicesAfter = pTarget->GetInstrumentTemplates().count;
    // Copied voices without a counterpart fall back to voice 0. With merge results 3 and -1 the
    // table begins 3, 0, and the rest is 0.
    for (size_t i = 0; i < m_options.voiceMap.size(); ++i)
        m_options.voiceMap[i] = i < voiceIndexes.size() && voiceIndexes[i] >= 0 ? voiceIndexes[i] : 0;
    std::map<int, int> styleMap;
    std::vector<int> usedStyles;
    int nStylesBefore = 0;
    int nStylesAfter = 0;
    MergeTextStyles(pTarget, pOperations, m_options, styleMap, usedStyles, nStylesBefore, nStylesAfter);
    m_associations.Clear();
    m_pPart->GetSystemManager()->CopyInto(pManager, nMeasure, pOperations, &m_associations, m_options);
    // Compacting has to wait until the music is in, since only then is it known which merged
    // voices and styles are used. It stays inside the same operation, so one undo covers the whole
    // paste.
    CompactVoices(pManager, pOperations, m_options, nVoicesBefore, nVoicesAfter);
    CompactTextStyles(pManager, pOperations, usedStyles, nStylesBefore, nStylesAfter);
    m_options.pStyleMap = nullptr;
    m_options.pUsedStyles = nullptr;
    pOperations->EndOperation();
}

// Pastes so that the copy's earliest content lands at nPosition in the clicked measure. The
// options dialog is not shown here, and the replace choice comes from the argument alone.
void CScoreClipboard::PasteAtPosition(CMeasure* pMeasure, int nPosition, COperationManager* pOperations,
                                      BOOL bReplace)
{
    if (IsEmpty() || pMeasure == nullptr || pOperations == nullptr)
        return;
    m_associations.Clear();
    m_options.bReplace = bReplace ? 1 : 0;
    m_options.bWithHidden = 0;
    m_options.bAtBarline = 0;
    DoPasteAtPosition(pMeasure, nPosition, pOperations);
}

void CScoreClipboard::DoPasteAtPosition(CMeasure* pMeasure, int nPosition, COperationManager* pOperations)
{
    const CStaff* pTargetStaff = pMeasure->GetStaff();
    CPart* pTargetPart = pTargetStaff != nullptr ? pTargetStaff->GetPart() : nullptr;
    CScore* pTarget = pTargetPart != nullptr ? pTargetPart->GetScore() : nullptr;
    CMeasure* pSourceRow = m_pPart->GetSystemManager()->GetFirstMeasure(TRUE);
    if (pTarget == nullptr || pSourceRow == nullptr)
        return;
    // The origin: the earliest content symbol of the first bar column that
    // has one; each empty column before it starts the paste a bar earlier.
    int nOrigin = MEASURE_POSITION_END;
    int nEmptyColumns = 0;
    for (const CMeasure* pColumn = pSourceRow; pColumn != nullptr; pColumn = pColumn->GetNextInStaff()) {
        const int nEarliest = EarliestContentInColumn(pColumn);
        if (nEarliest >= 0) {
            nOrigin = nEarliest;
            break;
        }
        ++nEmptyColumns;
    }
    CMeasure* pTargetRow = pMeasure;
    for (int i = 0; i < nEmptyColumns && pTargetRow != nullptr; ++i)
        pTargetRow = pTargetRow->GetPreviousInStaff();
    // Too few bars before the clicked one: nothing is pasted.
    if (pTargetRow == nullptr)
        return;
    pOperations->BeginOperation(IDS_PASTE);
    std::map<int, int> styleMap;
    std::vector<int> usedStyles;
    int nStylesBefore = 0;
    int nStylesAfter = 0;
    MergeTextStyles(pTarget, pOperations, m_options, styleMap, usedStyles, nStylesBefore, nStylesAfter);
    m_associations.Clear();
    // With k empty columns the paste starts k bars before the clicked one. Content at nOrigin in
    // source column k then lands k bars plus nPosition from that start, which is nPosition in the
    // clicked bar. For a click at 300 and an origin of 100 the shift is 200.
    const int nShift = nPosition - nOrigin;
    // Source and target rows step down together, and the paste ends when either side runs out of
    // staves.
    while (pSourceRow != nullptr && pTargetRow != nullptr) {
        // Clearing comes first, or it would delete what has just been pasted.
        if (m_options.bReplace)
            ClearRowSpan(pSourceRow, pTargetRow, nShift, pOperations);
        int nOffset = nShift;
        for (CMeasure* pSource = pSourceRow; pSource != nullptr; pSource = pSource->GetNextInStaff()) {
            // Each source measure is handed the same first target measure; the offset, one measure
            // length larger each time, tells how far along the row it belongs.
            pSource->PasteInto(pTargetRow, pOperations, &m_associations, &m_options, nOffset);
            nOffset += MEASURE_POSITION_END;
        }
        if (const CStaff* pSourceStaff = pSourceRow->GetStaff())
            pSourceStaff->CopyInto(pTargetRow->GetStaff(), pOperations, &m_associations, nullptr, nullptr,
                                   pTargetRow->GetIndexInStaff(), nShift, TRUE);
        pSourceRow = pSourceRow->GetMeasureBelow(TRUE);
        pTargetRow = pTargetRow->GetMeasureBelow(TRUE);
    }
    CompactTextStyles(pTargetPart->GetSystemManager(), pOperations, usedStyles, nStylesBefore, nStylesAfter);
    m_options.pStyleMap = nullptr;
    m_options.pUsedStyles = nullptr;
    pOperations->EndOperation();
}

void CScoreClipboard::ClearRowSpan(CMeasure* pSourceRow, CMeasure* pTargetRow, int nShift,
                                   COperationManager* pOperations)
{
    // Both ends counted from the row's first measure, which goes into the
    // target row's first measure: the span is cleared where the row lands.
    int nFirst = -1;
    int nLast = -1;
    int nBarStart = 0;
    for (const CMeasure* pSource = pSourceRow; pSource != nullptr; pSource = pSource->GetNextInStaff()) {
        for (const auto& pChunk : pSource->GetChunks()) {
            const int nAt = nBarStart + pChunk->GetPosition();
            // A clef does not open the span, though it can extend its end. A row holding nothing
            // but clefs is cleared only at the last clef's place.
            if (nFirst < 0 && !IsA<CClefChunk>(pChunk))
                nFirst = nAt;
            nLast = std::max(nLast, nAt);
        }
        nBarStart += MEASURE_POSITION_END;
    }
    if (nLast < 0)
        return;
    if (nFirst < 0)
        nFirst = nLast;
    int nFrom = nFirst + nShift;
    int nTo = nLast + nShift;
    for (CMeasure* pTarget = pTargetRow; pTarget != nullptr && nTo >= 0; pTarget = pTarget->GetNextInStaff()) {
        // The span is re-expressed relative to each target bar. With a bar length of E, a span
        // from E+50 to 2E+10 skips the first bar, clears 50 to E+10 in the second and 50-E to 10
        // in the third; then nTo falls below zero and the loop ends.
        if (nFrom <= MEASURE_POSITION_END)
            pTarget->DeleteChunksInRange(pOperations, 0, nFrom, nTo, FALSE, FALSE);
        nFrom -= MEASURE_POSITION_END;
        nTo -= MEASURE_POSITION_END;
    }
}

// Pastes one staff of the copy into pTarget from bar nFirstBar on. Unlike the other pastes it
// begins no operation of its own, so its changes go into whatever the caller has open.
void CScoreClipboard::PasteStaff(CStaff* pTarget, COperationManager* pOperations, CPasteOptions& options,
                                 int nFirstBar)
{
    const CPart* pTargetPart = pTarget != nullptr ? pTarget->GetPart() : nullptr;
    CScore* pTargetScore = pTargetPart != nullptr ? pTargetPart->GetScore() : nullptr;
    if (IsEmpty() || pTargetScore == nullptr || pOperations == nullptr)
        return;
    std::map<int, int> styleMap;
    std::vector<int> usedStyles;
    int nStylesBefore = 0;
    int nStylesAfter = 0;
    MergeTextStyles(pTargetScore, pOperations, options, styleMap, usedStyles, nStylesBefore, nStylesAfter);
    m_associations.Clear();
    const CSystemManager* pManager = m_pPart->GetSystemManager();
    const std::vector<CStaff*> staves = pManager->GetStaves();
    // The first staff with a measure that is not empty is the source; if there is none, staff 0 is
    // used.
    const auto itContent = std::find_if(staves.begin(), staves.end(), [](const CStaff* pStaff) {
        for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
            const CMeasure* pMeasure = pStaff->GetMeasure(k);
            if (pMeasure != nullptr && !pMeasure->IsEmpty())
                return true;
        }
        return false;
    });
    if (const CStaff* pSource = itContent != staves.end() ? *itContent : pManager->GetStaff(0))
        pSource->CopyInto(pTarget, pOperations, &m_associations, &options, nullptr, nFirstBar, 0, FALSE);
    CompactTextStyles(pTargetPart->GetSystemManager(), pOperations, usedStyles, nStylesBefore, nStylesAfter);
    options.pStyleMap = nullptr;
    options.pUsedStyles = nullptr;
}

// Removes the voices a merge added but the paste did not use, closing the gaps. With nBefore 4,
// nAfter 7 and voices 4 and 6 used, 4 stays, 6 becomes 5 and the count drops to 6. Voices below
// nBefore belonged to the target already and are not touched.
void CScoreClipboard::CompactVoices(CSystemManager* pTarget, COperationManager* pOperations,
                                    const CPasteOptions& options, int nBefore, int nAfter)
{
    CPart* pPart = pTarget->GetPart();
    CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr || nAfter <= nBefore)
        return;
    // A voice counts as used when the system paste matched a staff to it,
    // or some staff of the part now plays it.
    std::set<int> staffVoices;
    for (const CStaff* pStaff : pTarget->GetStaves())
        staffVoices.insert(pStaff->GetTemplateIndex());
    const CInstrumentTemplateSet& merged = pScore->GetInstrumentTemplates();
    auto pCompact = std::make_unique<CInstrumentTemplateSet>(merged);
    std::map<int, int> voiceMap;
    int nNext = nBefore;
    for (int i = nBefore; i < nAfter; ++i) {
        // Indexes beyond the options' table have no used mark, so for them only the staves' own
        // voices count.
        const BOOL bUsed = (i < CPasteOptions::TABLE_SIZE && options.usedVoices[static_cast<size_t>(i)] != 0)
                           || staffVoices.count(i) != 0;
        if (!bUsed)
            continue;
        pCompact->templates[nNext] = merged.templates[i];
        voiceMap[i] = nNext++;
    }
    // All added voices are in use, so no index moved and nothing needs recording.
    if (nNext == nAfter)
        return;
    pCompact->count = static_cast<short>(nNext);
    pTarget->RemapVoices(pOperations, voiceMap);
    if (pOperations != nullptr)
        pOperations->RecordOperation(std::make_unique<COpScoreVoicesChange>(pScore, *pCompact));
    else
        pScore->SetInstrumentTemplates(*pCompact);
}

void CScoreClipboard::CompactTextStyles(CSystemManager* pTarget, COperationManager* pOperations,
                                        const std::vector<int>& usedStyles, int nBefore, int nAfter)
{
    CPart* pPart = pTarget->GetPart();
    CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    if (pScore == nullptr || nAfter <= nBefore)
        return;
    const CETextStyleMgr& merged = pScore->GetTextStyles();
    CETextStyleMgr compact(merged);
    // Cuts off the merged styles, after which the used ones are added back. With nBefore 10,
    // nAfter 13 and only style 12 used, 10 styles are kept, style 12 is added again, and the map
    // sends 12 to the index Add returns.
    compact.SetSize(nBefore);
    std::map<int, int> styleMap;
    for (int i = nBefore; i < nAfter; ++i) {
        if (std::find(usedStyles.begin(), usedStyles.end(), i) != usedStyles.end())
            styleMap[i] = compact.Add(merged.GetStyle(i));
    }
    // The size is unchanged when all the merged styles were added back, so the target keeps its
    // table and its indexes.
    if (compact.GetSize() == nAfter)
        return;
    pTarget->RemapTextStyles(pOperations, styleMap);
    if (pOperations != nullptr)
        pOperations->RecordOperation(std::make_unique<COpScoreTextStylesChange>(pScore, compact));
    else
        pScore->GetTextStyles().Copy(compact);
}

} // namespace tv
