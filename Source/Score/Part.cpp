/*
 * Holds one part of a score and carries out what is asked of it as a whole: loading, saving,
 * cloning, layout, undoable edits, setup of new and recognised scores, and its page images. Staves
 * and systems are owned by a system manager, which must exist before they can be linked or edited.
 * Loading runs in stages: Read leaves lists of ids, the manager is sized from them, LinkReference
 * moves the loaded objects into their slots, and PostLoad settles bars and time signatures. Edits
 * go through an operation manager for undo. The laid-out pages are derived data that RefreshLayout
 * rebuilds, and line searches and drawing depend on them.
 */
#include "Score/Part.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Controls/ListCtrl.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LineLayoutSnapshot.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/NewRirSettings.h"
#include "Score/ObjectTypeOrder.h"
#include "Score/PageImage.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffGroupingSnapshot.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/ZuzObjectReader.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <vector>

namespace tv {

namespace {

// Every file in the folder and all folders below it. FindFiles is no help
// here: its "*.*" pattern passes over folders without a dot in their names.
// Symbolic links to folders are not followed, so no loop can form, and
// folders that cannot be read are passed over.
std::vector<CString> ListFilesBelow(const CString& strFolder)
{
    namespace fs = std::filesystem;
    std::vector<CString> files;
    std::error_code error;
    fs::recursive_directory_iterator it(strFolder.ToStdString(), fs::directory_options::skip_permission_denied,
                                        error);
    // Each increment overwrites the error code, so an entry whose type cannot be read is passed
    // over and the walk goes on. An error in the increment itself ends the walk, and the files
    // found so far are returned.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error))
            files.emplace_back(it->path().native());
    }
    return files;
}

// Header distances from this version on.
constexpr WORD ZUZ_VERSION_PART_HEADER_DISTANCES = 523;

// A new score's first line is indented for the staff names, and every line
// leaves room for the names on its left.
constexpr int FIRST_LINE_INDENT = 6705;
constexpr int NEW_SCORE_NAME_POSITION = -4572;

// Whether the staff's or system's pending list names the part as its own.
bool NamesPart(const CScoreObject* pObject, size_t nPartList, int nPartId)
{
    // Only the first id in the list counts. A list that is absent or empty names no part, so the
    // object is refused rather than taken on trust.
    const auto& lists = pObject->GetReferenceLists();
    return lists.size() > nPartList && !lists[nPartList].empty() && lists[nPartList][0] == nPartId;
}

} // namespace

CPart::CPart(int nId) : CScoreObject(TAG, nId) {}

CPart::~CPart()
{
    // The pages go first, while the system manager and its systems still exist, whatever order the
    // members are declared in.
    m_layoutPages.clear();
}

// A part that already has a manager keeps it together with its contents; only the score pointer
// changes. Otherwise the manager is sized from the id lists, so a part being loaded must be read
// before it is attached. Without a score the manager gets no id counter.
void CPart::AttachToScore(CScore* pScore)
{
    m_pScore = pScore;
    if (!m_pSystemManager)
        PrepareSystemManager(pScore != nullptr ? &pScore->GetObjectIdCounter() : nullptr);
}

// Replaces any manager the part had by one with a slot for each pending staff and system id. It
// has to run after the ids are read or added and before LinkReference, which fills the slots by
// their position in these lists.
void CPart::PrepareSystemManager(CObjectIdCounter* pCounter)
{
    EnsureReferenceLists(2);
    m_pSystemManager = std::make_unique<CSystemManager>(pCounter);
    m_pSystemManager->PrepareForReading(this, static_cast<int>(GetReferenceList(STAFF_ID_LIST).size()),
                                        static_cast<int>(GetReferenceList(SYSTEM_ID_LIST).size()));
}

// The result has one word per staff in staff order, with bit n set when voice n is used. A staff
// using voices 0 and 2 gives 1 + 4 = 5, and a staff using none still gets its 0, so positions stay
// in step with the staves.
std::vector<WORD> CPart::GetUsedVoices() const
{
    std::vector<WORD> used;
    if (!m_pSystemManager)
        return used;
    for (const CStaff* pStaff : m_pSystemManager->GetStaves()) {
        WORD wVoices = 0;
        for (int nVoice = 0; nVoice < CSystemManager::VOICES; ++nVoice) {
            if (pStaff->UsesVoice(nVoice))
                wVoices |= static_cast<WORD>(1u << nVoice);
        }
        used.push_back(wVoices);
    }
    return used;
}

void CPart::SetCopyMark(BOOL bCopyMark)
{
    CScoreObject::SetCopyMark(bCopyMark);
    if (m_pSystemManager)
        m_pSystemManager->SetCopyMark(bCopyMark);
}

BOOL CPart::MarkFromSelection()
{
    // The base class version is called on purpose. The part's own SetCopyMark would pass this
    // single mark down to the manager and overwrite the marks just made there from the selection.
    CScoreObject::SetCopyMark(m_pSystemManager && m_pSystemManager->MarkFromSelection());
    return IsCopyMarked();
}

// The fields must be read in exactly the order Write puts them out. The ids are only stored here,
// since the staves and systems have records of their own that follow the part's.
void CPart::Read(CZuzReader& reader)
{
    reader.ReadString(m_strName, TEXT_ENCODING_UTF8);
    m_bHeaderSwitch0 = reader.ReadInt(1) != 0;
    m_bHeaderSwitch1 = reader.ReadInt(1) != 0;
    // In older files the two distances are absent, and the members keep the values they had
    // before.
    if (reader.GetVersion() >= ZUZ_VERSION_PART_HEADER_DISTANCES) {
        m_nHeaderDistance2 = reader.ReadInt(4);
        m_nHeaderDistance3 = reader.ReadInt(4);
    }
    m_pageList.Read(reader);
    EnsureReferenceLists(2);
    reader.ReadIntArray(GetReferenceList(STAFF_ID_LIST));
    reader.ReadIntArray(GetReferenceList(SYSTEM_ID_LIST));
    const WORD wImages = reader.ReadWord();
    // Each entry takes at least a string's encoding-less length and a page.
    if (!reader.Require(4LL * wImages))
        return;
    // The folder and path of the document go along with each image for its loading. A reader
    // without a path, as when Clone reads from memory, leaves both empty.
    const CString strDocumentPath = reader.GetPath();
    const CString strFolder = strDocumentPath.IsEmpty() ? CString() : PathGetDirectory(strDocumentPath);
    for (int i = 0; i < wImages; ++i) {
        CString strPath;
        reader.ReadString(strPath, TEXT_ENCODING_UTF8);
        const int nPage = reader.ReadInt(2);
        // A stream that ended inside this entry gives no usable path or page, so the entry is
        // dropped while the images before it stay.
        if (reader.IsExhausted())
            return;
        // Empty slots are not made, so trailing ones are not restored.
        if (!strPath.IsEmpty())
            SetPageImage(i, strPath, nPage, strFolder, strDocumentPath);
    }
}

