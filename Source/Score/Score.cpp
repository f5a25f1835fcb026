/*
 * Owns the parts of a score and its score-wide values (title, default tempo, text styles,
 * instrument templates, drum track) and takes them through building, loading, saving, layout and
 * the link to the MIDI model. Loading has a fixed order: the score record lists the parts, the
 * other records are read as loose objects, unreachable ones are dropped, the parts are adopted,
 * the remainder is linked, and only then are ids, clefs and time positions settled. Several edits
 * come in pairs, one recording an operation and one acting directly without history. The parts own
 * the layout pages; the score keeps plain pointers to them in one list and a revision number that
 * steps when the layout changes.
 */
#include "Score/Score.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/BarlineChunk.h"
#include "Score/Chunk.h"
#include "Score/DurationChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/LegacyZuzReader.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/NewRirSettings.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/PercussionMap.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/ZuzObjectReader.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/ScoreSettingsOperations.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <string>

namespace tv {

namespace {

// The application's view mode, 0 .. 3; the default where the settings are
// missing or hold something else.
int ReadLayoutModeSetting()
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Without a visible set the getter answers 0, a mode of its own.
    if (!pSettings || !pSettings->GetVisibleSet())
        return DEFAULT_LAYOUT_MODE;
    // A stored 5 lies outside 0 .. 3 and gives the default mode.
    const int nMode = pSettings->GetVisibleInt(PROPERTY_LAYOUT_MODE);
    return nMode >= 0 && nMode <= 3 ? nMode : DEFAULT_LAYOUT_MODE;
}

// Guards the index into the two volume arrays: the getters answer 0 and the setter does nothing
// for a device outside them.
bool IsDevice(int nDevice)
{
    return nDevice >= 0 && nDevice < DEVICE_VOLUME_COUNT;
}

// The oldest version the reader of the current layout reads.
constexpr WORD ZUZ_VERSION_CURRENT_LAYOUT = 512;

// Version gates of the score record's fields.
constexpr WORD ZUZ_VERSION_DRUM_PART_ID = 513;
// The gates are sorted by version, not by place in the record: ReadBody takes the device volumes
// (528) first, then pan and volume (525), and this flag (516) last.
constexpr WORD ZUZ_VERSION_FRESH_RECOGNITION = 516;
constexpr WORD ZUZ_VERSION_DRUM_PAN_VOLUME = 525;
constexpr WORD ZUZ_VERSION_DEVICE_VOLUMES = 528;
constexpr WORD ZUZ_VERSION_RESERVED_BLOCK = 581;

// A block that some files carry after the document properties and that
// nothing uses: a value, a byte string, a list of 2-byte entries, and two
// lists of flagged 8-byte entries. Every count is checked against what
// remains before it is skipped.
BOOL SkipReservedSettingsBlock(CZuzReader& reader)
{
    reader.Skip(4);
    // A length with its top bit set becomes a large positive skip through the cast, not a step
    // backwards.
    reader.Skip(static_cast<DWORD>(reader.ReadInt(4)));
    // The 64-bit factor keeps the product from wrapping: 0x80000000 entries give 4294967296 bytes,
    // where 32 bits would give 0.
    reader.Skip(2LL * static_cast<DWORD>(reader.ReadInt(4)));
    for (int nList = 0; nList < 2 && !reader.IsExhausted(); ++nList) {
        const DWORD dwCount = static_cast<DWORD>(reader.ReadInt(4));
        // An entry takes one byte when its flag is 0 and nine otherwise, so the count alone does
        // not give the size. The test for exhaustion ends the loop with the data, however large
        // the count is.
        for (DWORD i = 0; i < dwCount && !reader.IsExhausted(); ++i) {
            if (reader.ReadInt(1) != 0)
                reader.Skip(8);
        }
    }
    return !reader.IsExhausted();
}

// Whether the object's pending list holds ids of objects it owns once
// linked. Back references (a measure's system and staff, a chunk's owner)
// and a staff's measures, which the systems own, are not followed.
bool ListNamesOwnedObjects(LONG tag, size_t nList)
{
    if (tag == CPart::TAG)
        return nList == CPart::STAFF_ID_LIST || nList == CPart::SYSTEM_ID_LIST;
    if (tag == CStaff::TAG)
        return nList == CStaff::SPANNER_ID_LIST;
    if (tag == CSystem::TAG)
        return nList != CSystem::PART_ID_LIST;
    if (tag == CMeasure::TAG)
        return nList == CMeasure::CHUNK_ID_LIST || nList == CMeasure::KEY_SIGNATURE_ID_LIST;
    // In the remaining objects, the chunks, list 0 is the back reference to the owner; the later
    // lists name what the chunk owns.
    return nList != 0;
}

// The containers of the score's grid. A chunk's list that names one of them is not followed by
// DropUnreachableObjects, as a chunk cannot own a part, staff, system or measure.
bool IsStructuralTag(LONG tag)
{
    return tag == CPart::TAG || tag == CStaff::TAG || tag == CSystem::TAG || tag == CMeasure::TAG;
}

// Before anything is linked, drops every object that no chain of owning
// references from the parts reaches: records no container lists. Linking
// would give them no owner, and they must not take part in it. The id map,
// built over the whole load, is left naming only what stays, for the
// linking.
void DropUnreachableObjects(CLoadedObjects& objects, const std::vector<CPart*>& parts, CObjectIdMap& idMap)
{
    BuildObjectIdMap(objects.GetObjects(), idMap);
    // The map holds one entry per id, so fewer entries than objects mean that an id occurs twice:
    // 100 objects with 99 ids give false here.
    const bool bUniqueIds = idMap.size() == objects.GetObjects().size();
    CFlatHashMap<const CScoreObject*, bool> reached;
    reached.Reserve(objects.GetObjects().size());
    for (const CPart* pPart : parts)
        reached.Add(pPart, true);
    // The walk starts at the parts and keeps its own stack, so a long chain of references costs
    // heap memory and not call depth.
    std::vector<const CScoreObject*> pending(parts.begin(), parts.end());
    while (!pending.empty()) {
        const CScoreObject* pObject = pending.back();
        pending.pop_back();
        const auto& lists = pObject->GetReferenceLists();
        const bool bStructural = IsStructuralTag(pObject->GetTag());
        for (size_t nList = 0; nList < lists.size(); ++nList) {
            if (!ListNamesOwnedObjects(pObject->GetTag(), nList))
                continue;
            for (const int nId : lists[nList]) {
                CScoreObject* pNamed = idMap.Get(nId);
                if (pNamed == nullptr || (!bStructural && IsStructuralTag(pNamed->GetTag())))
                    continue;
                // Add reports whether the object was new. Each object is therefore pushed once,
                // and references that run in a circle still come to an end.
                if (reached.Add(pNamed, true))
                    pending.push_back(pNamed);
            }
        }
    }
    // From here the map still holds pointers to objects that are gone, so one of the two branches
    // below must run before the map is used for linking.
    objects.KeepOnly([&reached](const CScoreObject* pObject) { return reached.Contains(pObject); });
    // With an id used twice, a dropped object may have hidden one that stays.
    if (!bUniqueIds) {
        BuildObjectIdMap(objects.GetObjects(), idMap);
        return;
    }
    // In place: the ids of the dropped objects name nothing.
    idMap.ForEach([&reached](int, CScoreObject*& pObject) {
        // The pointer of a dropped object is compared but not followed.
        if (pObject != nullptr && !reached.Contains(pObject))
            pObject = nullptr;
    });
}

// What the parts own once linked: staves, systems, their measures and
// barlines and everything these collect; sorted, to be searched.
std::vector<const CScoreObject*> CollectOwnedObjects(const std::vector<std::unique_ptr<CPart>>& parts)
{
    CScoreObjectList owned;
    for (const auto& pPart : parts) {
        owned.push_back(pPart.get());
        const CSystemManager& manager = *pPart->GetSystemManager();
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            if (CStaff* pStaff = manager.GetStaff(s))
                pStaff->CollectInto(owned);
        }
        for (int k = 0; k < manager.GetSystemCount(); ++k) {
            CSystem* pSystem = manager.GetSystem(k);
            if (pSystem == nullptr)
                continue;
            pSystem->CollectInto(owned);
            for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
                // The system's measures are added here one by one, and its two barlines below,
                // beside what the system itself collects.
                if (CMeasure* pMeasure = pSystem->GetMeasure(s))
                    owned.push_back(pMeasure);
            }
            for (CBarlineChunk* pBarline : {pSystem->GetLeftBarline(), pSystem->GetRightBarline()}) {
                if (pBarline != nullptr)
                    pBarline->CollectInto(owned);
            }
        }
    }
    // std::less gives a total order even for pointers into unrelated objects, which the plain
    // operator does not promise. LinkObjects has to search with the same comparison.
    std::vector<const CScoreObject*> sorted(owned.begin(), owned.end());
    std::sort(sorted.begin(), sorted.end(), std::less<>());
    return sorted;
}