// The position of an id in the list becomes the staff's index when it is linked, so ids must be
// added in staff order and before the manager is sized.
void CPart::AddPendingStaffId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(STAFF_ID_LIST).push_back(nId);
}

void CPart::AddPendingSystemId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(SYSTEM_ID_LIST).push_back(nId);
}

// Moves a loaded staff or system from the load into this part. Both sides must agree: the object
// names this part, and the part lists the object's id. Anything else is left with the load
// untouched, including objects of other types and objects that come before the manager exists.
void CPart::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pStaff = TagCast<CStaff>(pObject);
    auto* pSystem = TagCast<CSystem>(pObject);
    const bool bStaff = pStaff != nullptr;
    if ((!bStaff && pSystem == nullptr) || !m_pSystemManager
        || !NamesPart(pObject, bStaff ? CStaff::PART_ID_LIST : CSystem::PART_ID_LIST, GetObjectId()))
        return;
    const auto& lists = GetReferenceLists();
    const auto& ids = lists[bStaff ? STAFF_ID_LIST : SYSTEM_ID_LIST];
    const auto it = std::find(ids.begin(), ids.end(), pObject->GetObjectId());
    if (it == ids.end())
        return;
    // The place in the id list is the index. With staff ids 12, 15 and 20, the staff with id 15
    // goes to index 1, whatever order the objects were loaded in.
    const int nIndex = static_cast<int>(it - ids.begin());
    if (bStaff) {
        // A slot is filled only once. A second object with the same id stays with the load instead
        // of replacing the first.
        if (m_pSystemManager->GetStaff(nIndex) != nullptr)
            return;
        std::unique_ptr<CStaff> pTaken = load.Take(pStaff);
        if (!pTaken)
            return;
        // The staff learns its index before it is handed over, because the pointer is empty after
        // the move.
        pTaken->SetIndex(nIndex);
        m_pSystemManager->SetStaffAt(nIndex, std::move(pTaken));
    } else {
        if (m_pSystemManager->GetSystem(nIndex) != nullptr)
            return;
        if (std::unique_ptr<CSystem> pTaken = load.Take(pSystem))
            m_pSystemManager->SetSystemAt(nIndex, std::move(pTaken));
    }
}

CLongChunkData* CPart::FindSpannerById(int nId) const
{
    if (!m_pSystemManager)
        return nullptr;
    for (int s = 0; s < m_pSystemManager->GetStaffCount(); ++s) {
        if (CLongChunkData* pSpanner = m_pSystemManager->GetStaff(s)->FindSpannerById(nId))
            return pSpanner;
    }
    return nullptr;
}

void CPart::PostLoad()
{
    if (!m_pSystemManager)
        return;
    m_pSystemManager->RenumberBars();
    m_pSystemManager->PropagateTimeSignatures();
}

void CPart::CollectInto(CScoreObjectList& objects)
{
    if (m_pSystemManager)
        m_pSystemManager->CollectInto(objects);
    CScoreObject::CollectInto(objects);
}

// The part's record holds only the ids of its staves and systems. Their own records follow after
// the part's is closed, so a reader has to link them afterwards. Any change to the fields here
// needs the same change in Read, and a version check there for files already written.
void CPart::Write(CZuzWriter& writer, BOOL bCopy) const
{
    writer.BeginRecord(GetTag(), GetObjectId());
    writer.WriteString(m_strName, TEXT_ENCODING_UTF8);
    writer.WriteInt(m_bHeaderSwitch0 ? 1 : 0, 1);
    writer.WriteInt(m_bHeaderSwitch1 ? 1 : 0, 1);
    writer.WriteInt(m_nHeaderDistance2, 4);
    writer.WriteInt(m_nHeaderDistance3, 4);
    m_pageList.Write(writer);
    if (m_pSystemManager) {
        m_pSystemManager->WriteStaffIds(writer);
        m_pSystemManager->WriteSystemIds(writer);
    } else {
        // Two zero counts stand for the two empty id lists, so that Read finds the image count at
        // the right place.
        writer.WriteInt(0, 2);
        writer.WriteInt(0, 2);
    }
    // The count is cut to the two bytes it is written in, and the loop runs to the same cut value,
    // so the number of entries always matches the count before them.
    const int nImages = GetPageImageCount() & 0xFFFF;
    writer.WriteInt(nImages, 2);
    for (int i = 0; i < nImages; ++i) {
        const tagPageImage* pImage = GetPageImage(i);
        // An empty slot is written as an empty path and page 0. This keeps the images after it at
        // their own indices when the part is read back.
        writer.WriteString(pImage != nullptr ? pImage->path : std::string(), TEXT_ENCODING_UTF8);
        writer.WriteInt(pImage != nullptr ? pImage->page : 0, 2);
    }
    writer.EndRecord();
    if (m_pSystemManager) {
        m_pSystemManager->WriteStaves(writer, bCopy);
        m_pSystemManager->WriteSystems(writer, bCopy);
    }
}

// Copies the part by writing it to memory and loading the result, so the copy passes through the
// same linking as a part from a file. The caller owns the copy, which belongs to no score yet and
// still has to be attached. Null comes back when writing or reading fails.
std::unique_ptr<CPart> CPart::Clone(CScore* pTargetScore) const
{
    CZuzWriter writer{CString()};
    Write(writer, FALSE);
    if (writer.IsFailed())
        return nullptr;
    CZuzReader reader(writer, nullptr);
    CLoadedObjects objects;
    if (!ReadZuzObjects(objects, reader))
        return nullptr;
    objects.SortByTypeOrder();
    CObjectIdCounter* pCounter = pTargetScore != nullptr ? &pTargetScore->GetObjectIdCounter() : nullptr;
    // The stream holds exactly one part: the one just written.
    CPart* pCopy = nullptr;
    for (CScoreObject* pObject : objects.GetObjects()) {
        if (auto* pPart = TagCast<CPart>(pObject)) {
            pCopy = pPart;
            // Linking skips a part without a manager, so it must be made now, after the ids are
            // read and before LinkLoadedObjects.
            pCopy->PrepareSystemManager(pCounter);
        }
    }
    // The copy is taken out of the load before linking, so that from here on it is owned by the
    // result and goes away with it on an early return.
    std::unique_ptr<CPart> pResult = objects.Take(pCopy);
    if (!pResult)
        return nullptr;
    LinkLoadedObjects(objects);
    SettleLoadedBarlines(objects);
    pCopy->m_pSystemManager->RenumberBars();
    // The target score is set only while the objects finish loading. It is cleared again below,
    // since the copy is not in that score's list of parts.
    pCopy->m_pScore = pTargetScore;
    for (CScoreObject* pObject : objects.GetObjects())
        pObject->PostLoad();
    // Linking placed the heads without their accidentals: each measure
    // passes them through its events once, with its chunks in order.
    for (CScoreObject* pObject : objects.GetObjects()) {
        if (auto* pMeasure = TagCast<CMeasure>(pObject))
            pMeasure->ResolveClefs();
    }
    pCopy->m_pScore = nullptr;
    // Until now the copies carry the ids of their originals, which linking needs to match them.
    // Only afterwards may they get fresh ids from the target's counter. Without a target score the
    // old ids stay.
    if (pCounter != nullptr)
        RenumberObjects(*pCounter, objects.GetObjects());
    return pResult;
}