// Matches the part records to the 'scor' record's list: every listed id
// must name exactly one part record and every part record must be listed;
// anything else is a damaged file, and a part left out would own objects
// nothing can reach. Fills partSlots in list order.
BOOL MatchListedParts(CZuzReader& reader, const CScoreObjectOrder& objects, const std::vector<int>& partIds,
                      std::vector<CPart*>& partSlots)
{
    // A null slot means that no record was found yet for the id at that place; the last check
    // looks for slots still null.
    partSlots.assign(partIds.size(), nullptr);
    for (CScoreObject* pObject : objects) {
        auto* pPart = TagCast<CPart>(pObject);
        if (pPart == nullptr)
            continue;
        bool bListed = false;
        for (size_t i = 0; i < partIds.size(); ++i) {
            if (partIds[i] != pPart->GetObjectId())
                continue;
            // Two kinds of repetition end here. A filled slot means a second record with this id;
            // bListed means the list names the id twice, as 5, 5 with one record 5 does at its
            // second entry.
            if (partSlots[i] != nullptr || bListed) {
                reader.MarkDamaged("part " + std::to_string(pPart->GetObjectId()) + " listed or stored twice");
                return FALSE;
            }
            partSlots[i] = pPart;
            bListed = true;
        }
        if (!bListed) {
            reader.MarkDamaged("part " + std::to_string(pPart->GetObjectId()) + " not listed");
            return FALSE;
        }
    }
    const auto missing = std::find(partSlots.begin(), partSlots.end(), nullptr);
    if (missing != partSlots.end()) {
        reader.MarkDamaged("listed part " + std::to_string(partIds[static_cast<size_t>(missing - partSlots.begin())])
                           + " missing");
        return FALSE;
    }
    return TRUE;
}

// One line for a file this program refuses; the user sees only a message.
void LogRefusedFile(const CZuzReader& reader, const std::string& strWhy)
{
    LOG(WARNING) << "ZUZ file \"" << reader.GetPath().GetString() << "\" refused: " << strWhy;
}

// Logs why the file is refused and tells the user that it is corrupted,
// naming it when the reader read one.
void ReportCorruptedZuzFile(const CZuzReader& reader, const std::string& strWhy)
{
    // The log gets the technical reason, the message box only the general text with the path above
    // it.
    LogRefusedFile(reader, strWhy);
    CString strText = LoadStringResource(IDS_FILE_CORRUPTED);
    if (!reader.GetPath().IsEmpty())
        strText = reader.GetPath() + "\n" + strText;
    AfxMessageBox(strText, MB_OK | MB_ICONERROR);
}

} // namespace

int NextLayoutRevision(int nRevision)
{
    // Unsigned arithmetic wraps 0x7FFFFFFF over to the negative values
    // without overflowing a signed int.
    const int nNext = static_cast<int>(static_cast<unsigned>(nRevision) + 1u);
    // 0 is left out of the sequence: -1 steps to 1, so no caller gets 0 back.
    return nNext == 0 ? 1 : nNext;
}

CScore::CScore()
    : CScoreObject(TAG, 0), m_pLayoutPools(std::make_unique<CLayoutPools>()), m_nLayoutMode(ReadLayoutModeSetting())
{
    // SetPageArrangement compares with the kept arrangement to see whether the long view is
    // entered or left, so a score that starts in continuous mode must start with this arrangement
    // as well.
    if (m_nLayoutMode == LAYOUT_MODE_CONTINUOUS)
        m_nPageArrangement = LAYOUT_MODE_CONTINUOUS;
    m_instrumentTemplates.LoadBuiltIn();
    // These values also stay for files older than version 528, which store no device volumes.
    m_deviceVolumesLeft.fill(DEVICE_VOLUME_FULL);
    m_deviceVolumesRight.fill(DEVICE_VOLUME_FULL);
}

// Defaulted here, where CPart and CLayoutPools are complete types, as destroying the unique_ptrs
// to them requires.
CScore::~CScore() = default;

IPropertiesOwner* CScore::GetDocumentProperties() const
{
    return m_pDocument != nullptr ? &m_pDocument->GetDocumentProperties() : nullptr;
}

CPart* CScore::GetPart(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPartCount())
        return nullptr;
    return m_parts[static_cast<size_t>(nIndex)].get();
}

// Takes ownership and ignores null. The layout is not refreshed here, so that adding several parts
// costs one refresh at the end, as in CreateFromPart.
void CScore::AddPart(std::unique_ptr<CPart> pPart)
{
    if (!pPart)
        return;
    pPart->SetScore(this);
    m_parts.push_back(std::move(pPart));
    RenumberParts();
}