// Unlike AttachToScore, this replaces a manager that is already there, and the new one starts
// without any staff or system slots.
void CPart::InitEmpty(CScore* pScore, CObjectIdCounter* pCounter)
{
    m_pScore = pScore;
    m_pSystemManager = std::make_unique<CSystemManager>(pCounter);
    m_pSystemManager->PrepareForReading(this, 0, 0);
}

void CPart::InitDefault(CScore* pScore, CObjectIdCounter* pCounter)
{
    InitEmpty(pScore, pCounter);
    m_pSystemManager->InitDefault(this);
}

void CPart::InitForScore(CScore* pScore, int nStaffId, int nSystemId, int nMeasureId, int nLeftBarlineId,
                         int nRightBarlineId)
{
    InitEmpty(pScore, &pScore->GetObjectIdCounter());
    m_pSystemManager->InitSingle(this, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
}

void CPart::AddStaffId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(STAFF_ID_LIST).push_back(nId);
}

void CPart::AddSystemId(int nId)
{
    EnsureReferenceLists(2);
    GetReferenceList(SYSTEM_ID_LIST).push_back(nId);
}

// The indices are those of ApplyParam and COpPartParam: 0 and 1 are the header switches, given as
// 0 or 1, and 2 and 3 are the header distances. An unknown index reads as 0 and is ignored by
// ApplyParam.
int CPart::GetParam(int nIndex) const
{
    switch (nIndex) {
    case 0:
        return m_bHeaderSwitch0 ? 1 : 0;
    case 1:
        return m_bHeaderSwitch1 ? 1 : 0;
    case 2:
        return m_nHeaderDistance2;
    case 3:
        return m_nHeaderDistance3;
    default:
        return 0;
    }
}

void CPart::SetName(COperationManager* pManager, const CString& strName)
{
    COpPartName::Change(pManager, this, strName);
}

void CPart::SetParam(COperationManager* pManager, int nIndex, int nValue)
{
    COpPartParam::Change(pManager, this, nIndex, nValue);
}

// Visits the measures system by system, and within a system staff by staff. Slots without a
// measure are skipped, so the function always gets a real one. It must not add or remove systems,
// since the loop goes by index.
template <typename Fn>
void CPart::ForEachMeasure(Fn fn) const
{
    if (!m_pSystemManager)
        return;
    for (int k = 0; k < m_pSystemManager->GetSystemCount(); ++k) {
        const CSystem* pSystem = m_pSystemManager->GetSystem(k);
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(s))
                fn(*pMeasure);
        }
    }
}

// The left indent belongs to the first system alone. All later ones are set back to 0, so a system
// that used to be first does not keep an old indent. The right indent is cleared on every system,
// the first included.
void CPart::SetFirstSystemIndent(COperationManager* pManager, int nValue)
{
    if (!m_pSystemManager)
        return;
    for (int k = 0; k < m_pSystemManager->GetSystemCount(); ++k) {
        CSystem* pSystem = m_pSystemManager->GetSystem(k);
        pSystem->SetLayoutParamRecorded(pManager, CSystem::paramLeftIndent, k == 0 ? nValue : 0);
        pSystem->SetLayoutParamRecorded(pManager, CSystem::paramRightIndent, 0);
    }
}

void CPart::SetMeasureLength2(COperationManager* pManager, int nValue)
{
    // SetLayoutLengths takes all three lengths at once, so the two that are not to change are read
    // from each measure and passed back as they are.
    ForEachMeasure([pManager, nValue](CMeasure& measure) {
        measure.SetLayoutLengths(pManager, measure.GetParam(CMeasure::paramLayoutLength0),
                                 measure.GetParam(CMeasure::paramLayoutLength1), nValue);
    });
}

void CPart::SetSystemGapAndMeasureLengths(COperationManager* pManager, int nGap, int nLength0, int nLength1)
{
    if (m_pSystemManager)
        m_pSystemManager->SetAllSystemGaps(pManager, nGap);
    ForEachMeasure([pManager, nLength0, nLength1](CMeasure& measure) {
        measure.SetLayoutLengths(pManager, nLength0, nLength1, measure.GetParam(CMeasure::paramLayoutLength2));
    });
}

// With bRelayout the line layout is captured before the templates change and restored after, and
// this order matters because the snapshot has to see the old state. Without it only the templates
// are changed, as BuildFromSettings does for a score whose widths are set later.
void CPart::SetPageTemplates(COperationManager* pManager, const CScorePageList& pages, BOOL bRelayout,
                             CProgressInterface* pProgress)
{
    CLineLayoutSnapshot snapshot(pProgress, this);
    if (bRelayout)
        snapshot.Capture(true);
    COpPartPageTemplates::Change(pManager, this, pages);
    if (bRelayout)
        snapshot.Restore(pManager);
}

void CPart::ScaleLayout(COperationManager* pManager, int nPercent)
{
    if (m_pSystemManager) {
        for (int k = 0; k < m_pSystemManager->GetSystemCount(); ++k)
            m_pSystemManager->GetSystem(k)->Scale(pManager, nPercent);
    }
    // The scaling is done on a copy, so that m_pageList still holds the old templates when the
    // operation is made and undo can bring them back.
    CScorePageList pages = m_pageList;
    pages.Scale(nPercent);
    COpPartPageTemplates::Change(pManager, this, pages);
}

void CPart::UpdateSpacing(COperationManager* pManager)
{
    if (m_pSystemManager)
        m_pSystemManager->UpdateSpacing(pManager);
}

// The result is the least common multiple of the staves' divisions, not a divisor: staves with 4
// and 6 divisions give 12, a grid on which both fit. A part without staves gives 1.
int CPart::GetCommonDivisor() const
{
    int nCommon = 1;
    if (m_pSystemManager) {
        for (const CStaff* pStaff : m_pSystemManager->GetStaves())
            nCommon = std::lcm(nCommon, pStaff->CommonDivisions());
    }
    return nCommon;
}