// The direct insertion. The ids come from the caller, so that COpPartIns, which keeps the same
// list, can build the part again under the ids that other operations refer to.
CPart* CScore::InsertPartAt(int nIndex, int nPartId, int nStaffId, int nSystemId, int nMeasureId, int nLeftBarlineId,
                            int nRightBarlineId)
{
    // Parts are found by id, so a second part with the same id would be out of reach; null tells
    // that nothing was inserted.
    if (FindPartById(nPartId) != nullptr)
        return nullptr;
    auto pPart = std::make_unique<CPart>(nPartId);
    pPart->InitForScore(this, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
    CPart* pInserted = pPart.get();
    // With three parts an index of 9 appends and -1 inserts at the front. The raw pointer was
    // taken above because pPart is empty after the move.
    m_parts.insert(m_parts.begin() + std::clamp(nIndex, 0, GetPartCount()), std::move(pPart));
    RenumberParts();
    // A score with its MIDI model gives the part its MIDI part, under the
    // part's id as the whole build gives it, so that undo finds it again.
    if (CMidi* pMidi = GetMidi())
        AddMidiPart(*pMidi, pInserted);
    InvalidateLayout(nullptr);
    return pInserted;
}

// Passes the part's index on, so RenumberParts must have run after the part was put in.
void CScore::AddMidiPart(CMidi& midi, CPart* pPart)
{
    AddMidiPartFromScore(pPart, &midi, pPart->GetIndex(), GetDrumPan(), GetDrumVolume());
}

// Draws the six ids first and hands them either to the direct insertion or to an operation in a
// step of its own. Null means that the part was not inserted.
CPart* CScore::InsertPart(COperationManager* pManager, int nIndex)
{
    // Without a manager the ids come from the counter of the document, or from the score's own
    // when it has none.
    const auto nextId = [this, pManager] {
        return pManager ? pManager->NextObjectId() : GetObjectIdCounter().Next();
    };
    // The part's id first, then those of its first objects.
    const int nPartId = nextId();
    const int nStaffId = nextId();
    const int nSystemId = nextId();
    const int nMeasureId = nextId();
    const int nLeftBarlineId = nextId();
    const int nRightBarlineId = nextId();
    if (!pManager)
        return InsertPartAt(nIndex, nPartId, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
    pManager->BeginOperation(IDS_INSERT_PART);
    pManager->RecordOperation(std::make_unique<COpPartIns>(this, nIndex, nPartId, nStaffId, nSystemId, nMeasureId,
                                                           nLeftBarlineId, nRightBarlineId));
    pManager->EndOperation();
    // The operation returns no part, so the part is looked up by the id drawn for it.
    return FindPartById(nPartId);
}

// Makes a new score from a preset file or from a custom line-up. FALSE is returned when no
// template fits or the file does not load; the document is already set by then.
BOOL CScore::LoadTemplate(CScoreDocument* pDocument, CNewRirSettings& settings, CSystemTemplate& custom,
                          const CScorePageList& pageList, const CSystemTemplateList& list)
{
    m_pDocument = pDocument;
    const int nChosen = settings.systemType;
    // The last entry of the list and anything past it stand for a choice by staff count: with 10
    // entries, 9 and up are replaced by the template with as many staves as the custom one.
    if (nChosen >= list.GetCount() - 1) {
        const int nFound = list.FindByStaffCount(custom.staffCount);
        if (nFound < 0)
            return FALSE;
        settings.systemType = nFound;
    }
    const CSystemTemplate* pTemplate = list.GetTemplate(settings.systemType);
    if (pTemplate == nullptr)
        return FALSE;
    // Tests the original choice, because settings.systemType may have been replaced just above.
    const bool bCustom = nChosen == CUSTOM_SYSTEM_TEMPLATE;
    if (!bCustom) {
        CZuzReader reader(CString(":/templates/") + pTemplate->file, nullptr);
        if (!reader.LoadFile() || !LoadZuz(pDocument, reader))
            return FALSE;
        if (pTemplate->name == "IDR_ST_SYSTEM_DRUM")
            AddDrumTemplateHelp(GetObjectIdCounter().Next());
    }
    // After the file, since ReadBody fills the same template set.
    m_instrumentTemplates.LoadBuiltIn();
    for (const auto& pPart : m_parts) {
        if (const CSystemManager* pSystems = pPart->GetSystemManager()) {
            for (CStaff* pStaff : pSystems->GetStaves())
                pStaff->SyncTrackNameEvent(nullptr);
        }
    }
    if (bCustom) {
        // The custom line-up keeps the staves chosen for it and takes the
        // clefs and keys of the preset its staff count names.
        const int nStaves = std::min(custom.staffCount, CNewRirSettings::STAFF_TABLE_SIZE);
        // Both limits are needed: the first keeps the index inside the settings' staff tables, the
        // second inside the staves the template has.
        for (int j = 0; j < nStaves && j < pTemplate->staffCount; ++j) {
            const size_t n = static_cast<size_t>(j);
            custom.staves[n].clef = pTemplate->staves[n].clef;
            custom.staves[n].keyOffset = pTemplate->staves[n].keyOffset;
            settings.staffClefs[n] = custom.staves[n].clef;
            settings.staffKeys[n] = custom.staves[n].keyOffset;
        }
    }
    // Title and composer, like the tempo below, are set after the file was read; otherwise
    // ReadBody would replace the user's choice with the preset's values.
    m_strTitle = settings.title;
    m_strComposer = settings.composer;
    // Without history: a new document starts with an empty undo list.
    if (bCustom)
        BuildFromSettings(0, nullptr, settings, custom, pageList);
    ApplyDefaultTempo(settings.tempoBeat, settings.tempoDotted, settings.tempo);
    RenumberParts();
    InvalidateLayout(nullptr);
    if (!bCustom) {
        // A preset's file brings its own pages: the chosen paper replaces
        // them, the lines keeping their bars.
        ApplyPageTemplates(nullptr, pageList, TRUE, nullptr);
        InvalidateLayout(nullptr);
    }
    return TRUE;
}

// Gives each part the chosen paper and page defaults, with one progress step per part. Without a
// manager the change has no history.
void CScore::ApplyPageTemplates(COperationManager* pManager, const CScorePageList& pageList, BOOL bRelayout,
                                CProgressInterface* pProgress)
{
    if (pProgress != nullptr)
        pProgress->BeginSubRange(GetPartCount());
    for (const auto& pPart : m_parts) {
        // Starts from a copy of the part's own list and replaces four fields, so whatever else the
        // part keeps there stays as it was.
        CScorePageList pages = pPart->GetPageList();
        pages.mode = pageList.mode;
        pages.paperKind = pageList.paperKind;
        pages.orientation = pageList.orientation;
        pages.defaults = pageList.defaults;
        pPart->SetPageTemplates(pManager, pages, bRelayout, pProgress);
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

void CScore::AddDrumTemplateHelp(int nId)
{
    // Above the staff, in front of the measure's notes.
    constexpr int HELP_PLACEMENT = 0x08803800;
    constexpr int HELP_LEFT_OF_NOTES = 4000;
    const CPart* pPart = GetPart(0);
    const CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    CMeasure* pMeasure = pSystems != nullptr ? pSystems->GetFirstMeasure(FALSE) : nullptr;
    if (pMeasure == nullptr)
        return;
    // Split as UTF-32, so that a cut cannot fall inside a character.
    const std::u32string help = Utf8ToUtf32(LoadStringResource(IDS_DRUM_TEMPLATE_HELP).GetString());
    size_t nLineEnd = help.find(U'\n');
    // With no line break nLineEnd is npos, substr takes the whole text and the loop below does not
    // run.
    CChunkTextList lines(help.substr(0, nLineEnd), 0);
    while (nLineEnd != std::u32string::npos) {
        const size_t nStart = nLineEnd + 1;
        nLineEnd = help.find(U'\n', nStart);
        // The count runs to the next break, or is npos for the last line. For "a", break, "b" the
        // first break is at 1, so the second line starts at 2 and reaches the end.
        lines.AddItem(help.substr(nStart, nLineEnd == std::u32string::npos ? nLineEnd : nLineEnd - nStart));
    }
    auto pHelp = std::make_unique<CTextChunk>(nId);
    // A measure not laid out yet has no width to place the text by.
    const int nWidth = pMeasure->GetLayoutWidth();
    if (nWidth > 0) {
        // A position left of the measure's start is a negative fraction of its width. With a
        // layout left of 1000 and a width of 20000 it is (-1000 - 4000) / 20000 = -0.25, a quarter
        // of a measure before the start.
        const double dFraction = static_cast<double>(-pMeasure->GetLayoutLeft() - HELP_LEFT_OF_NOTES) / nWidth;
        pHelp->SetPosition(static_cast<int>(dFraction * MEASURE_POSITION_END));
    }
    CMeasureSimplePosChunk::SetPlacementUndoable(pHelp.get(), nullptr, HELP_PLACEMENT);
    pHelp->SetText(nullptr, lines);
    // The text is complete before the measure takes it over; pHelp is empty afterwards.
    pMeasure->AdoptChunk(std::move(pHelp));
}

CPart* CScore::BuildFromSettings(int nIndex, COperationManager* pManager, const CNewRirSettings& settings,
                                 const CSystemTemplate& lineUp, const CScorePageList& pageList)
{
    // This step encloses the one InsertPart opens and the building of the part, so a user undoes
    // them together. It is closed below even when no part could be inserted.
    if (pManager)
        pManager->BeginOperation(IDS_INSERT_PART);
    CPart* pPart = InsertPart(pManager, nIndex);
    if (pPart != nullptr)
        pPart->BuildFromSettings(pManager, settings, lineUp, pageList);
    if (pManager)
        pManager->EndOperation();
    InvalidateLayout(nullptr);
    return pPart;
}

// Copies one part, or each of them when pPart is null, into a new score together with the
// score-wide values. The source stays unchanged.
std::unique_ptr<CScore> CScore::CreateFromPart(CScoreDocument* pDocument, const CPart* pPart) const
{
    auto pScore = std::make_unique<CScore>();
    // Comes first, since the document decides which counter GetObjectIdCounter returns on the next
    // line.
    pScore->SetDocument(pDocument);
    // Once for the whole score, so that the copies of several parts get
    // distinct ids.
    pScore->GetObjectIdCounter().SetValue(0);
    for (const auto& pSource : m_parts) {
        if (pPart != nullptr && pSource.get() != pPart)
            continue;
        std::unique_ptr<CPart> pCopy = pSource->Clone(pScore.get());
        if (pCopy == nullptr)
            continue;
        // The drum part must be the copy: a pointer to the source would tie the new score to the
        // lifetime of this one.
        if (pSource.get() == m_pDrumTrackPart)
            pScore->m_pDrumTrackPart = pCopy.get();
        pScore->AddPart(std::move(pCopy));
    }
    pScore->m_textStyles.Copy(m_textStyles);
    pScore->m_instrumentTemplates = m_instrumentTemplates;
    pScore->m_drumTrack = m_drumTrack;
    pScore->ApplyDefaultTempo(m_nBeatUnit, m_nDots, m_nBeatsPerMinute);
    pScore->m_strTitle = m_strTitle;
    pScore->m_strComposer = m_strComposer;
    pScore->m_bFreshRecognition = m_bFreshRecognition;
    pScore->InvalidateLayout(nullptr);
    return pScore;
}

// Runs the clean-up after recognition in passes over the whole score: one pass ends for the last
// part before the next begins. The calls get no recorder, except in
// ShareDynamicsAndRestoreColumns, which makes its own.
void CScore::PostProcessRecognition(const ILyricDictionary* pDictionary, CProgressInterface* pProgress)
{
    if (pProgress != nullptr)
        pProgress->BeginSubRange(static_cast<int>(m_parts.size()));
    for (const auto& pPart : m_parts) {
        pPart->SetupAfterRecognition(pDictionary, pProgress);
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
    ShareDynamicsAndRestoreColumns();
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pSystems = pPart->GetSystemManager())
            pSystems->RemoveRedundantClefs(nullptr, nullptr);
    }
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pSystems = pPart->GetSystemManager())
            pSystems->CopyParamsToHiddenStart(nullptr);
    }
    ApplyCutTimeTempo(nullptr);
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pSystems = pPart->GetSystemManager())
            pSystems->AlignChunksToMinimum(nullptr, CGuitarChordChunk::TAG, FALSE);
    }
}

void CScore::ShareDynamicsAndRestoreColumns()
{
    // The recorder lives for this call only. The cast gives null when the score has no document or
    // one without operations, so the score and the id counter are handed over explicitly.
    COperationManager recorder(dynamic_cast<COperationDocument*>(m_pDocument), nullptr, &GetObjectIdCounter());
    recorder.SetScoreOverride(this);
    recorder.BeginOperation(0);
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pSystems = pPart->GetSystemManager()) {
            pSystems->ShareHiddenDynamics(&recorder);
            pSystems->UpdateTimePositions();
        }
    }
    // The dynamics and time positions have changed, so the parts refresh their layout before
    // RestoreColumns goes over their pages.
    InvalidateLayout(nullptr);
    for (const auto& pPart : m_parts)
        for (const auto& pPage : pPart->GetLayoutPages())
            pPage->RestoreColumns(&recorder);
    recorder.EndOperation();
}