// Turns a freshly made part into the score the settings describe. The part must already have its
// first system and staff, as InitDefault leaves it, because these are reused and the rest is
// inserted beside them. Staves come before clefs, keys and widths, since those steps work on the
// finished line-up.
void CPart::BuildFromSettings(COperationManager* pManager, const CNewRirSettings& settings,
                              const CSystemTemplate& lineUp, const CScorePageList& pageList)
{
    if (m_pSystemManager == nullptr || m_pSystemManager->GetSystemCount() == 0)
        return;
    SetParam(pManager, 0, settings.useTitle);
    SetParam(pManager, 1, settings.useComposer);
    SetName(pManager, settings.partName);

    // Each bar is a system of its own here, so 3 lines of 4 measures make 12 systems. The limits
    // of 1 keep at least one bar when a setting is 0.
    const int nBars = std::max(settings.systems, 1) * std::max(settings.measures, 1);
    for (int i = 0; i < nBars; ++i) {
        // New bars go in at index 1, which pushes the earlier ones along and keeps the first
        // system at index 0 with its indent. The order of the others does not matter, because all
        // of them get the same values.
        CSystem* pBar = i == 0 ? m_pSystemManager->GetFirstSystem() : m_pSystemManager->InsertSystem(pManager, 1, TRUE);
        if (pBar == nullptr)
            return;
        pBar->SetLayoutParamRecorded(pManager, CSystem::paramLeftIndent, i == 0 ? FIRST_LINE_INDENT : 0);
        pBar->SetLayoutParamRecorded(pManager, CSystem::paramNamePosition, NEW_SCORE_NAME_POSITION);
        pBar->SetLayoutParamRecorded(pManager, CSystem::paramVerticalGap,
                                     (settings.staffSpacing - settings.lineSpacing) * 127 / 2);
    }

    for (int j = 0; j < lineUp.staffCount; ++j) {
        CStaff* pStaff = j == 0 ? m_pSystemManager->GetStaff(0)
                                : m_pSystemManager->InsertStaff(pManager, CStaff::kindNormal, j);
        // A staff that cannot be made ends the line-up, and the setup goes on with the staves made
        // so far.
        if (pStaff == nullptr)
            break;
        pStaff->CreateMissingMeasures(pManager);
        pStaff->ShowAllMeasures(pManager);
        const tagSystemTemplateStaff& entry = lineUp.staves[static_cast<size_t>(j)];
        pStaff->SetBracketing(pManager, entry.brackets);
        pStaff->SetTemplate(pManager, entry.templateIndex);
    }

    // Common time: 4 over 0, the symbol.
    m_pSystemManager->GetFirstSystem()->SetTimeSignature(pManager, 4, 0);
    SetupStavesFromSettings(pManager, settings);
    SetPageTemplates(pManager, pageList, FALSE, nullptr);
    // The new page templates change the room on a line. The layout is invalidated before the
    // widths are spread, because SpreadSystemWidths measures the laid-out lines.
    InvalidateLayout();
    SpreadSystemWidths(pManager, 0, nBars - 1, settings.measures);
    if (settings.systemType == PIANO_SYSTEM_TEMPLATE && m_pSystemManager->CountRegularStaves() == 2)
        m_pSystemManager->SetVoicePansApart(pManager, m_pSystemManager->GetRegularStaff(0),
                                            m_pSystemManager->GetRegularStaff(1));
}

// Goes down the staves from the top one and gives each its measure lengths and its opening clef
// and key. A staff without a first measure is passed over, but still counts for the place in the
// settings' tables.
void CPart::SetupStavesFromSettings(COperationManager* pManager, const CNewRirSettings& settings)
{
    const bool bCustom = settings.systemType == CUSTOM_SYSTEM_TEMPLATE;
    // The factor 0.5 comes first so that the whole sum is done in floating point, and only the
    // result is cut to a whole number. A line spacing of 75 gives 3.75 * 127 = 476.25, so 476;
    // dividing whole numbers would give 3 * 127 = 381.
    const int nHalfHeight = static_cast<int>(settings.lineSpacing * 0.5 / 10 * 127);
    const int nBelow = static_cast<int>(settings.systemSpacing / 10.0 * 127);
    int j = 0;
    for (CStaff* pStaff = m_pSystemManager->GetStaff(0); pStaff != nullptr; pStaff = pStaff->GetStaffBelow(), ++j) {
        for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
            if (CMeasure* pMeasure = pStaff->GetMeasure(k); pMeasure != nullptr) {
                pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, nHalfHeight);
                pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength1, nHalfHeight);
                pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, nBelow);
            }
        }
        CMeasure* pFirst = pStaff->GetMeasure(0);
        if (pFirst == nullptr)
            continue;
        // Staves beyond the tables share the last entry, so the index stays in range however many
        // staves there are.
        const size_t nEntry = static_cast<size_t>(std::min(j, CNewRirSettings::STAFF_TABLE_SIZE - 1));
        if (settings.insertClefs) {
            CClefChunk* pClef = CClefChunk::Insert(pManager, pFirst, 0, m_pSystemManager->NextObjectId());
            // In a custom system all staves take the clef of entry 1, and the key signature below
            // is left out. Otherwise each staff has its own entry.
            if (pClef != nullptr)
                pClef->ChangeType(pManager, settings.staffClefs[bCustom ? 1 : nEntry]);
        }
        if (!bCustom) {
            // The sign of the setting gives the kind and its size the count: -3 becomes three
            // flats and 2 becomes two sharps. 0 counts as flats with none to show.
            const int nKey = settings.staffKeys[nEntry];
            CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(pManager, m_pSystemManager->NextObjectId(), pFirst);
            if (pKey != nullptr)
                pKey->Change(pManager, std::abs(nKey), nKey <= 0 ? CKeySignatureChunk::KIND_FLATS
                                                     : CKeySignatureChunk::KIND_SHARPS,
                             FALSE);
        }
        pStaff->PostLoad();
    }
}

// Gives the systems from nFirst to nLast equal shares of their lines, in groups of nPerLine. The
// range is cut to the systems that exist. It relies on a current layout, and stops with the
// remaining widths unchanged when a system is on no line.
void CPart::SpreadSystemWidths(COperationManager* pManager, int nFirst, int nLast, int nPerLine)
{
    if (m_pSystemManager == nullptr)
        return;
    nPerLine = std::max(nPerLine, 1);
    nLast = std::min(nLast, m_pSystemManager->GetSystemCount() - 1);
    for (int k = std::max(nFirst, 0); k <= nLast;) {
        const CLayoutLine* pLine = FindLineOfSystem(m_pSystemManager->GetSystem(k));
        if (pLine == nullptr)
            return;
        // The division rounds down, so the shares never add up to more than the line. With 12000
        // usable and 4 per line each system gets 3000. If only two systems are left for the last
        // line, they also get 3000 and do not fill it.
        const int nWidth = pLine->GetUsableWidth() / nPerLine;
        // The inner loop is what moves k on. As nPerLine is at least 1, each round handles at
        // least one system and the outer loop ends.
        const int nEnd = std::min(k + nPerLine, nLast + 1);
        for (; k < nEnd; ++k)
            m_pSystemManager->GetSystem(k)->SetWidthRecorded(pManager, nWidth);
        // The next group is measured only after the layout is renewed, since the new widths can
        // move its systems to another line.
        InvalidateLayout();
    }
}

// Adds nCount lines of nPerLine systems at the end of the part, with the layout of the system that
// was last before the call. That model is picked once, so the temporary width of a new system is
// never copied on to others.
void CPart::AppendSystems(COperationManager* pManager, int nCount, int nPerLine)
{
    // Wider than any page: the layout fits the system to a line of its own.
    constexpr int UNFITTED_SYSTEM_WIDTH = 0x19999999;
    if (m_pSystemManager == nullptr || m_pSystemManager->GetSystemCount() == 0)
        return;
    nPerLine = std::max(nPerLine, 1);
    const CSystem* pModel = m_pSystemManager->GetLastSystem();
    const auto append = [this, pManager, pModel](int nWidth) {
        CSystem* pSystem = m_pSystemManager->InsertSystem(pManager, m_pSystemManager->GetSystemCount(), TRUE);
        if (pSystem != nullptr) {
            pSystem->SetWidthRecorded(pManager, nWidth);
            pSystem->ShowRegularMeasures(pManager);
            pModel->CopyLayoutTo(pSystem, pManager, FALSE, FALSE);
        }
        return pSystem;
    };
    for (int nLine = 0; nLine < nCount; ++nLine) {
        // The first system of a line is used to measure it. It is added far too wide, the layout
        // fits it to a line, and its display width is then the room to share: 18000 for 3 systems
        // gives 6000 each. Without the InvalidateLayout in between, the fitted width would not be
        // known.
        CSystem* pFirst = append(UNFITTED_SYSTEM_WIDTH);
        if (pFirst == nullptr)
            break;
        InvalidateLayout();
        const int nWidth = pFirst->GetDisplayWidth() / nPerLine;
        pFirst->SetWidthRecorded(pManager, nWidth);
        for (int i = 1; i < nPerLine; ++i)
            append(nWidth);
    }
    InvalidateLayout();
}

// Inserts a staff with hidden measures and fits it into the brackets of its neighbours, all in one
// undo step when recording. The index is cut to 0 up to the staff count, where the count itself
// means below the last staff. Null is returned without a manager or when the staff could not be
// made.
CStaff* CPart::InsertStaff(COperationManager* pManager, int nIndex, int nKind, CStaff* pReference)
{
    if (m_pSystemManager == nullptr)
        return nullptr;
    const BOOL bRecording = IsRecording(pManager);
    if (bRecording)
        pManager->BeginOperation(IDS_CREATE_STAFF);
    // Taken before the staff exists, so that the new entry is fitted to
    // the flags its neighbours had.
    CStaffGroupingSnapshot grouping(this);
    nIndex = std::clamp(nIndex, 0, m_pSystemManager->GetStaffCount());
    // The id is drawn before the staff exists and is given to whichever path creates it, so the
    // new staff can be found by its id afterwards in both cases.
    const int nId = m_pSystemManager->NextObjectId();
    if (bRecording)
        pManager->RecordOperation(std::make_unique<COpStaffIns>(this, nIndex, nId, nKind));
    else
        m_pSystemManager->CreateStaff(nId, nKind, nIndex);
    CStaff* pStaff = m_pSystemManager->FindStaffById(nId);
    if (pStaff != nullptr) {
        m_pSystemManager->CreateMeasuresForStaff(pManager, nId, pReference);
        pStaff->HideAllMeasures(pManager);
        grouping.InsertStaff(pStaff->GetIndex(), pStaff, pReference);
        grouping.Apply(pManager);
    }
    // This is reached even when no staff was made, so the step opened above is always closed.
    if (bRecording)
        pManager->EndOperation();
    return pStaff;
}

// Takes the part out of its score. Without recording it is simply removed. With recording, the
// contents are cleared through operations first, and then every setting a recreated part would
// lack is recorded, before the removal itself. A new field of the part that undo should bring back
// has to be recorded here too.
void CPart::Delete(COperationManager* pManager)
{
    if (m_pScore == nullptr)
        return;
    if (!IsRecording(pManager) || m_pSystemManager == nullptr) {
        // The removal goes by index, so m_nIndex must match the part's place in the score. Nothing
        // of the part is used after this call.
        m_pScore->RemovePartAt(m_nIndex);
        return;
    }
    m_pSystemManager->ClearPart(pManager);
    // Undo recreates the measures that stay as new ones: their layout
    // values and image regions go into the step, and their key
    // signatures, which are no chunks for clearing to take, through their
    // recorded deletion.
    if (CSystem* pSystem = m_pSystemManager->GetFirstSystem()) {
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
            CMeasure* pMeasure = pSystem->GetMeasure(s);
            if (pMeasure == nullptr)
                continue;
            pMeasure->SetImageRegionRecorded(pManager, pMeasure->GetImageRegion());
            pMeasure->RecordLayoutParams(pManager);
            if (pMeasure->StartsKeySignature())
                pMeasure->GetKeySignature()->Delete(pManager);
        }
    }
    // Undo recreates the part with a new part's settings: what this one
    // had comes back through the inverses of these changes to the same
    // values.
    if (CStaff* pStaff = m_pSystemManager->GetStaff(0))
        pStaff->RecordOwnValues(pManager);
    if (CSystem* pSystem = m_pSystemManager->GetFirstSystem()) {
        for (int nKind = CSystem::paramVerticalGap; nKind < CSystem::paramCount; ++nKind)
            pSystem->SetLayoutParamRecorded(pManager, nKind, pSystem->GetLayoutParam(nKind));
    }
    pManager->RecordOperation(std::make_unique<COpPartPageTemplates>(this, m_pageList));
    // The name is changed to an empty one only so that the step holds the old one. For a part
    // called Piano the inverse of this change sets Piano again.
    pManager->RecordOperation(std::make_unique<COpPartName>(this, CString()));
    // The header switches and distances.
    for (int nIndex = 3; nIndex >= 0; --nIndex)
        pManager->RecordOperation(std::make_unique<COpPartParam>(this, nIndex, 0));
    // The score's drum track plays through no part once its part went;
    // undo gives it this part again.
    if (m_pScore->GetDrumTrackPart() == this)
        pManager->RecordOperation(std::make_unique<COpScoreDrumTrack>(m_pScore, m_pScore->GetDrumTrack(), 0));
    // The removal has to be the last change recorded. Undo runs backwards, so it brings the part
    // back first, and the inverses of the changes above then find a part to work on.
    pManager->RecordOperation(std::make_unique<COpPartDel>(this));
    pManager->EndOperation();
}