void CScore::FinishSystems(COperationManager* pRecorder)
{
    // One step, so that a recorder without history applies the moves too.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pSystems = pPart->GetSystemManager())
            pSystems->PullStartSymbolsIntoHiddenFirstMeasure(pRecorder);
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

// Looks only at the first system of the first part; a later change of meter has no influence on
// the default tempo.
void CScore::ApplyCutTimeTempo(COperationManager* pManager)
{
    const CPart* pFirst = GetPart(0);
    const CSystemManager* pSystems = pFirst != nullptr ? pFirst->GetSystemManager() : nullptr;
    const CSystem* pSystem = pSystems != nullptr ? pSystems->GetFirstSystem() : nullptr;
    const CTimeSignatureChunk* pMeter = pSystem != nullptr ? pSystem->GetTimeSignature() : nullptr;
    // 2/2 passes, and so does a 2 with a stored denominator of 0. 2/4 and 4/4 leave the tempo as
    // it is.
    if (pMeter == nullptr || pMeter->GetNumerator() != 2
        || (pMeter->GetDenominator() != 0 && pMeter->GetDenominator() != 2))
        return;
    // A half note at 60.
    SetDefaultTempo(pManager, 3, 0, 60);
}

// Moves the first part of a page's score into this one, either as a part of its own or appended to
// the last part. The page score is left without parts.
void CScore::MergePageScore(CScore& pageScore, BOOL bNewPart, BOOL bAlignBottom)
{
    if (pageScore.m_parts.empty())
        return;
    // The page's texts take this score's index of their recognition style.
    const CETextStyleMgr& pageStyles = pageScore.m_textStyles;
    std::map<int, int> styleMap;
    // The standard styles have the same index in each score and need no mapping, so the loop
    // starts behind them.
    for (int i = STANDARD_TEXT_STYLE_COUNT; i < pageStyles.GetSize(); ++i) {
        const LOGFONT& font = pageStyles.GetStyle(i).logFont;
        // A negative lfHeight is a character height, so -12 is looked up as 12. A style with this
        // size and slant is shared, and pages in the same type do not add it again.
        const int nPoints = -font.lfHeight;
        int nStyle = m_textStyles.FindRecognitionStyle(nPoints, font.lfItalic);
        if (nStyle < 0)
            nStyle = m_textStyles.AddRecognitionStyle(nPoints, font.lfItalic);
        styleMap[i] = nStyle;
    }
    std::unique_ptr<CPart> pPage = std::move(pageScore.m_parts.front());
    pageScore.m_parts.clear();
    // Done before the part joins, while its texts still carry the page's indexes; remapped later,
    // they could not be told from texts that already use this score's styles.
    if (CSystemManager* pPageSystems = pPage->GetSystemManager()) {
        pPageSystems->RemapTextStyles(nullptr, styleMap);
        // The page score's counter goes with the page score.
        pPageSystems->SetObjectIdCounter(&GetObjectIdCounter());
    }
    if (bNewPart || m_parts.empty()) {
        pPage->SetScore(this);
        m_parts.push_back(std::move(pPage));
        return;
    }
    // A page whose part has no system has nothing to join.
    m_parts.back()->AppendPart(*pPage, bAlignBottom);
}

void CScore::DeletePart(CPart* pPart, COperationManager* pManager)
{
    // The part must stand in this score at the index it claims. This turns away null, a part of
    // another score and a part that was already taken out.
    if (pPart == nullptr || GetPart(pPart->GetIndex()) != pPart)
        return;
    if (IsRecording(pManager))
        pManager->BeginOperation(IDS_DELETE_PART);
    pPart->Delete(pManager);
    RenumberParts();
    InvalidateLayout(nullptr);
}

// The direct removal: clears what refers to the part, destroys it and brings indexes and pages up
// to date. An index out of range changes nothing.
void CScore::RemovePartAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetPartCount())
        return;
    const auto it = m_parts.begin() + nIndex;
    // The drum part is a plain pointer into m_parts and would dangle after the erase.
    if (it->get() == m_pDrumTrackPart)
        m_pDrumTrackPart = nullptr;
    // A score part's partner is always a MIDI part.
    auto* pMidiPart = static_cast<CMidiPart*>((*it)->GetSyncPartner());
    // The MIDI part is reached through the score part, so it has to go before the score part does.
    if (pMidiPart != nullptr && pMidiPart->GetMidi() != nullptr)
        pMidiPart->GetMidi()->RemovePart(pMidiPart, TRUE);
    m_parts.erase(it);
    // Both must follow the erase: the parts behind it have moved up by one, and m_layoutPages
    // still holds pointers to pages of the destroyed part.
    RenumberParts();
    CollectLayoutPages();
}

CPart* CScore::FindPartById(int nId) const
{
    const auto it = std::find_if(m_parts.begin(), m_parts.end(),
                                 [nId](const auto& pPart) { return pPart->GetObjectId() == nId; });
    return it == m_parts.end() ? nullptr : it->get();
}

// The first of a chain of untyped lookups that leads by ids from part through staff or system and
// measure to a chunk and its children. Each expects exactly the pointer the step before it
// returned.
void* CScore::FindPart(int nId)
{
    return FindPartById(nId);
}

// A void pointer carries no type, so pPart must be a CPart and must not be null; neither is
// checked. The same holds for the lookups below.
void* CScore::FindStaffById(void* pPart, int nId)
{
    const CSystemManager* pManager = static_cast<CPart*>(pPart)->GetSystemManager();
    return pManager ? pManager->FindStaffById(nId) : nullptr;
}

void* CScore::FindSystemById(void* pPart, int nId)
{
    const CSystemManager* pManager = static_cast<CPart*>(pPart)->GetSystemManager();
    return pManager ? pManager->FindSystemById(nId) : nullptr;
}

void* CScore::FindMeasureById(void* pSystem, int nId)
{
    return static_cast<CSystem*>(pSystem)->FindMeasureById(nId);
}

void* CScore::FindChunkById(void* pMeasure, int nId)
{
    // Converted to CChunk before it becomes a void pointer, because FindChildById casts it back to
    // CChunk. With base classes the address of the derived object may differ from that of its
    // CChunk part.
    return static_cast<CChunk*>(static_cast<CMeasure*>(pMeasure)->FindChunkById(nId));
}

void* CScore::FindChildById(void* pParent, int nId)
{
    return static_cast<CChunk*>(pParent)->FindChildById(nId);
}

int CScore::IndexOfPart(const CPart* pPart) const
{
    const auto it = std::find_if(m_parts.begin(), m_parts.end(),
                                 [pPart](const auto& pOwned) { return pOwned.get() == pPart; });
    return it == m_parts.end() ? -1 : static_cast<int>(it - m_parts.begin());
}

CPart* CScore::GetFirstCopyMarkedPart() const
{
    const auto it = std::find_if(m_parts.begin(), m_parts.end(),
                                 [](const auto& pPart) { return pPart->IsCopyMarked(); });
    return it == m_parts.end() ? nullptr : it->get();
}

int CScore::CountPartsMarkedFromSelection()
{
    // Every part must set its mark, so no short-circuiting count.
    int nCount = 0;
    for (const auto& pPart : m_parts) {
        if (pPart->MarkFromSelection())
            ++nCount;
    }
    return nCount;
}

void CScore::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pPart : m_parts)
        pPart->CollectInto(objects);
}

// Refreshes the layout of one part, or of each part when pPart is null, in the pagination of the
// current mode.
void CScore::InvalidateLayout(CPart* pPart)
{
    const BOOL bContinuous = m_nLayoutMode == LAYOUT_MODE_CONTINUOUS;
    if (pPart != nullptr) {
        pPart->RefreshLayout(bContinuous);
    } else {
        for (const auto& pEach : m_parts)
            pEach->RefreshLayout(bContinuous);
    }
    // Stepped for a single part too, since the revision stands for the score as a whole.
    m_nLayoutRevision = NextLayoutRevision(m_nLayoutRevision);
}

void CScore::SetLayoutMode(int nMode)
{
    m_nLayoutMode = nMode;
    InvalidateLayout(nullptr);
}

void CScore::SetPageArrangement(int nArrangement)
{
    // Read before the member is overwritten; afterwards entering and leaving the long view could
    // not be told from a change between two page arrangements.
    const bool bWasLong = m_nPageArrangement == LAYOUT_MODE_CONTINUOUS;
    m_nPageArrangement = nArrangement;
    // Only the long view paginates differently.
    if ((nArrangement == LAYOUT_MODE_CONTINUOUS) != bWasLong)
        SetLayoutMode(nArrangement == LAYOUT_MODE_CONTINUOUS ? LAYOUT_MODE_CONTINUOUS : DEFAULT_LAYOUT_MODE);
    else
        m_nLayoutRevision = NextLayoutRevision(m_nLayoutRevision);
}