void CPart::NormalizeStaffGrouping(COperationManager* pManager)
{
    CStaffGroupingSnapshot grouping(this);
    grouping.Normalize();
    grouping.Apply(pManager);
}

// Moves the images, pages and systems of the other part to the end of this one. Both parts need at
// least one system, which is checked before anything changes. The other part is used up by this:
// its image slots are left empty.
BOOL CPart::AppendPart(CPart& other, BOOL bAlignBottom)
{
    CSystemManager* pOther = other.GetSystemManager();
    if (m_pSystemManager == nullptr || pOther == nullptr || m_pSystemManager->GetSystemCount() == 0
        || pOther->GetSystemCount() == 0)
        return FALSE;
    // The shift uses the number of images here before the others are added. With 3 images in this
    // part, image page 0 of the other becomes 3, which is where its image lands below. Done after
    // the loop, the count would already include the new ones.
    pOther->ShiftImagePages(GetPageImageCount());
    for (auto& pImage : other.m_pageImages)
        m_pageImages.push_back(std::move(pImage));
    m_pageList.AppendPages(other.m_pageList.pages);
    return m_pSystemManager->AppendManager(*pOther, bAlignBottom);
}

namespace {

// Instrument templates of the built-in list that recognition hands out.
constexpr int RECOGNISED_PIANO_RIGHT_TEMPLATE = 0;
constexpr int RECOGNISED_PIANO_LEFT_TEMPLATE = 1;
constexpr int RECOGNISED_GUITAR_TEMPLATE = 9;
constexpr int RECOGNISED_BASS_TEMPLATE = 13;

// The property ids of a line-up are consecutive: staff i reads its template from nFirstProperty +
// i and falls back to defaults[i]. Entries past the staff count only fill the array.
struct RecognisedLineUp {
    UINT nFirstProperty;
    std::array<int, 4> defaults;
};

// By regular staff count 1 to 4: the first property and the defaults.
constexpr std::array<RecognisedLineUp, 4> RECOGNISED_LINE_UPS = {{
    {PROPERTY_RECOGNISED_SOLO_TEMPLATE, {9, 0, 0, 0}},
    {PROPERTY_RECOGNISED_DUO_TEMPLATES, {0, 1, 0, 0}},
    {PROPERTY_RECOGNISED_TRIO_TEMPLATES, {24, 0, 1, 0}},
    {PROPERTY_RECOGNISED_QUARTET_TEMPLATES, {66, 67, 0, 1}},
}};

} // namespace

// Gives a recognised part its instruments. One to four regular staves take templates from the
// user's settings, larger line-ups get numbered names, and tablature staves are set last. It
// passes a null operation manager throughout, so the changes are not part of an undo step.
void CPart::SetupAfterRecognition(const ILyricDictionary* pDictionary, CProgressInterface* pProgress)
{
    CSystemManager* pSystems = m_pSystemManager.get();
    if (pSystems == nullptr)
        return;
    pSystems->PostProcessRecognizedPart(nullptr, pDictionary, pProgress);

    const int nRegular = pSystems->CountRegularStaves();
    if (nRegular >= 1 && nRegular <= static_cast<int>(RECOGNISED_LINE_UPS.size())) {
        // The table starts with one staff, so the entry is the count minus 1. Three staves use
        // entry 2, whose defaults 24, 0 and 1 put a piano pair below the top staff.
        const RecognisedLineUp& lineUp = RECOGNISED_LINE_UPS[static_cast<size_t>(nRegular - 1)];
        for (int i = 0; i < nRegular; ++i) {
            const int nTemplate = GetSettingIntOr(lineUp.nFirstProperty + static_cast<UINT>(i),
                                                  lineUp.defaults[static_cast<size_t>(i)]);
            pSystems->GetRegularStaff(i)->SetTemplate(nullptr, nTemplate);
        }
        // Piano pairs are recognised by their templates, so this must come after the templates are
        // set. It looks at each two neighbouring staves, and therefore also finds the pair at the
        // bottom of a trio or quartet.
        for (int i = 0; i + 1 < nRegular; ++i) {
            CStaff* pUpper = pSystems->GetRegularStaff(i);
            CStaff* pLower = pSystems->GetRegularStaff(i + 1);
            if (pUpper->GetTemplateIndex() == RECOGNISED_PIANO_RIGHT_TEMPLATE
                && pLower->GetTemplateIndex() == RECOGNISED_PIANO_LEFT_TEMPLATE)
                pSystems->SetVoicePansApart(nullptr, pUpper, pLower);
        }
        if (nRegular == 2)
            pSystems->SetTwoStaffBraceFlags(nullptr);
    } else if (nRegular > static_cast<int>(RECOGNISED_LINE_UPS.size())) {
        for (int i = 0; i < nRegular; ++i) {
            CString strName;
            CString strAbbreviation;
            strName.Format(IDS_RECOGNISED_PART_NAME, i + 1);
            strAbbreviation.Format(IDS_RECOGNISED_PART_ABBREVIATION, i + 1);
            pSystems->GetRegularStaff(i)->SetNameAndAbbreviation(nullptr, strName, strAbbreviation);
        }
    }
    pSystems->MergeAdjacentOssiaStaves();

    // The list is fetched after the ossia staves were merged, as that can change the staves. The
    // names are cleared before the template is set. Six lines in the first measure mean the guitar
    // template; any other count, or no first measure, means the bass one.
    for (CStaff* pStaff : pSystems->GetStaves()) {
        if (!pStaff->IsTablature())
            continue;
        const CMeasure* pFirst = pStaff->GetMeasure(0);
        pStaff->SetNameAndAbbreviation(nullptr, CString(), CString());
        pStaff->SetTemplate(nullptr, pFirst != nullptr && pFirst->GetStaffLineCount() == 6
                                         ? RECOGNISED_GUITAR_TEMPLATE
                                         : RECOGNISED_BASS_TEMPLATE);
    }
    pSystems->ReorderVoicesOfDisplayedStaves(nullptr);
}

// Tidies the whole part in one undo step. Repeated key signatures and redundant clefs are removed
// whatever the options say; the stages after that run only when chosen. The spacing stage also
// needs a reference system, and is passed over without one.
void CPart::UnifyScore(COperationManager* pManager, CProgressInterface* pProgress,
                       const tagUnifyScoreOptions& options, const CSystem* pReference)
{
    CSystemManager* pSystems = m_pSystemManager.get();
    if (pSystems == nullptr)
        return;
    constexpr int UNIFY_STEPS = 6;
    if (pManager != nullptr)
        pManager->BeginOperation(IDS_UNIFY_SCORE);
    if (pProgress != nullptr)
        pProgress->BeginSubRange(UNIFY_STEPS);
    // The step is reported after each stage even if the stage was switched off, so the progress
    // runs evenly to its end.
    const auto nextStep = [pProgress](int nStep) {
        if (pProgress != nullptr)
            pProgress->SetStep(nStep);
    };
    pSystems->RemoveRepeatedKeySignatures(pManager, pProgress);
    nextStep(1);
    pSystems->RemoveRedundantClefs(pManager, pProgress);
    nextStep(2);
    if (options.bKeySignatures) {
        // Basis 1 keeps only the first key signature of the part. Any other value evens out the
        // keys within each system and lets them differ between systems.
        if (options.nKeyBasis == 1) {
            pSystems->KeepFirstKeySignatureOnly(pManager);
        } else
            pSystems->UnifyKeySignaturesPerSystem(pManager);
    }
    nextStep(3);
    if (options.bTimeSignatures)
        pSystems->KeepFirstTimeSignatureOnly(pManager);
    nextStep(4);
    if (options.bClefs)
        pSystems->KeepFirstClefOnly(pManager, options.bParseForChanges);
    nextStep(5);
    if (options.bSpacing && pReference != nullptr)
        pSystems->CopySystemLayoutFrom(pManager, pReference);
    if (pProgress != nullptr)
        pProgress->EndSubRange();
    if (pManager != nullptr)
        pManager->EndOperation();
    InvalidateLayout();
}

// A part that is in no score, such as a fresh clone, has nobody to lay it out, so the call does
// nothing.
void CPart::InvalidateLayout()
{
    if (m_pScore != nullptr)
        m_pScore->InvalidateLayout(this);
}

void CPart::RefreshLayout(BOOL bContinuous)
{
    if (m_pSystemManager)
        m_pSystemManager->Paginate(m_layoutPages, m_pageList, bContinuous);
}

// Indices outside the pages give null. GetNeighbourPage relies on this for the page before the
// first and after the last.
CLayoutPage* CPart::GetLayoutPage(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLayoutPageCount())
        return nullptr;
    return m_layoutPages[static_cast<size_t>(nIndex)].get();
}

int CPart::IndexOfLayoutPage(const CLayoutPage* pPage) const
{
    const auto it = std::find_if(m_layoutPages.begin(), m_layoutPages.end(),
                                 [pPage](const auto& pOwned) { return pOwned.get() == pPage; });
    return it == m_layoutPages.end() ? -1 : static_cast<int>(it - m_layoutPages.begin());
}

CLayoutPage* CPart::GetNeighbourPage(const CLayoutPage* pPage, Direction direction) const
{
    const int nIndex = IndexOfLayoutPage(pPage);
    // A page that is not in the list has to be caught here. Its index of -1 plus a step of 1 would
    // be 0 and would wrongly give the first page.
    return nIndex < 0 ? nullptr : GetLayoutPage(nIndex + StepOf(direction));
}

CLayoutLine* CPart::FindLineByBarNumber(int n) const
{
    for (const auto& pPage : m_layoutPages) {
        if (CLayoutLine* pLine = pPage->FindLineByBarNumber(n))
            return pLine;
    }
    return nullptr;
}

CLayoutLine* CPart::FindLineOfSystem(const CSystem* pSystem) const
{
    for (const auto& pPage : m_layoutPages) {
        if (CLayoutLine* pLine = pPage->FindLineOfSystem(pSystem))
            return pLine;
    }
    return nullptr;
}

void CPart::RegisterPageGeometry(CPaintContext& context)
{
    for (const auto& pPage : m_layoutPages)
        pPage->RegisterGeometry(context);
}

void CPart::LayoutPageRows(CPaintContext& context)
{
    for (const auto& pPage : m_layoutPages)
        pPage->LayoutRows(context);
}

void CPart::DrawPages(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip)
{
    // A page outside the clip costs nothing: its rows keep their items
    // unbuilt until they are drawn or asked for.
    for (const auto& pPage : m_layoutPages) {
        if (context.IsPageInClip(pPage.get(), pClip))
            pPage->Draw(context, pEditing, pClip);
    }
}

// Stores the value directly, with no undo and no layout refresh; SetParam is the way to make a
// recorded change. Any value other than 0 turns a header switch on.
void CPart::ApplyParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case 0:
        m_bHeaderSwitch0 = nValue != 0;
        break;
    case 1:
        m_bHeaderSwitch1 = nValue != 0;
        break;
    case 2:
        m_nHeaderDistance2 = nValue;
        break;
    case 3:
        m_nHeaderDistance3 = nValue;
        break;
    default:
        break;
    }
}

// Null means either an index out of range or an empty slot, so callers need just one check for
// both.
const tagPageImage* CPart::GetPageImage(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPageImageCount())
        return nullptr;
    return m_pageImages[nIndex].get();
}

// Puts an image into a slot, or empties the slot when the path is empty. An image that fails to
// load is still kept, with its path and page, so that the document can save them again and the
// missing file can be named or searched for. The result tells whether it loaded; emptying a slot
// counts as success.
bool CPart::SetPageImage(int nIndex, const CString& strPath, int nPage, const CString& strFolder,
                         const CString& strDocumentPath)
{
    if (nIndex < 0)
        return false;
    // The slots in between are created empty. Setting index 2 in a part without images makes three
    // slots, of which 0 and 1 hold nothing.
    if (nIndex >= GetPageImageCount())
        m_pageImages.resize(nIndex + 1);
    // The old image is destroyed before the path is used, so strPath must not refer to memory the
    // old image owns.
    m_pageImages[nIndex].reset();
    if (strPath.IsEmpty())
        return true;
    auto pImage = std::make_unique<tagPageImage>(strPath.ToStdString(), nPage);
    const bool bLoaded = pImage->Load(strFolder, strDocumentPath);
    m_pageImages[nIndex] = std::move(pImage);
    return bLoaded;
}

bool CPart::GetPageImageInfo(int nIndex, CString& strPath, int& nPage) const
{
    const tagPageImage* pImage = GetPageImage(nIndex);
    if (pImage == nullptr)
        return false;
    strPath = CString(pImage->path);
    nPage = pImage->page;
    return true;
}

bool CPart::AllPageImagesLoaded() const
{
    // Empty slots have nothing to load and count as loaded, so a part without any images gives
    // true.
    return std::ranges::all_of(m_pageImages, [](const auto& pImage) { return !pImage || pImage->loaded; });
}