// Rebuilds the flat page list in part order. The pointers belong to the parts, so this has to run
// again whenever pages are made or destroyed.
void CScore::CollectLayoutPages()
{
    m_layoutPages.clear();
    for (const auto& pPart : m_parts) {
        for (const auto& pPage : pPart->GetLayoutPages()) {
            // The index counts through the whole score: if the first part has three pages, they
            // get 0 .. 2 and the next part starts at 3.
            pPage->SetScoreIndex(static_cast<int>(m_layoutPages.size()));
            m_layoutPages.push_back(pPage.get());
        }
    }
    m_nLayoutRevision = NextLayoutRevision(m_nLayoutRevision);
}

int CScore::IndexOfLayoutPage(const CLayoutPage* pPage) const
{
    const auto it = std::find(m_layoutPages.begin(), m_layoutPages.end(), pPage);
    return it == m_layoutPages.end() ? -1 : static_cast<int>(it - m_layoutPages.begin());
}

// Text spacing is computed once, after the pages of the last part are registered, so that it can
// take them all into account.
void CScore::RegisterPageGeometry(CPaintContext& context)
{
    for (const auto& pPart : m_parts)
        pPart->RegisterPageGeometry(context);
    context.ComputeTextSpacing();
}

bool CScore::SetPageImage(int nPart, int nIndex, const CString& strPath, int nPage)
{
    CPart* pPart = GetPart(nPart);
    // nPage counts from 1 and the part counts from 0, hence the minus one.
    return pPart != nullptr && pPart->SetPageImage(nIndex, strPath, nPage - 1, CString(), CString());
}

bool CScore::AllPageImagesLoaded() const
{
    // True for a score without parts or whose parts have nothing outstanding; HasPageImages tells
    // whether there are images at all.
    return std::ranges::all_of(m_parts, [](const auto& pPart) { return pPart->AllPageImagesLoaded(); });
}

bool CScore::HasPageImages() const
{
    return std::ranges::any_of(m_parts, [](const auto& pPart) { return pPart->GetPageImageCount() > 0; });
}

// Makes one entry per part, in part order and with the part noted in it, for DrawPageImages to
// match later.
void CScore::MakeBitmapCaches(std::vector<tagPartPageList>& lists) const
{
    lists.clear();
    lists.resize(m_parts.size());
    for (size_t i = 0; i < m_parts.size(); ++i) {
        lists[i].pPart = m_parts[i].get();
        m_parts[i]->MakeBitmapCache(lists[i].bitmaps);
    }
}

void CScore::DrawPageImages(CPaintContext& context, const RECT* pClip, std::vector<tagPartPageList>& lists) const
{
    for (size_t i = 0; i < std::min(lists.size(), m_parts.size()); ++i) {
        // Parts may have been inserted, moved or removed since the lists were made. An entry is
        // used only while its part still stands at the same place, so stale bitmaps are skipped
        // rather than drawn for another part.
        if (lists[i].pPart == m_parts[i].get())
            m_parts[i]->DrawPageImages(context, pClip, lists[i].bitmaps);
    }
}

void CScore::DrawPages(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip) const
{
    for (const auto& pPart : m_parts)
        pPart->DrawPages(context, pEditing, pClip);
}

// Goes by the collected list and not by the parts, so CollectLayoutPages must have run since the
// pages last changed.
void CScore::RelayoutPages()
{
    for (CLayoutPage* pPage : m_layoutPages)
        pPage->PrepareLines();
}

// Measures texts only. The widths take effect in the layout once InvalidateLayout runs, as
// LayoutWithPainter does next.
void CScore::LayoutParts(CDC* pDC)
{
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pManager = pPart->GetSystemManager())
            pManager->MeasureTexts(pDC);
    }
}

void CScore::LayoutWithPainter(CDC* pDC)
{
    LayoutParts(pDC);
    InvalidateLayout(nullptr);
}

// Needs three passes: the geometry of each part, then the text spacing derived from it, and only
// then the rows, which are laid out with that spacing in the context.
void CScore::LayoutForPainting(CPaintContext& context)
{
    for (const auto& pPart : m_parts)
        pPart->RegisterPageGeometry(context);
    context.ComputeTextSpacing();
    for (const auto& pPart : m_parts)
        pPart->LayoutPageRows(context);
}

// FALSE when there is no document, no view or no device context; nothing is measured then. On
// success the caller refreshes the layout, as LoadZuz does.
BOOL CScore::LayoutWithFirstView()
{
    CView* pView = m_pDocument != nullptr ? m_pDocument->GetFirstView() : nullptr;
    CDC* pDC = pView != nullptr ? pView->GetDC() : nullptr;
    if (pDC == nullptr)
        return FALSE;
    LayoutParts(pDC);
    pView->ReleaseDC(pDC);
    return TRUE;
}

void CScore::UpdateTimePositions()
{
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pManager = pPart->GetSystemManager())
            pManager->UpdateTimePositions();
    }
}

void CScore::ChainClefsAndKeys()
{
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pManager = pPart->GetSystemManager())
            pManager->ChainClefsAndKeys();
    }
}

void CScore::RefreshStaves()
{
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pManager = pPart->GetSystemManager())
            pManager->RefreshStaves();
    }
}

void CScore::RenumberBars()
{
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pManager = pPart->GetSystemManager())
            pManager->RenumberBars();
    }
}

void CScore::ApplyTimeSignatureLock()
{
    for (const auto& pPart : m_parts) {
        const CSystemManager* pManager = pPart->GetSystemManager();
        // The test for the manager sits in the loop condition, so a part without one is passed
        // over.
        for (int i = 0; pManager != nullptr && i < pManager->GetSystemCount(); ++i) {
            if (CSystem* pSystem = pManager->GetSystem(i))
                pSystem->UpdateMidiMeterLock();
        }
    }
}

void CScore::RefreshVerticalEvents()
{
    for (const auto& pPart : m_parts) {
        const CSystemManager* pManager = pPart->GetSystemManager();
        for (int i = 0; pManager != nullptr && i < pManager->GetSystemCount(); ++i) {
            const CSystem* pSystem = pManager->GetSystem(i);
            for (int nSlot = 0; pSystem != nullptr && nSlot < pSystem->GetMeasureCount(); ++nSlot) {
                const CMeasure* pMeasure = pSystem->GetMeasure(nSlot);
                if (pMeasure == nullptr)
                    continue;
                // Runs over a snapshot, so the loop stays valid even if refreshing an event
                // changes the measure's chunk list.
                for (CMeasureChunk* pChunk : pMeasure->GetChunkSnapshot()) {
                    if (auto* pEvent = TagCast<CVerticalEventChunk>(pChunk))
                        pEvent->RefreshVoices();
                }
            }
        }
    }
}

void CScore::GetDefaultTempo(int& nBeatUnit, int& nDots, int& nBeatsPerMinute) const
{
    nBeatUnit = m_nBeatUnit;
    nDots = m_nDots;
    nBeatsPerMinute = m_nBeatsPerMinute;
}

// The default tempo in quarter notes per minute: a half note at 60 gives 120, and so does a dotted
// quarter at 80.
int CScore::GetDefaultTempoValue() const
{
    const std::uint64_t nBeat = CDurationChunk::GetNoteValueLength(m_nBeatUnit, m_nDots);
    const std::uint64_t nQuarter = CDurationChunk::GetNoteValueLength(DEFAULT_BEAT_UNIT, 0);
    // Multiplied before dividing, in 64 bits, so neither precision nor high bits are lost on the
    // way. A negative tempo counts as 0, as it would become huge when converted to unsigned.
    return static_cast<int>(static_cast<std::uint64_t>(std::max(m_nBeatsPerMinute, 0)) * nBeat / nQuarter);
}

// The direct path, without history. Besides storing the three values it sets the MIDI model's
// first tempo, so that playback follows the score.
void CScore::ApplyDefaultTempo(int nBeatUnit, int nDots, int nBeatsPerMinute)
{
    m_nBeatUnit = nBeatUnit;
    m_nDots = nDots;
    m_nBeatsPerMinute = nBeatsPerMinute;
    CMidi* pMidi = GetMidi();
    if (CMidiTempo* pFirst = pMidi != nullptr ? pMidi->GetFirstTempo() : nullptr)
        pFirst->SetBpm(GetDefaultTempoValue());
}

// Opens a step of its own, unlike SetParam below, which records into the step the caller has open.
void CScore::SetDefaultTempo(COperationManager* pManager, int nBeatUnit, int nDots, int nBeatsPerMinute)
{
    if (!pManager) {
        ApplyDefaultTempo(nBeatUnit, nDots, nBeatsPerMinute);
        return;
    }
    pManager->BeginOperation(IDS_SET_DEFAULT_TEMPO);
    pManager->RecordOperation(std::make_unique<COpScoreDefaultTempo>(this, nBeatUnit, nDots, nBeatsPerMinute));
    pManager->EndOperation();
}

void CScore::SetParam(COperationManager* pManager, int nIndex, int nValue)
{
    if (pManager)
        pManager->RecordOperation(std::make_unique<COpScoreParam>(this, nIndex, nValue));
    else
        ApplyParam(nIndex, nValue);
}

// Adds the other score's templates and fills indexMap, so that a caller can turn the other score's
// template indexes into those of this one.
void CScore::MergeInstrumentTemplates(const CScore& other, COperationManager* pManager, std::vector<int>& indexMap)
{
    // Merged in a copy: the operation receives the finished set while the score still holds the
    // old one.
    auto pMerged = std::make_unique<CInstrumentTemplateSet>(m_instrumentTemplates);
    // One entry per template of the other score, -1 until the merge assigns it; a negative count
    // is taken as none.
    indexMap.assign(static_cast<size_t>(std::max<short>(other.m_instrumentTemplates.count, 0)), -1);
    pMerged->MergeTemplates(other.m_instrumentTemplates, indexMap.data());
    if (pManager)
        pManager->RecordOperation(std::make_unique<COpScoreVoicesChange>(this, *pMerged));
    else
        m_instrumentTemplates = *pMerged;
}

void CScore::MergeTextStyles(const CScore& other, COperationManager* pManager, std::map<int, int>& styleMap)
{
    CETextStyleMgr merged(m_textStyles);
    merged.MergeStyles(other.m_textStyles, styleMap);
    if (pManager)
        pManager->RecordOperation(std::make_unique<COpScoreTextStylesChange>(this, merged));
    else
        m_textStyles.Copy(merged);
}

void CScore::ScaleTextStyles(COperationManager* pManager, int nPercent)
{
    CETextStyleMgr scaled(m_textStyles);
    // The standard styles keep their size; only those after them are scaled.
    for (int i = STANDARD_TEXT_STYLE_COUNT; i < scaled.GetSize(); ++i) {
        tagETextStyle style = scaled.GetStyle(i);
        // The sign of the height is kept and the fraction dropped: at 150 percent -12 becomes -18
        // and -11 becomes -16.
        style.logFont.lfHeight = style.logFont.lfHeight * nPercent / 100;
        scaled.SetAt(i, style);
    }
    if (pManager)
        pManager->RecordOperation(std::make_unique<COpScoreTextStylesChange>(this, scaled));
    else
        m_textStyles.Copy(scaled);
    for (const auto& pPart : m_parts)
        pPart->ScaleLayout(pManager, nPercent);
}

void CScore::CopyInstrumentsAndStyles(const CScore& other)
{
    m_instrumentTemplates = other.m_instrumentTemplates;
    m_textStyles.Copy(other.m_textStyles);
}

void CScore::ApplyDrumTrack(const CAutoDrumTrack* pDrumTrack, CPart* pPart)
{
    // Null stands for no drum track and leaves an empty pattern.
    m_drumTrack = pDrumTrack ? *pDrumTrack : CAutoDrumTrack();
    // Not owned; RemovePartAt clears it when the part goes.
    m_pDrumTrackPart = pPart;
    // A MIDI drum track only where a pattern can play.
    if (CMidi* pMidi = GetMidi()) {
        // Without hits or without a part the partner is null, which takes the drum track out of
        // the MIDI model.
        CMidiSyncObject* pPartner = pPart != nullptr && m_drumTrack.HasAnyHits() ? pPart->GetSyncPartner() : nullptr;
        pMidi->SetDrumTrackPart(static_cast<CMidiPart*>(pPartner));
    }
}

int CScore::GetParam(int nIndex) const
{
    // Index 0, the flag of a fresh recognition, is the one parameter there is; other indexes read
    // 0 and ApplyParam ignores them.
    return nIndex == 0 && m_bFreshRecognition ? 1 : 0;
}

void CScore::ApplyParam(int nIndex, int nValue)
{
    if (nIndex == 0)
        m_bFreshRecognition = nValue != 0;
}

// One half of a handshake. With bLink the MIDI model is asked to link itself, and its call back
// without the flag ends in the volumes being passed on. FALSE means that the model belongs to
// another score or is not linked to this one.
BOOL CScore::AttachMidi(CMidi* pMidi, BOOL bLink)
{
    if (pMidi == nullptr) {
        // Both sides: a document left naming this score would reach it after
        // the score has gone.
        if (bLink)
            UnlinkSync();
        return TRUE;
    }
    // A model serves one score, so one that another score holds is refused before anything is
    // changed.
    const CScoreSyncObject* pHolder = pMidi->GetSyncPartner();
    if (pHolder != nullptr && pHolder != this)
        return FALSE;
    if (bLink) {
        // The document links itself and calls back without the flag.
        if (GetLinkedMidi() != pMidi)
            pMidi->SyncWithScore(this);
        return TRUE;
    }
    if (GetLinkedMidi() != pMidi)
        return FALSE;
    // Reached without the flag, when the link stands: the model takes over the left and right
    // volume of each device.
    for (int nDevice = 0; nDevice < DEVICE_VOLUME_COUNT; ++nDevice) {
        pMidi->SetPortVolumeLeft(static_cast<int>(GetDeviceVolumeLeft(nDevice)), nDevice);
        pMidi->SetPortVolumeRight(static_cast<int>(GetDeviceVolumeRight(nDevice)), nDevice);
    }
    return TRUE;
}

// Besides returning the linked model this makes sure it is built, which can be much work. Code
// that only needs to know which model is linked uses GetLinkedMidi.
CMidi* CScore::GetMidi() const
{
    CMidi* pMidi = GetLinkedMidi();
    if (pMidi != nullptr)
        pMidi->EnsureBuilt();
    return pMidi;
}

CMidi* CScore::GetLinkedMidi() const
{
    CMidiSyncObject* pPartner = GetSyncPartner();
    return pPartner != nullptr ? pPartner->AsMidi() : nullptr;
}

// Ties the parts to the MIDI model again. A part keeps a partner that belongs to this model, else
// takes the one with its id, else gets a new one.
void CScore::RebuildMidiLinks()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    for (const auto& pPart : m_parts) {
        auto* pMidiPart = static_cast<CMidiPart*>(pPart->GetSyncPartner());
        if (pMidiPart == nullptr || pMidiPart->GetMidi() != pMidi) {
            pMidiPart = std::as_const(*pMidi).FindPartById(pPart->GetObjectId());
            // No MIDI part has the id, or the one that has it already belongs to a score part.
            // Taking it over would break that link, so a new one is made instead.
            if (pMidiPart == nullptr || pMidiPart->GetScorePart() != nullptr) {
                // The old partner may belong to another model, so the link is cut before the new
                // MIDI part is added.
                pPart->UnlinkSync();
                AddMidiPart(*pMidi, pPart.get());
                continue;
            }
            pMidiPart->SyncWith(pPart.get());
        }
        // Reached only for a MIDI part that existed before; one just added has skipped this
        // through the continue above.
        if (CSystemManager* pManager = pPart->GetSystemManager())
            pManager->RebuildMidiLinks();
    }
}

DWORD CScore::GetDeviceVolumeLeft(int nDevice) const
{
    return IsDevice(nDevice) ? m_deviceVolumesLeft[static_cast<size_t>(nDevice)] : 0;
}

DWORD CScore::GetDeviceVolumeRight(int nDevice) const
{
    return IsDevice(nDevice) ? m_deviceVolumesRight[static_cast<size_t>(nDevice)] : 0;
}

void CScore::SetDeviceVolumes(int nDevice, DWORD dwLeft, DWORD dwRight)
{
    if (!IsDevice(nDevice))
        return;
    m_deviceVolumesLeft[static_cast<size_t>(nDevice)] = dwLeft;
    m_deviceVolumesRight[static_cast<size_t>(nDevice)] = dwRight;
}

// Keeps each part's index equal to its place in m_parts. DeletePart and AddMidiPart rely on it, so
// it runs after parts are added or removed.
void CScore::RenumberParts()
{
    for (size_t i = 0; i < m_parts.size(); ++i)
        m_parts[i]->SetIndex(static_cast<int>(i));
}

// Writes the header, the score record with the list of part ids, and then a record for each listed
// part. With bCopyMarkedOnly unmarked parts are left out of both.
BOOL CScore::Write(CZuzWriter& writer, BOOL bCopyMarkedOnly) const
{
    std::vector<const CPart*> parts;
    for (const auto& pPart : m_parts) {
        if (!bCopyMarkedOnly || pPart->IsCopyMarked())
            parts.push_back(pPart.get());
    }
    // The count field holds 16 bits; parts beyond it could not be listed.
    parts.resize(std::min<size_t>(parts.size(), ZUZ_MAX_LENGTH));
    writer.WriteHeader();
    writer.BeginRecord(TAG, 0);
    writer.WriteInt(static_cast<int>(parts.size()), 2);
    for (const CPart* pPart : parts)
        writer.WriteInt(pPart->GetObjectId(), 4);
    WriteBody(writer);
    writer.EndRecord();
    // The same selection as in the list above. MatchListedParts refuses a file in which a part is
    // listed but not stored, or stored but not listed.
    for (const CPart* pPart : parts)
        pPart->Write(writer, FALSE);
    return !writer.IsFailed();
}