// Looks below the user's home folder for the images that did not load and puts in files with the
// same title. It returns true when every image is loaded in the end, and false as well when the
// user cancels.
bool CPart::FindMissingPageImages(CProgressInterface* pProgress)
{
    std::vector<CString> files;
    bool bListed = false;
    for (int nIndex = 0; nIndex < GetPageImageCount(); ++nIndex) {
        const tagPageImage* pImage = GetPageImage(nIndex);
        if (pImage == nullptr || pImage->loaded)
            continue;
        // The home folder is listed once, and only when an image is missing.
        if (!bListed) {
            files = ListFilesBelow(GetUserFolder(USER_FOLDER_HOME));
            bListed = true;
        }
        // Path and page are copied out because SetPageImage destroys the image that pImage points
        // to. They are still needed for the next candidate and for putting the old path back.
        const CString strOriginal(pImage->path);
        const int nPage = pImage->page;
        const CString strTitle = PathGetTitle(strOriginal);
        bool bFound = false;
        for (const CString& strFile : files) {
            if (pProgress != nullptr && pProgress->IsCancelled())
                return false;
            // Only the title is compared, so a file in another folder matches. If a match does not
            // load, the search goes on with the next file of that title.
            if (PathGetTitle(strFile) == strTitle && SetPageImage(nIndex, strFile, nPage, CString(), CString())) {
                bFound = true;
                break;
            }
        }
        // Files that failed to load must not replace the path the document knew.
        if (!bFound)
            SetPageImage(nIndex, strOriginal, nPage, CString(), CString());
    }
    return AllPageImagesLoaded();
}

// Adds one row for each image slot, empty ones included, so the rows stay in step with the slot
// indices. Page numbers are shown from 1; an empty slot shows 0 in all number columns.
void CPart::ListPageImages(CListCtrl* pList, int nPartIndex) const
{
    if (pList == nullptr)
        return;
    const auto setColumn = [pList](int nRow, int nColumn, int nValue) {
        CString strValue;
        strValue.Format("%d", nValue);
        pList->SetItemText(nRow, nColumn, strValue);
    };
    for (int nIndex = 0; nIndex < GetPageImageCount(); ++nIndex) {
        const tagPageImage* pImage = GetPageImage(nIndex);
        const int nRow = pList->InsertItem(pList->GetItemCount(), pImage != nullptr ? pImage->path.c_str() : "");
        setColumn(nRow, 1, pImage != nullptr ? pImage->page + 1 : 0);
        setColumn(nRow, 2, pImage != nullptr ? pImage->pageCount : 0);
        setColumn(nRow, 3, pImage != nullptr ? nPartIndex : 0);
        setColumn(nRow, 4, pImage != nullptr ? nIndex : 0);
    }
    // Layout pages beyond the images get blank rows. With 3 image slots and 5 pages, two rows are
    // added.
    for (int nPage = GetPageImageCount(); nPage < GetLayoutPageCount(); ++nPage)
        pList->InsertItem(pList->GetItemCount(), "");
}

// Drops every cached bitmap and leaves one empty entry per image slot, which DrawPageImages fills
// when a page is first drawn.
void CPart::MakeBitmapCache(PageBitmapCache& cache) const
{
    cache.clear();
    cache.resize(m_pageImages.size());
}

// Makes the bitmap of one page image, sized for the zoom and the page. Only an image that is not
// loaded fills strMessage; an empty slot, too little image data or a failed conversion gives null
// without a message.
std::unique_ptr<CBitmap> CPart::MakePageBitmap(int nIndex, double dZoom, int nPageWidth, int nPageHeight,
                                               CString& strMessage) const
{
    const tagPageImage* pImage = GetPageImage(nIndex);
    if (pImage == nullptr)
        return nullptr;
    if (!pImage->loaded) {
        CString strFormat;
        strFormat.LoadString(IDS_IMAGE_NOT_FOUND);
        strMessage.Format(strFormat, pImage->path.c_str(), pImage->page + 1);
        return nullptr;
    }
    const PageImageBitmap& image = pImage->bitmap;
    const double dScale = GetImageScale(SIZE{nPageWidth, nPageHeight}, pImage->resolution,
                                        SIZE{image.width, image.height});
    // The zoom is a percentage, hence the division by 100. An image 2480 wide at zoom 50 and scale
    // 0.5 becomes 620 wide.
    const int nWidth = static_cast<int>(image.width * dZoom * dScale / 100);
    const int nHeight = static_cast<int>(image.height * dZoom * dScale / 100);
    // Rows of whole 32-bit words, bottom-up, as device-independent bitmaps hold them.
    const size_t nStride = (static_cast<size_t>(image.width) + 31) / 32 * 4;
    // The data must cover all rows before the pointer is handed on, as the call gets no length. A
    // width of 100 needs 4 words or 16 bytes a row, so 50 rows need 800 bytes.
    if (image.bits.size() < nStride * static_cast<size_t>(image.height))
        return nullptr;
    auto pBitmap = std::make_unique<CBitmap>();
    if (!pBitmap->SetMonochromeBits(nWidth, nHeight, image.width, image.height, image.bits.data(), false, false))
        return nullptr;
    return pBitmap;
}

// Bitmaps are made on first use and then kept, and the cache does not note the zoom or page size
// they were made for. The caller has to reset it with MakeBitmapCache when either changes or when
// an image is replaced. A null clip draws every page.
void CPart::DrawPageImages(CPaintContext& context, const RECT* pClip, PageBitmapCache& cache) const
{
    if (cache.size() < m_pageImages.size())
        cache.resize(m_pageImages.size());
    for (const auto& pPage : m_layoutPages) {
        // The context's page table holds the pages it placed, by their own
        // key: a page it did not place is not shown.
        if (pClip != nullptr && (!context.HasPage(pPage.get()) || !context.IsPageInClip(pPage.get(), pClip)))
            continue;
        // As an unsigned value a negative page index becomes very large, so the comparison with
        // the cache size also turns it away.
        const size_t nIndex = static_cast<size_t>(pPage->GetPageIndex());
        CString strMessage;
        // A page whose bitmap could not be made keeps its empty entry and is tried again at each
        // drawing. This is what makes the message for a missing image appear every time.
        if (nIndex < cache.size() && !cache[nIndex]) {
            const SIZE size = pPage->GetSize();
            cache[nIndex] = MakePageBitmap(static_cast<int>(nIndex), context.GetZoom(), size.cx, size.cy, strMessage);
        }
        // Pages beyond the image slots are still passed to DrawImage, with a null bitmap.
        CBitmap* pBitmap = nIndex < cache.size() ? cache[nIndex].get() : nullptr;
        pPage->DrawImage(context, pBitmap, pClip);
        if (!strMessage.IsEmpty())
            context.DrawPageMessage(pPage.get(), strMessage, pClip);
    }
}

} // namespace tv