int CScore::GetDrumPan() const
{
    return GetDrumController(CMidiEvent::CONTROLLER_PAN, m_nDrumPan);
}

int CScore::GetDrumVolume() const
{
    return GetDrumController(CMidiEvent::CONTROLLER_VOLUME, m_nDrumVolume);
}

// Prefers the value in the drum part's MIDI tracks, where the first track with such a controller
// decides, and falls back on the kept one. The 14-bit value 8192 gives 8192 >> 7 = 64.
int CScore::GetDrumController(int nController, int nKept) const
{
    const auto* pMidiPart =
        m_pDrumTrackPart != nullptr ? static_cast<const CMidiPart*>(m_pDrumTrackPart->GetSyncPartner()) : nullptr;
    if (pMidiPart == nullptr)
        return nKept;
    for (int i = 0; i < pMidiPart->GetTrackCount(FALSE); ++i) {
        const CMidiTrack* pTrack = pMidiPart->GetTrack(i);
        const auto* pControl = EventCast<CMidiControlEvent>(
            pTrack->FindNextEvent(nullptr, CMidiTrackEvent::statusControl, nController));
        // Pan and volume hold 14 bits: the stored value's coarse byte.
        if (pControl != nullptr)
            return pControl->GetValue() >> 7 & 0x7F;
    }
    return nKept;
}

// ReadBody takes the fields in exactly this order and these widths, so a change here needs its
// counterpart there behind a new version.
BOOL CScore::WriteBody(CZuzWriter& writer) const
{
    writer.WriteString(m_strTitle, TEXT_ENCODING_UTF8);
    writer.WriteString(m_strComposer, TEXT_ENCODING_UTF8);
    writer.WriteInt(m_nBeatUnit, 2);
    writer.WriteInt(m_nDots, 1);
    writer.WriteInt(m_nBeatsPerMinute, 2);
    m_instrumentTemplates.WriteZuz(writer);
    m_textStyles.WriteZuz(writer);
    if (m_pDocument) {
        m_pDocument->GetDocumentProperties().WriteZuz(writer);
        // The flag of the reserved block: 0 tells ReadBody that none follows.
        writer.WriteInt(0, 1);
    }
    m_drumTrack.WriteToZuz(writer);
    // 0 stands for no drum part.
    writer.WriteInt(m_pDrumTrackPart ? m_pDrumTrackPart->GetObjectId() : 0, 4);
    for (int nDevice = 0; nDevice < DEVICE_VOLUME_COUNT; ++nDevice) {
        writer.WriteInt(static_cast<int>(GetDeviceVolumeLeft(nDevice)), 2);
        writer.WriteInt(static_cast<int>(GetDeviceVolumeRight(nDevice)), 2);
    }
    // Pan and volume are written as the getters give them, so changes made in the MIDI tracks
    // reach the file although the members still hold the older values.
    writer.WriteInt(GetDrumPan(), 4);
    writer.WriteInt(GetDrumVolume(), 4);
    writer.WriteInt(m_bFreshRecognition, 1);
    return !writer.IsFailed();
}

// Reads what WriteBody writes. Fields that came with a later version are read only behind their
// gate; for older files the members keep the values they had.
BOOL CScore::ReadBody(CZuzReader& reader)
{
    const WORD wVersion = reader.GetVersion();
    reader.ReadString(m_strTitle, TEXT_ENCODING_UTF8);
    reader.ReadString(m_strComposer, TEXT_ENCODING_UTF8);
    m_nBeatUnit = reader.ReadInt(2);
    m_nDots = reader.ReadInt(1);
    m_nBeatsPerMinute = reader.ReadInt(2);
    if (!m_instrumentTemplates.ReadZuz(reader) || !m_textStyles.ReadZuz(reader))
        return FALSE;

    IPropertiesOwner scratch;
    IPropertiesOwner* pProperties = &scratch;
    if (m_pDocument) {
        pProperties = &m_pDocument->GetDocumentProperties();
    } else {
        // Both lists are in the stream; without a document they are read
        // into empty sets, which keep nothing.
        scratch.CreateVisibleSet(false);
        scratch.CreateInternalSet(false);
    }
    if (!pProperties->ReadZuz(reader))
        return FALSE;
    // The order of the three conditions matters: the flag byte exists only from version 581 on,
    // and the block only when the flag is not 0.
    if (wVersion >= ZUZ_VERSION_RESERVED_BLOCK && reader.ReadInt(1) != 0 && !SkipReservedSettingsBlock(reader))
        return FALSE;

    if (!m_drumTrack.ReadFromZuz(reader))
        return FALSE;
    // Only the id can be kept now, as the parts come in later records; AdoptParts turns it into a
    // pointer.
    m_nDrumTrackPartId = wVersion >= ZUZ_VERSION_DRUM_PART_ID ? reader.ReadInt(4) : 0;
    // Older files hold a percussion map at this place. It is read over the default map and handed
    // to the reader as bytes, since the local map ends with this block.
    if (wVersion < ZUZ_VERSION_FULL_PERCUSSION_MAP) {
        PercussionMap map;
        InitDefaultPercussionMap(map);
        if (!ReadPercussionMap(map, reader))
            return FALSE;
        // Takes sizeof(map) bytes from the first key on, so keys has to remain the first member
        // and the struct plain data.
        const BYTE* pBytes = &map.keys[0][0];
        reader.SetSharedPercussionMap(std::vector<BYTE>(pBytes, pBytes + sizeof(map)));
    }
    if (wVersion >= ZUZ_VERSION_DEVICE_VOLUMES) {
        for (int nDevice = 0; nDevice < DEVICE_VOLUME_COUNT; ++nDevice) {
            const int nLeft = reader.ReadInt(2);
            const int nRight = reader.ReadInt(2);
            SetDeviceVolumes(nDevice, static_cast<DWORD>(nLeft), static_cast<DWORD>(nRight));
        }
    }
    if (wVersion >= ZUZ_VERSION_DRUM_PAN_VOLUME) {
        m_nDrumPan = reader.ReadInt(4);
        m_nDrumVolume = reader.ReadInt(4);
    }
    if (wVersion >= ZUZ_VERSION_FRESH_RECOGNITION)
        m_bFreshRecognition = reader.ReadInt(1) != 0;
    // A read past the end is not checked field by field above; this one test catches it for the
    // whole body.
    return !reader.IsExhausted();
}

// With a document the counter is shared through it; a score of its own counts for itself. Setting
// a document therefore changes where the next id comes from.
CObjectIdCounter& CScore::GetObjectIdCounter()
{
    return m_pDocument ? m_pDocument->GetObjectIdCounter() : m_ownIdCounter;
}

// Checks header, magic and version, reads the rest as a progress task and measures the texts if
// asked. On failure the user has already been told, so a caller need not report it again.
BOOL CScore::LoadZuz(CScoreDocument* pDocument, CZuzReader& reader, BOOL bMeasureTexts)
{
    // Needed before reading starts: ReadBody reads the properties into the document, and new ids
    // come from its counter.
    m_pDocument = pDocument;
    // An empty, cut or foreign file is as unreadable as a damaged one, and
    // the user is told the same.
    if (!reader.ReadHeader()) {
        ReportCorruptedZuzFile(reader, reader.GetFailure().Describe());
        return FALSE;
    }
    if (reader.GetMagic() != ZUZ_MAGIC && reader.GetMagic() != ZUZ_MAGIC_EMNF) {
        CString strMagic;
        strMagic.Format("%08X", static_cast<unsigned>(reader.GetMagic()));
        ReportCorruptedZuzFile(reader,
                               "magic " + std::string(strMagic.GetString()) + " names no ZUZ document at byte 0");
        return FALSE;
    }
    // Files older than the oldest layout the legacy reader knows are
    // refused with those too new.
    if (reader.GetVersion() > ZUZ_CURRENT_VERSION || reader.GetVersion() < ZUZ_VERSION_OLDEST_LEGACY) {
        LogRefusedFile(reader, "version " + std::to_string(reader.GetVersion()) + " outside "
                                   + std::to_string(ZUZ_VERSION_OLDEST_LEGACY) + ".."
                                   + std::to_string(ZUZ_CURRENT_VERSION) + " at byte 4");
        AfxMessageBox(IDS_INCORRECT_FILE_VERSION, MB_OK | MB_ICONERROR);
        return FALSE;
    }

    // Nothing is read yet; the function runs inside RunTask below. It holds the reader by
    // reference, which lives until then.
    CProgressInterface progress([this, &reader](CProgressInterface* pProgress) {
        return ReadZuz(pProgress, reader) != FALSE;
    });
    const CString strPath = reader.GetPath();
    // Without a slash this is -1, and Mid(0) then gives the whole path as the file's name.
    const int nSlash = strPath.ReverseFind('/');
    CString strFormat;
    strFormat.LoadString(IDS_LOADING_FILE);
    CString strStatus;
    strStatus.Format(strFormat.GetString(), strPath.Mid(nSlash + 1).GetString());
    progress.SetStatusText(strStatus.GetString());
    // Most scores load in a few milliseconds: a dialog would only flash and
    // delay the first paint.
    progress.ShowOnlyAfterGrace();
    // The task can also fail with no failure set in the reader, hence the general wording as the
    // second choice.
    if (!progress.RunTask()) {
        const ZuzReadFailure& failure = reader.GetFailure();
        ReportCorruptedZuzFile(reader, failure.IsSet() ? failure.Describe() : std::string("reading did not finish"));
        return FALSE;
    }
    // Texts read from a file have no widths yet: the first view's window
    // measures them before the parts are laid out.
    if (bMeasureTexts && LayoutWithFirstView())
        InvalidateLayout(nullptr);
    return TRUE;
}

// The stages depend on each other: matching must come before adopting, adopting before linking,
// and linking before anything that walks through systems and measures.
BOOL CScore::ReadZuz(CProgressInterface* pProgress, CZuzReader& reader)
{
    const auto advance = [pProgress](int nSteps) {
        if (pProgress)
            pProgress->AdvanceStep(nSteps);
    };
    // The steps below add up to this number: 1 + 1 + 1 + 3 + 1 + 1 = 8. A new stage must change
    // both.
    if (pProgress)
        pProgress->BeginSubRange(8);

    std::vector<int> partIds;
    CLoadedObjects objects;
    const BOOL bLegacy = reader.GetVersion() < ZUZ_VERSION_CURRENT_LAYOUT;
    // The legacy reader fills the same object and id lists as the current one, so the stages after
    // this are shared.
    if (bLegacy) {
        CLegacyZuzReader legacy(reader, *this, objects, partIds, GetObjectIdCounter());
        if (!legacy.Run())
            return FALSE;
    } else if (!ReadScoreRecord(reader, partIds) || !ReadZuzObjects(objects, reader)) {
        return FALSE;
    }
    advance(1);
    std::vector<CPart*> partSlots;
    // Guarantees that no slot is null, which AdoptParts relies on when it follows each pointer
    // unchecked.
    if (!MatchListedParts(reader, objects.GetObjects(), partIds, partSlots))
        return FALSE;
    CObjectIdMap idMap;
    // Runs while the parts still belong to the loaded objects, and leaves the id map that
    // LinkObjects uses.
    DropUnreachableObjects(objects, partSlots, idMap);
    AdoptParts(objects, partSlots);
    advance(1);
    if (!LinkObjects(reader, objects, idMap))
        return FALSE;
    advance(1);
    if (bLegacy)
        ResortLegacyHeads(objects.GetObjects());
    PostLoadObjects(objects.GetObjects());
    if (bLegacy)
        RemoveLegacyClefs(pProgress);
    advance(3);
    // After redundant clefs of old files are gone, so that none of them ends up in the chain.
    ChainClefsAndKeys();
    advance(1);
    UpdateTimePositions();
    advance(1);
    // AdoptParts appends to m_parts directly, without the numbering AddPart does.
    RenumberParts();
    if (pProgress)
        pProgress->EndSubRange();
    return TRUE;
}

// Reads the first record: the number of parts, their ids and the body. The ids are only collected
// here; whether records exist for them is checked later.
BOOL CScore::ReadScoreRecord(CZuzReader& reader, std::vector<int>& partIds)
{
    ZuzRecordFrame frame;
    if (!reader.ReadRecordFrame(frame))
        return FALSE;
    if (frame.tag != TAG) {
        reader.MarkDamaged("first record is not 'scor'");
        return FALSE;
    }
    if (!reader.Require(2))
        return FALSE;
    const WORD wPartCount = reader.ReadWord();
    // Checked against the remaining data before the list is filled, so a count beyond the file's
    // end is refused at once. The largest count, 65535, asks for 262140 bytes.
    if (!reader.Require(4LL * wPartCount))
        return FALSE;
    partIds.resize(wPartCount);
    for (int& nId : partIds)
        nId = reader.ReadInt();
    if (!ReadBody(reader))
        return FALSE;
    // A body shorter than its record is accepted and the remaining bytes are skipped; one that
    // runs past the end has read into the next record.
    if (reader.GetPosition() > frame.nStart + frame.nLength) {
        reader.MarkDamaged("score body longer than its record of " + std::to_string(frame.nLength) + " bytes");
        return FALSE;
    }
    reader.SkipToRecordEnd(frame);
    return TRUE;
}

// Moves the parts out of the loaded objects in the order of the list, which becomes the order of
// the parts in the score.
void CScore::AdoptParts(CLoadedObjects& objects, const std::vector<CPart*>& partSlots)
{
    // Cleared before the old parts are destroyed, since it may point to one of them. It stays null
    // when no part has the stored id.
    m_pDrumTrackPart = nullptr;
    m_parts.clear();
    for (CPart* pPart : partSlots) {
        pPart->AttachToScore(this);
        // Ownership passes from the loaded objects to the score; the raw pointer in partSlots
        // remains valid.
        m_parts.push_back(objects.Take(pPart));
        if (pPart->GetObjectId() == m_nDrumTrackPartId)
            m_pDrumTrackPart = pPart;
    }
}

BOOL CScore::LinkObjects(CZuzReader& reader, CLoadedObjects& objects, const CObjectIdMap& idMap)
{
    // Barlines are settled after linking, as they need their references resolved, and before
    // ownership is collected, so that the search below sees the final state.
    LinkLoadedObjects(objects, idMap);
    SettleLoadedBarlines(objects);
    // What no part owns goes: with its owner, or from the load now.
    const std::vector<const CScoreObject*> owned = CollectOwnedObjects(m_parts);
    // Uses the comparison the list was sorted by; a binary search with another order could miss
    // objects that are owned.
    objects.KeepOnly([&owned](const CScoreObject* pObject) {
        return std::binary_search(owned.begin(), owned.end(), pObject, std::less<>());
    });
    // A file cut short at a record boundary reads without error but leaves
    // listed staves, systems, measures or barlines missing. Linked objects
    // belong to their parts now and go with them.
    for (const auto& pPart : m_parts) {
        if (!pPart->GetSystemManager()->IsCompletelyLinked()) {
            reader.MarkDamaged("part " + std::to_string(pPart->GetObjectId()) + " lacks listed grid objects");
            // The pointer goes first, because the parts it may point into are destroyed on the
            // next line.
            m_pDrumTrackPart = nullptr;
            m_parts.clear();
            return FALSE;
        }
    }
    return TRUE;
}

// Settles the linked objects: new ids, then PostLoad for each, then the removal of empty ones.
// PostLoad has run for the last object before the first can be removed.
void CScore::PostLoadObjects(const CScoreObjectOrder& objects)
{
    // Must not come earlier: linking and the search for the drum part both go by the ids stored in
    // the file.
    RenumberObjects(GetObjectIdCounter(), objects);
    for (CScoreObject* pObject : objects)
        pObject->PostLoad();
    // Newest record first: an object that goes takes its children with it
    // (an empty event its arpeggio), and children are read after their
    // owner, so none is reached after it went.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        (*it)->RemoveIfEmpty(nullptr, nullptr);
}

// Called for old files before PostLoadObjects, so that PostLoad already meets the heads in their
// order. Objects other than stems are passed over by the cast.
void CScore::ResortLegacyHeads(const CScoreObjectOrder& objects)
{
    for (CScoreObject* pObject : objects) {
        if (auto* pStem = TagCast<CStemChunk>(pObject))
            pStem->ResortHeads();
    }
}

// Clears redundant clefs staff by staff for old files, with one progress step per part, whether or
// not the part has systems.
void CScore::RemoveLegacyClefs(CProgressInterface* pProgress)
{
    // Nothing here is undone: the load makes a new document.
    if (pProgress)
        pProgress->BeginSubRange(static_cast<int>(m_parts.size()));
    for (const auto& pPart : m_parts) {
        if (CSystemManager* pManager = pPart->GetSystemManager()) {
            for (int i = 0; i < pManager->GetStaffCount(); ++i) {
                if (CStaff* pStaff = pManager->GetStaff(i))
                    pStaff->RemoveRedundantClefs(nullptr);
            }
        }
        if (pProgress)
            pProgress->AdvanceStep(1);
    }
    if (pProgress)
        pProgress->EndSubRange();
}

} // namespace tv
