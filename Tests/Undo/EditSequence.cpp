// The recorded operations the edit-sequence driver applies, the documents
// it edits and the run of one sequence with its checks.

#include "EditSequence.h"

#include "ModelInvariants.h"
#include "../Score/GridTestSupport.h"
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/GlissChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LegacyZuzReader.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/MidiChunk.h"
#include "Score/NewRirSettings.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "UndoTestModel.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

namespace tv::editsequence {
namespace {

// What an operation sees: the score as it is now, the recorder of the
// open step and the step's own random source.
class CEditTargets {
public:
    // The seed belongs to the step alone, so a step draws the same numbers whether or not other
    // steps around it are dropped. The score and recorder are held by reference and must outlive
    // this object, which is made anew for each step.
    CEditTargets(CScore& score, COperationManager& recorder, uint32_t nSeed)
        : score(score), recorder(recorder), random(nSeed)
    {
    }

    // Returns an index from 0 to nCount - 1. A count of zero or less gives 0 without a draw,
    // because the distribution needs a lower bound not above the upper one. That 0 is no valid
    // index into an empty list, so callers that index a list test for emptiness first.
    int Pick(int nCount) { return nCount <= 0 ? 0 : std::uniform_int_distribution<int>(0, nCount - 1)(random); }
    // Both ends are included, and nLow must not exceed nHigh: the standard leaves the distribution
    // undefined otherwise. Between(0, 3) can give 0, 1, 2 or 3.
    int Between(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); }
    BOOL Chance() { return Pick(2) == 0; }
    // A position inside a measure, on the grid of sixteenths.
    int Position() { return Between(0, 15) * 0x800; }
    int Pitch() { return static_cast<int>(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + Between(-4, 12))); }

    // Null for a score without parts. The pickers built on this one pass the null on, and the
    // operations that use them then end without an edit. Two calls draw twice, so an operation
    // that needs two objects of one part has to derive the second from the first.
    CPart* Part() { return score.GetPartCount() == 0 ? nullptr : score.GetPart(Pick(score.GetPartCount())); }
    CSystemManager* Manager()
    {
        CPart* pPart = Part();
        return pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    }
    // The part is drawn first and only then one of its staves. If that part has none the result is
    // null, even when another part has staves.
    CStaff* Staff()
    {
        CSystemManager* pManager = Manager();
        return pManager != nullptr && pManager->GetStaffCount() > 0
                   ? pManager->GetStaff(Pick(pManager->GetStaffCount()))
                   : nullptr;
    }
    CSystem* System()
    {
        CSystemManager* pManager = Manager();
        return pManager != nullptr && pManager->GetSystemCount() > 0
                   ? pManager->GetSystem(Pick(pManager->GetSystemCount()))
                   : nullptr;
    }
    // Draws from all measures of the score at once, so a part with many measures is hit more often
    // than a short one, unlike in Staff() and System().
    CMeasure* Measure()
    {
        std::vector<CMeasure*> measures = Measures();
        return measures.empty() ? nullptr : measures[static_cast<size_t>(Pick(static_cast<int>(measures.size())))];
    }
    // A measure and one later in its staff (or itself).
    std::pair<CMeasure*, CMeasure*> MeasureRange()
    {
        CMeasure* pFirst = Measure();
        if (pFirst == nullptr)
            return {nullptr, nullptr};
        CMeasure* pLast = pFirst;
        // Steps on by 0, 1 or 2 measures and stops at the end of the staff. From the last but one
        // measure a draw of 2 therefore gives a range of two measures. Since GetNextInStaff stays
        // in the staff, both ends share it, which the range edits rely on.
        for (int n = Pick(3); n > 0 && pLast->GetNextInStaff() != nullptr; --n)
            pLast = pLast->GetNextInStaff();
        return {pFirst, pLast};
    }
    // Walks parts, systems and their measures in index order, so the same score gives the same
    // list and a seed finds the same target again. Places where a system has no measure are left
    // out, so the list holds no null.
    std::vector<CMeasure*> Measures()
    {
        std::vector<CMeasure*> measures;
        for (int p = 0; p < score.GetPartCount(); ++p) {
            const CSystemManager& manager = *score.GetPart(p)->GetSystemManager();
            for (int k = 0; k < manager.GetSystemCount(); ++k) {
                const CSystem* pSystem = manager.GetSystem(k);
                for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
                    if (CMeasure* pMeasure = pSystem->GetMeasure(s))
                        measures.push_back(pMeasure);
                }
            }
        }
        return measures;
    }
    // Collects the chunks afresh for each call, since an earlier edit may have removed some of
    // them. Null if the score holds no chunk of kind T, so operations that change such a chunk do
    // nothing until a step has inserted one or the document brought one along.
    template <class T>
    T* Chunk()
    {
        std::vector<T*> found;
        for (CMeasure* pMeasure : Measures()) {
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if (T* p = TagCast<T>(pChunk.get()))
                    found.push_back(p);
            }
        }
        return found.empty() ? nullptr : found[static_cast<size_t>(Pick(static_cast<int>(found.size())))];
    }
    // Long chunks are passed over, so the general edits built on this (move, place, hide, delete)
    // are not tried on them directly. Vertical events do count, so those edits also reach whole
    // events with their voices.
    CMeasureChunk* AnyChunk()
    {
        std::vector<CMeasureChunk*> found;
        for (CMeasure* pMeasure : Measures()) {
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if (!IsA<CLongChunk>(pChunk.get()))
                    found.push_back(pChunk.get());
            }
        }
        return found.empty() ? nullptr : found[static_cast<size_t>(Pick(static_cast<int>(found.size())))];
    }
    CVerticalEventChunk* Event() { return Chunk<CVerticalEventChunk>(); }
    // Searches the voice slots of each vertical event, because stems and other duration chunks
    // hang there and not in the measure's own chunk list. T narrows the draw: CStemChunk gives
    // stems alone, CDurationChunk also takes in the other durations of a voice. Empty slots add
    // nothing.
    template <class T>
    T* Voice()
    {
        std::vector<T*> found;
        for (CMeasure* pMeasure : Measures()) {
            for (const auto& pChunk : pMeasure->GetChunks()) {
                const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
                for (int i = 0; pEvent != nullptr && i < CSystemManager::VOICES; ++i) {
                    if (T* p = TagCast<T>(pEvent->GetVoiceChunk(i)))
                        found.push_back(p);
                }
            }
        }
        return found.empty() ? nullptr : found[static_cast<size_t>(Pick(static_cast<int>(found.size())))];
    }
    CStemChunk* Stem() { return Voice<CStemChunk>(); }
    // Draws a stem first and then one of its heads, so a head in a large chord is drawn less often
    // than a single one. Null without a stem or if the drawn stem has no head.
    CNoteChunk* Head()
    {
        CStemChunk* pStem = Stem();
        return pStem != nullptr && pStem->GetHeadCount() > 0 ? pStem->GetHead(Pick(pStem->GetHeadCount())) : nullptr;
    }
    // Spanners are kept by the staves and not by the measures, so this search goes through the
    // staves of each part.
    CLongChunkData* Spanner()
    {
        std::vector<CLongChunkData*> found;
        for (int p = 0; p < score.GetPartCount(); ++p) {
            for (CStaff* pStaff : score.GetPart(p)->GetSystemManager()->GetStaves()) {
                for (const auto& pSpanner : pStaff->GetSpanners())
                    found.push_back(pSpanner.get());
            }
        }
        return found.empty() ? nullptr : found[static_cast<size_t>(Pick(static_cast<int>(found.size())))];
    }

    CScore& score;
    COperationManager& recorder;
    // Every draw moves this generator on. Adding, dropping or reordering draws in an operation
    // therefore changes what the seeds already written down for it stand for.
    std::mt19937 random;
};

// One entry of the table below. The name is the key by which steps and FindOperation refer to it,
// so it has to be unique, and renaming it breaks recorded sequences. The family is a label handed
// out by EditOperationFamily.
struct EditOperation {
    const char* pszName;
    const char* pszFamily;
    // Runs between BeginOperation and EndOperation of one step, so whatever it records is undone
    // as a whole. It must cope with any score that earlier steps left behind and simply return
    // when its target is missing.
    std::function<void(CEditTargets&)> apply;
};

// Spanners of the kinds with markers, made over a range of one staff.
void MakeMarkedSpanner(CEditTargets& t, LONG tag)
{
    auto [pFirst, pLast] = t.MeasureRange();
    if (pFirst == nullptr)
        return;
    int nBegin = t.Position();
    int nEnd = t.Position();
    // The two positions are drawn independently. Within one measure the end may thus lie before
    // the beginning: 0x3000 and 0x1000 are swapped to 0x1000 and 0x3000. Over two measures no swap
    // is needed, since pLast comes later in the staff and any pair of positions is in order.
    if (pFirst == pLast && nEnd < nBegin)
        std::swap(nBegin, nEnd);
    // Kinds with a maker of their own, or with an extra drawn argument, get a case; trill and
    // ottava go through the general maker in the default branch.
    switch (tag) {
    case TAG_SLUR:
        CreateSlur(&t.recorder, pFirst, nBegin, pLast, nEnd);
        break;
    case TAG_TUPLET:
        CreateTuplet(&t.recorder, pFirst, nBegin, pLast, nEnd);
        break;
    case TAG_HAIRPIN:
        CHairpinChunkData::Create(&t.recorder, pFirst, nBegin, pLast, nEnd, t.Between(1, 2));
        break;
    case TAG_CRESCENDO:
        CCrescendoChunkData::Create(&t.recorder, pFirst, nBegin, pLast, nEnd, t.Between(1, 2));
        break;
    case TAG_ACCELERANDO:
        CAccelerandoChunkData::Create(&t.recorder, pFirst, nBegin, pLast, nEnd, t.Between(0, 3));
        break;
    case TAG_PEDAL_LINE:
        CreatePedalLine(&t.recorder, t.Chance() ? CLongPedalChunkData::KIND_PLAIN : CLongPedalChunkData::KIND_MARKED,
                        pFirst, nBegin, pLast, nEnd);
        break;
    default:
        CreateSpannerWithMarkers(&t.recorder, tag, pFirst, nBegin, pLast, nEnd);
        break;
    }
}

// The chunks a spanner hangs on in the measures: its markers and the
// vertical events of the stems and heads it joins, each once.
std::vector<CMeasureChunk*> SpannerAnchorChunks(const CLongChunkData& spanner)
{
    // A vector with a linear search keeps the order in which anchors are found, so the moves made
    // from it follow the same order on every run; a set of pointers would order them by address.
    std::vector<CMeasureChunk*> anchors;
    // Different paths may lead to the same vertical event, for instance when a stem comes up as a
    // spanner element and again as a stem of the beam. Without the test such an event would be
    // moved twice.
    const auto add = [&anchors](CMeasureChunk* pChunk) {
        if (pChunk != nullptr && std::find(anchors.begin(), anchors.end(), pChunk) == anchors.end())
            anchors.push_back(pChunk);
    };
    // Heads reach their event through the stem; a head without a stem has no event to offer and is
    // skipped.
    const auto addHead = [&add](const CNoteChunk* pHead) {
        if (pHead != nullptr && pHead->GetStem() != nullptr)
            add(pHead->GetStem()->GetVerticalEvent());
    };
    add(spanner.GetBeginMarker());
    add(spanner.GetEndMarker());
    for (const CDurationChunk* pElement : GetSpannerElements(spanner))
        add(pElement->GetVerticalEvent());
    // Beams, ties, glissandos and two-note tremolos are joined to stems or heads that their own
    // classes give access to, so each kind is asked through a cast.
    if (const auto* pBeam = TagCast<CBeamChunkData>(&spanner)) {
        for (const CDurationChunk* pStem : pBeam->GetStems())
            add(pStem->GetVerticalEvent());
    }
    if (const auto* pTie = TagCast<CTieChunkData>(&spanner)) {
        addHead(pTie->GetFirstNote());
        addHead(pTie->GetSecondNote());
    }
    if (const auto* pGlissando = TagCast<CGlissChunkData>(&spanner)) {
        addHead(pGlissando->GetFirstHead());
        addHead(pGlissando->GetSecondHead());
    }
    if (const auto* pTremolo = TagCast<CLongTremoloChunkData>(&spanner)) {
        for (const CStemChunk* pStem : {pTremolo->GetFirstStem(), pTremolo->GetSecondStem()}) {
            if (pStem != nullptr)
                add(pStem->GetVerticalEvent());
        }
    }
    return anchors;
}

const std::vector<EditOperation>& Operations()
{
    // Built at the first call and never changed afterwards, so pointers and references to entries
    // stay valid for the rest of the run. RandomEditSequence draws by index, so inserting or
    // reordering entries changes which operations a given generator yields; sequences written down
    // by name are not affected.
    static const std::vector<EditOperation> operations = {
        // Notes, chords, rests, accidentals and dots.
        {"insert note", "Note",
         [](CEditTargets& t) {
             // The third argument runs from 0 to 0.875 in steps of an eighth: a draw of 5 gives 5
             // / 8.0 = 0.625, where an integer 8 would always give 0. The fourth is a power of two
             // between 1 << 3 = 8 and 1 << 8 = 256.
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->InsertNote(&t.recorder, t.Pitch(), t.Between(0, 7) / 8.0, 1 << t.Between(3, 8), t.Pick(4));
         }},
        {"add head to chord", "Note",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 CNoteChunk::Insert(&t.recorder, pStem, t.Pitch());
         }},
        {"delete head", "Note",
         [](CEditTargets& t) {
             if (CNoteChunk* pHead = t.Head())
                 pHead->Delete(&t.recorder);
         }},
        {"move head", "Note",
         [](CEditTargets& t) {
             if (CNoteChunk* pHead = t.Head())
                 pHead->SetPitch(&t.recorder, t.Pitch(), t.Pick(2));
         }},
        {"set accidental", "Note",
         [](CEditTargets& t) {
             static const int codes[] = {CNoteChunk::accNone, CNoteChunk::accNatural, CNoteChunk::accFlat,
                                         CNoteChunk::accSharp, CNoteChunk::accDoubleSharp};
             if (CNoteChunk* pHead = t.Head())
                 pHead->SetAccidental(&t.recorder, codes[t.Pick(5)]);
         }},
        {"set head shape", "Note",
         [](CEditTargets& t) {
             if (CNoteChunk* pHead = t.Head())
                 pHead->SetHeadShape(&t.recorder, t.Pick(4));
         }},
        {"tie to next", "Spanner",
         [](CEditTargets& t) {
             if (CNoteChunk* pHead = t.Head())
                 pHead->TieToNext(&t.recorder, FALSE, t.Chance());
         }},
        {"delete outgoing tie", "Spanner",
         [](CEditTargets& t) {
             if (CNoteChunk* pHead = t.Head())
                 pHead->DeleteOutgoingTie(&t.recorder);
         }},
        {"glissando to next", "Spanner",
         [](CEditTargets& t) {
             if (CNoteChunk* pHead = t.Head())
                 pHead->InsertGlissandoToNext(&t.recorder);
         }},
        {"insert rest", "VerticalEvent",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->InsertRest(&t.recorder, t.Between(0, 7) / 8.0, 1 << t.Between(3, 8), t.Pick(4));
         }},
        {"set dots", "Stem",
         [](CEditTargets& t) {
             if (auto* pChunk = t.Voice<CDurationChunk>())
                 pChunk->SetDots(&t.recorder, t.Between(0, 2), FALSE);
         }},
        {"change note value", "Stem",
         [](CEditTargets& t) {
             if (auto* pChunk = t.Voice<CDurationChunk>())
                 pChunk->ChangeNoteValue(&t.recorder, t.Between(2, 7));
         }},
        {"hide duration", "Stem",
         [](CEditTargets& t) {
             if (auto* pChunk = t.Voice<CDurationChunk>())
                 pChunk->ChangeHidden(&t.recorder, t.Chance());
         }},
        {"fermata", "Stem",
         [](CEditTargets& t) {
             if (auto* pChunk = t.Voice<CDurationChunk>())
                 pChunk->ChangeFermata(&t.recorder, t.Pick(3));
         }},
        {"delete voice chunk", "VerticalEvent",
         [](CEditTargets& t) {
             if (auto* pChunk = t.Voice<CDurationChunk>())
                 pChunk->Delete(&t.recorder);
         }},
        {"move voice chunk by steps", "Stem",
         [](CEditTargets& t) {
             // A draw of 0 is possible and asks for no move at all, which must pass the same
             // checks as a real move.
             if (auto* pChunk = t.Voice<CDurationChunk>())
                 pChunk->MoveBy(&t.recorder, t.Between(-3, 3), 0);
         }},
        {"flip stem", "Stem",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 pStem->FlipStem(&t.recorder, t.Chance());
         }},
        {"articulation", "Stem",
         [](CEditTargets& t) {
             // Relies on the articulation types being numbered without gaps from staccato to
             // mordent, since any number between the two can be drawn.
             if (CStemChunk* pStem = t.Stem())
                 pStem->SetArticulation(&t.recorder, t.Between(CStemChunk::typeStaccato, CStemChunk::typeMordent),
                                        t.Chance());
         }},
        {"split chord", "Stem",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 pStem->SplitChord(&t.recorder);
         }},
        {"move chord and reconnect ties", "Spanner",
         [](CEditTargets& t) {
             if (CVerticalEventChunk* pEvent = t.Event()) {
                 // The move comes first, so that ReconnectTies works on the event's new place;
                 // both fall into the same step and are undone together.
                 pEvent->MoveTo(&t.recorder, t.Position());
                 pEvent->ReconnectTies(&t.recorder);
             }
         }},
        {"ties of a chord", "Spanner",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 pStem->InsertMultipleTie(&t.recorder, t.Chance());
         }},
        // Voices.
        {"set voice", "Stem",
         [](CEditTargets& t) {
             if (auto* pChunk = t.Voice<CDurationChunk>())
                 pChunk->SetVoice(&t.recorder, t.Pick(4));
         }},
        {"delete voice of measure", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->DeleteVoice(&t.recorder, t.Pick(4));
         }},
        {"delete measure events", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->DeleteAllVerticalEvents(&t.recorder);
         }},
        {"remove empty events", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->RemoveEmptyVerticalEvents(&t.recorder);
         }},
        {"clear measure but clefs", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->ClearContentsExcept(&t.recorder, {CClefChunk::TAG});
         }},
        {"delete chunks in range", "Measure",
         [](CEditTargets& t) {
             static const LONG tags[] = {0, CClefChunk::TAG, CVerticalEventChunk::TAG, TAG_TEXT};
             if (CMeasure* pMeasure = t.Measure()) {
                 int nFrom = t.Position();
                 int nTo = t.Position();
                 // Two independent draws may come out in the wrong order, so they are swapped to
                 // give a range with nFrom not above nTo.
                 if (nTo < nFrom)
                     std::swap(nFrom, nTo);
                 pMeasure->DeleteChunksInRange(&t.recorder, tags[t.Pick(4)], nFrom, nTo, t.Chance(), t.Chance());
             }
         }},
        {"delete chunks of a kind", "Measure",
         [](CEditTargets& t) {
             static const LONG tags[] = {CClefChunk::TAG, CKeySignatureChunk::TAG, CVerticalEventChunk::TAG,
                                         TAG_TEXT, CDynaSymbolChunk::TAG};
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->DeleteChunksByTag(&t.recorder, tags[t.Pick(5)], t.Chance());
         }},
        {"delete voice in range", "Measure",
         [](CEditTargets& t) {
             auto [pFirst, pLast] = t.MeasureRange();
             if (pFirst != nullptr)
                 pFirst->GetStaff()->DeleteVoiceInRange(&t.recorder, pFirst, pLast, t.Pick(4));
         }},
        {"lyric line", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure()) {
                 if (t.Chance())
                     pMeasure->InsertLyricLine(&t.recorder, t.Pick(2));
                 else
                     pMeasure->DeleteLyricLine(&t.recorder, t.Pick(2));
             }
         }},
        {"delete selection", "Measure",
         [](CEditTargets& t) {
             // Marks random heads, voice chunks and chunks in a range and deletes what is marked.
             // A head is marked in half of the cases, a voice chunk or chunk in one of three, so a
             // chord can be marked in part, as a whole, or at several levels at once.
             auto [pFirst, pLast] = t.MeasureRange();
             if (pFirst == nullptr)
                 return;
             // Only marks are set during this walk. Deleting inside it would change the chunk
             // lists while they are being iterated, so the deletion waits until the walk is over.
             for (CMeasure* pMeasure = pFirst; pMeasure != nullptr; pMeasure = pMeasure->GetNextInStaff()) {
                 for (const auto& pChunk : pMeasure->GetChunks()) {
                     auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
                     for (int i = 0; pEvent != nullptr && i < CSystemManager::VOICES; ++i) {
                         auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(i));
                         for (int h = 0; pStem != nullptr && h < pStem->GetHeadCount(); ++h) {
                             if (t.Chance())
                                 pStem->GetHead(h)->Select();
                         }
                         if (pEvent->GetVoiceChunk(i) != nullptr && t.Pick(3) == 0)
                             pEvent->GetVoiceChunk(i)->Select();
                     }
                     if (t.Pick(3) == 0)
                         pChunk->Select();
                 }
                 if (pMeasure == pLast)
                     break;
             }
             CSystemManager* pManager = pFirst->GetStaff()->GetPart()->GetSystemManager();
             pManager->DeleteSelectedContent(&t.recorder);
             // Clears the marks in all parts, as whatever is still selected could otherwise be
             // deleted by a later run of this operation that never marked it.
             for (int p = 0; p < t.score.GetPartCount(); ++p)
                 t.score.GetPart(p)->GetSystemManager()->DeselectAll();
         }},
        {"clear part", "PartStaff",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->ClearPart(&t.recorder);
         }},
        // Events.
        {"insert event", "VerticalEvent",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 CVerticalEventChunk::Insert(&t.recorder, pMeasure, t.Position());
         }},
        {"delete event", "VerticalEvent",
         [](CEditTargets& t) {
             if (CVerticalEventChunk* pEvent = t.Event())
                 pEvent->Delete(&t.recorder);
         }},
        {"move event", "VerticalEvent",
         [](CEditTargets& t) {
             if (CVerticalEventChunk* pEvent = t.Event())
                 pEvent->MoveTo(&t.recorder, t.Position());
         }},
        {"grace kind", "VerticalEvent",
         [](CEditTargets& t) {
             if (CVerticalEventChunk* pEvent = t.Event())
                 pEvent->SetGraceKind(&t.recorder, t.Pick(3));
         }},
        {"lyric", "VerticalEvent",
         [](CEditTargets& t) {
             // The empty text and the one ending in a hyphen are edge cases; Pick(4) must match
             // the length of the list.
             static const char* texts[] = {"la", "", "Lie-", "be"};
             if (CVerticalEventChunk* pEvent = t.Event())
                 pEvent->SetLyricText(&t.recorder, t.Pick(2), texts[t.Pick(4)], t.Chance() ? '-' : ' ');
         }},
        {"velocity", "VerticalEvent",
         [](CEditTargets& t) {
             if (CVerticalEventChunk* pEvent = t.Event())
                 pEvent->SetVelocity(&t.recorder, t.Between(1, 127));
         }},
        {"reorder voices", "VerticalEvent",
         [](CEditTargets& t) {
             if (CVerticalEventChunk* pEvent = t.Event())
                 pEvent->ReorderVoices(&t.recorder, t.Chance());
         }},
        {"voice chunk to another event", "VerticalEvent",
         [](CEditTargets& t) {
             // The chunk and the event are drawn independently, so the target may be the event the
             // chunk is already in, or one in another staff or part.
             auto* pChunk = t.Voice<CDurationChunk>();
             CVerticalEventChunk* pEvent = t.Event();
             if (pChunk != nullptr && pEvent != nullptr)
                 pChunk->MoveToVerticalEvent(&t.recorder, pEvent);
         }},
        {"head to another stem", "Note",
         [](CEditTargets& t) {
             CNoteChunk* pHead = t.Head();
             CStemChunk* pStem = t.Stem();
             if (pHead != nullptr && pStem != nullptr)
                 pHead->ChangeStem(&t.recorder, pStem);
         }},
        {"connect arpeggios", "Arpeggio",
         [](CEditTargets& t) {
             // The two draws can hit the same event, and both events need an arpeggio before
             // anything happens, so this has an effect only after arpeggios were inserted or
             // loaded.
             CVerticalEventChunk* pUpper = t.Event();
             CVerticalEventChunk* pLower = t.Event();
             if (pUpper != nullptr && pLower != nullptr && pUpper->GetArpeggio() != nullptr
                 && pLower->GetArpeggio() != nullptr)
                 pUpper->GetArpeggio()->Connect(&t.recorder, pLower->GetArpeggio());
         }},
        {"arpeggio", "Arpeggio",
         [](CEditTargets& t) {
             if (CVerticalEventChunk* pEvent = t.Event())
                 CArpeggioChunk::Insert(&t.recorder, pEvent, t.Pick(3));
         }},
        {"delete arpeggio", "Arpeggio",
         [](CEditTargets& t) {
             CVerticalEventChunk* pEvent = t.Event();
             if (pEvent != nullptr && pEvent->GetArpeggio() != nullptr)
                 pEvent->GetArpeggio()->Delete(&t.recorder);
         }},
        {"arpeggio spread", "Arpeggio",
         [](CEditTargets& t) {
             CVerticalEventChunk* pEvent = t.Event();
             if (pEvent != nullptr && pEvent->GetArpeggio() != nullptr)
                 pEvent->GetArpeggio()->ChangeSpread(&t.recorder, t.Between(0, 200));
         }},
        // Beams and spanners.
        {"beam both sides", "Spanner",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 pStem->BeamBothSides(&t.recorder);
         }},
        {"end beam here", "Spanner",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 pStem->EndBeamHere(&t.recorder);
         }},
        {"begin beam here", "Spanner",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 pStem->BeginBeamHere(&t.recorder);
         }},
        {"slur", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_SLUR); }},
        {"tuplet", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_TUPLET); }},
        {"trill", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_TRILL); }},
        {"ottava", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_OTTAVA); }},
        {"hairpin", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_HAIRPIN); }},
        {"crescendo line", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_CRESCENDO); }},
        {"accelerando", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_ACCELERANDO); }},
        {"pedal line", "Spanner", [](CEditTargets& t) { MakeMarkedSpanner(t, TAG_PEDAL_LINE); }},
        {"two-note tremolo", "Spanner",
         [](CEditTargets& t) {
             if (CStemChunk* pStem = t.Stem())
                 InsertTwoNoteTremolo(&t.recorder, pStem, TOOL_TWO_NOTE_TREMOLO_1 + t.Pick(3));
         }},
        {"delete spanner", "Spanner",
         [](CEditTargets& t) {
             if (CLongChunkData* pSpanner = t.Spanner())
                 pSpanner->Delete(&t.recorder, 0);
         }},
        {"hide spanner", "Spanner",
         [](CEditTargets& t) {
             if (CLongChunkData* pSpanner = t.Spanner())
                 pSpanner->SetHidden(&t.recorder, t.Chance());
         }},
        {"spanner to another staff", "Spanner",
         [](CEditTargets& t) {
             CLongChunkData* pSpanner = t.Spanner();
             CStaff* pStaff = pSpanner != nullptr ? pSpanner->GetStaff() : nullptr;
             CSystemManager* pManager = pStaff != nullptr ? pStaff->GetPart()->GetSystemManager() : nullptr;
             if (pManager == nullptr || pManager->GetStaffCount() < 2)
                 return;
             const int nStaves = pManager->GetStaffCount();
             // Adds 1 to nStaves - 1 to the index and wraps around, so the target is never the
             // spanner's own staff. With 3 staves and index 2 the draw 0 gives 3 % 3 = 0 and the
             // draw 1 gives 4 % 3 = 1. With a single staff the formula would give that staff
             // itself, hence the test above.
             CStaff* pTarget = pManager->GetStaff((pStaff->GetIndex() + 1 + t.Pick(nStaves - 1)) % nStaves);
             // The list is complete before the first move, so the moves cannot disturb the search
             // through the spanner's elements.
             for (CMeasureChunk* pAnchor : SpannerAnchorChunks(*pSpanner)) {
                 const CMeasure* pMeasure = pAnchor->GetMeasure();
                 // An anchor keeps its system and its position and changes only the staff. It
                 // stays where it is if it is in no measure or the target staff has none in that
                 // system.
                 CMeasure* pInto = pMeasure != nullptr ? pTarget->GetMeasure(pMeasure->GetSystemIndex()) : nullptr;
                 if (pInto != nullptr)
                     pAnchor->MoveToMeasure(&t.recorder, pInto, pAnchor->GetPosition());
             }
             // The spanners follow their anchors, or go when these lie in
             // two staves now.
             pManager->RecreateSpannerMarkers(&t.recorder);
         }},
        // Symbols of the measure.
        {"dynamics mark", "MeasureSymbol",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 CDynaSymbolChunk::Insert(&t.recorder, pMeasure, t.Between(1, 8), t.Position());
         }},
        {"simple symbol", "MeasureSymbol",
         [](CEditTargets& t) {
             static const LONG tags[] = {TAG_BREATH, TAG_EXPRESSION, TAG_PEDAL, TAG_TEMPO_SYMBOL};
             if (CMeasure* pMeasure = t.Measure())
                 CreateSimpleMeasureChunk(&t.recorder, pMeasure, tags[t.Pick(4)], t.Between(1, 3), t.Position());
         }},
        {"tempo mark", "MeasureSymbol",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 CTempoMarkChunk::Insert(&t.recorder, pMeasure, t.Position(), t.recorder.NextObjectId());
         }},
        {"tempo mark values", "MeasureSymbol",
         [](CEditTargets& t) {
             if (auto* pMark = t.Chunk<CTempoMarkChunk>())
                 pMark->SetProperties(&t.recorder, 4, t.Pick(2), t.Between(40, 200));
         }},
        {"text", "MeasureSymbol",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 CTextChunk::Insert(&t.recorder, pMeasure, t.Position());
         }},
        {"text style", "MeasureSymbol",
         [](CEditTargets& t) {
             if (auto* pText = t.Chunk<CTextChunk>())
                 pText->SetStyle(&t.recorder, t.Pick(4));
         }},
        {"midi controller", "MeasureSymbol",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 CControlEvChunk::Create(&t.recorder, pMeasure, t.recorder.NextObjectId(), t.Between(0, 1000),
                                         t.Pick(4), t.Between(0, 127), t.Between(0, 127));
         }},
        {"midi program", "MeasureSymbol",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 CProgramChangeChunk::Create(&t.recorder, pMeasure, t.recorder.NextObjectId(), t.Between(0, 1000),
                                             t.Pick(4), t.Between(0, 127));
         }},
        {"move chunk", "MeasureChunk",
         [](CEditTargets& t) {
             if (CMeasureChunk* pChunk = t.AnyChunk())
                 pChunk->MoveTo(&t.recorder, t.Position());
         }},
        {"move chunk to measure", "MeasureChunk",
         [](CEditTargets& t) {
             // The measure may belong to another staff or part, or be the one the chunk is already
             // in.
             CMeasureChunk* pChunk = t.AnyChunk();
             CMeasure* pMeasure = t.Measure();
             if (pChunk != nullptr && pMeasure != nullptr)
                 pChunk->MoveToMeasure(&t.recorder, pMeasure, t.Position());
         }},
        {"chunk placement", "MeasureChunk",
         [](CEditTargets& t) {
             if (CMeasureChunk* pChunk = t.AnyChunk())
                 pChunk->SetPlacement(&t.recorder, t.Pick(3));
         }},
        {"hide chunk", "MeasureChunk",
         [](CEditTargets& t) {
             // Turns the present state round instead of drawing one, so the call always asks for a
             // change.
             if (CMeasureChunk* pChunk = t.AnyChunk())
                 CMeasureChunk::SetHidden(pChunk, &t.recorder, !pChunk->IsHidden());
         }},
        {"delete chunk", "MeasureChunk",
         [](CEditTargets& t) {
             if (CMeasureChunk* pChunk = t.AnyChunk())
                 pChunk->Delete(&t.recorder);
         }},
        // Clefs, keys and meters.
        {"insert clef", "Clef",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure()) {
                 if (CClefChunk* pClef = CClefChunk::Insert(&t.recorder, pMeasure, t.Position(), t.recorder.NextObjectId()))
                     pClef->ChangeType(&t.recorder, t.Between(CClefChunk::kindTreble, CClefChunk::kindBass + 1));
             }
         }},
        {"start clef", "Clef",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->SetStartClefType(&t.recorder, t.Between(CClefChunk::kindTreble, CClefChunk::kindBass + 1));
         }},
        {"clef type", "Clef",
         [](CEditTargets& t) {
             // The range runs one past kindBass, so the kind numbered right after it can be drawn
             // too.
             if (auto* pClef = t.Chunk<CClefChunk>())
                 pClef->ChangeType(&t.recorder, t.Between(CClefChunk::kindTreble, CClefChunk::kindBass + 1));
         }},
        {"key signature", "KeySignature",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->SetKeySignature(&t.recorder, t.Between(0, 7),
                                           t.Chance() ? CKeySignatureChunk::KIND_SHARPS : CKeySignatureChunk::KIND_FLATS,
                                           t.Chance());
         }},
        {"change key signature", "KeySignature",
         [](CEditTargets& t) {
             if (auto* pKey = t.Chunk<CKeySignatureChunk>())
                 pKey->Change(&t.recorder, t.Between(0, 7),
                              t.Chance() ? CKeySignatureChunk::KIND_SHARPS : CKeySignatureChunk::KIND_FLATS, FALSE);
         }},
        {"hide key signature", "KeySignature",
         [](CEditTargets& t) {
             if (auto* pKey = t.Chunk<CKeySignatureChunk>())
                 pKey->SetHidden(&t.recorder, t.Chance());
         }},
        {"restate key signatures", "KeySignature",
         [](CEditTargets& t) {
             if (CSystem* pSystem = t.System())
                 pSystem->RestateKeySignatures(&t.recorder);
         }},
        {"unify key signatures", "KeySignature",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->UnifyKeySignaturesPerSystem(&t.recorder);
         }},
        {"keep first key signature only", "KeySignature",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->KeepFirstKeySignatureOnly(&t.recorder);
         }},
        {"time signature", "TimeSignature",
         [](CEditTargets& t) {
             static const int meters[][2] = {{4, 4}, {3, 4}, {2, 2}, {6, 8}, {5, 4}};
             const int* pMeter = meters[t.Pick(5)];
             if (CSystem* pSystem = t.System())
                 pSystem->SetTimeSignature(&t.recorder, pMeter[0], pMeter[1]);
         }},
        {"delete time signature", "TimeSignature",
         [](CEditTargets& t) {
             CSystem* pSystem = t.System();
             if (pSystem != nullptr && pSystem->GetTimeSignature() != nullptr)
                 pSystem->GetTimeSignature()->Delete(&t.recorder);
         }},
        // Measures, systems, barlines.
        {"clear measure", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->ClearContents(&t.recorder, t.Chance());
         }},
        {"show measure", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->SetShown(&t.recorder, t.Chance());
         }},
        {"measure param", "Measure",
         [](CEditTargets& t) {
             if (CMeasure* pMeasure = t.Measure())
                 pMeasure->SetParamRecorded(&t.recorder, t.Pick(CMeasure::paramLayoutWord + 1), t.Between(100, 2000));
         }},
        {"insert system", "System",
         [](CEditTargets& t) {
             // An index equal to the number of systems is allowed and asks for the place behind
             // the last one.
             if (CSystemManager* pManager = t.Manager())
                 pManager->InsertSystem(&t.recorder, t.Between(0, pManager->GetSystemCount()), t.Chance());
         }},
        {"delete system", "System",
         [](CEditTargets& t) {
             CSystemManager* pManager = t.Manager();
             if (pManager != nullptr && pManager->GetSystemCount() > 1)
                 pManager->GetSystem(t.Pick(pManager->GetSystemCount()))->Delete(&t.recorder);
         }},
        {"split system", "System",
         [](CEditTargets& t) {
             // max keeps the bounds in order for narrow systems: a width of 100 gives 1 to 99, a
             // width of 1 gives 1 to 1 instead of 1 to 0.
             if (CSystem* pSystem = t.System())
                 pSystem->Split(t.Between(1, std::max(1, pSystem->GetWidth() - 1)), &t.recorder);
         }},
        {"system width", "System",
         [](CEditTargets& t) {
             if (CSystem* pSystem = t.System())
                 pSystem->SetWidthRecorded(&t.recorder, t.Between(200, 4000));
         }},
        {"multi-rest", "System",
         [](CEditTargets& t) {
             if (CSystem* pSystem = t.System())
                 pSystem->SetMultiRestRecorded(&t.recorder, t.Pick(4));
         }},
        {"system layout", "System",
         [](CEditTargets& t) {
             if (CSystem* pSystem = t.System())
                 pSystem->SetLayoutParamRecorded(&t.recorder, t.Pick(CSystem::paramCount), t.Between(0, 400));
         }},
        {"remove barline", "Barline",
         [](CEditTargets& t) {
             CSystem* pSystem = t.System();
             if (pSystem != nullptr && pSystem->GetRightBarline() != nullptr)
                 pSystem->GetRightBarline()->RemoveBarline(&t.recorder, t.Chance());
         }},
        {"barline kind", "Barline",
         [](CEditTargets& t) {
             CSystem* pSystem = t.System();
             if (pSystem != nullptr && pSystem->GetRightBarline() != nullptr)
                 pSystem->GetRightBarline()->SetParam(&t.recorder, CBarlineChunk::paramKind,
                                                       t.Between(CBarlineChunk::kindSingle, CBarlineChunk::kindEndRepeat));
         }},
        {"barline ending", "Barline",
         [](CEditTargets& t) {
             CSystem* pSystem = t.System();
             if (pSystem != nullptr && pSystem->GetRightBarline() != nullptr)
                 pSystem->GetRightBarline()->SetEndingNumbers(&t.recorder, static_cast<DWORD>(t.Pick(4)));
         }},
        // Staves and parts.
        {"insert staff", "PartStaff",
         [](CEditTargets& t) {
             CPart* pPart = t.Part();
             if (pPart != nullptr && pPart->GetSystemManager()->CanAddStaff())
                 pPart->InsertStaff(&t.recorder, t.Between(0, pPart->GetSystemManager()->GetStaffCount()),
                                    CStaff::kindNormal, nullptr);
         }},
        {"delete staff", "PartStaff",
         [](CEditTargets& t) {
             CStaff* pStaff = t.Staff();
             if (pStaff != nullptr && pStaff->GetPart()->GetSystemManager()->CanRemoveStaff())
                 pStaff->Delete(&t.recorder);
         }},
        {"insert part", "PartStaff",
         [](CEditTargets& t) { t.score.InsertPart(&t.recorder, t.Between(0, t.score.GetPartCount())); }},
        {"delete part", "PartStaff",
         [](CEditTargets& t) {
             // At least one part is kept; without any, the pickers would find nothing to edit in
             // the steps that follow.
             if (t.score.GetPartCount() > 1)
                 t.score.DeletePart(t.score.GetPart(t.Pick(t.score.GetPartCount())), &t.recorder);
         }},
        {"staff name", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->SetNameAndAbbreviation(&t.recorder, t.Chance() ? "Violine" : "", t.Chance() ? "Vl." : "");
         }},
        {"staff bracket", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->SetBracketing(&t.recorder, t.Pick(8));
         }},
        {"staff template", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->SetTemplate(&t.recorder, t.Pick(20));
         }},
        {"voices pan", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->SetVoicesPan(&t.recorder, t.Between(0, 127));
         }},
        {"voice settings", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff()) {
                 const int nVoice = t.Pick(CStaff::VOICE_COUNT);
                 // A copy of the present settings, so fields not set below keep their values in
                 // the record handed to Change.
                 tagVoiceInstrumentSettings settings = pStaff->GetVoiceSettings(nVoice);
                 settings.program = static_cast<BYTE>(t.Chance() ? tagVoiceInstrumentSettings::TEMPLATE_PROGRAM
                                                                 : t.Between(0, 127));
                 settings.transpose = t.Chance() ? tagVoiceInstrumentSettings::TEMPLATE_TRANSPOSE : t.Between(-12, 12);
                 settings.channel = static_cast<BYTE>(t.Pick(16));
                 settings.channelFixed = static_cast<BYTE>(t.Pick(2));
                 settings.volumeSet = static_cast<BYTE>(t.Pick(2));
                 settings.volume = static_cast<BYTE>(t.Pick(128));
                 COpStaffVoiceSettings::Change(&t.recorder, pStaff, nVoice, settings);
             }
         }},
        {"part name", "PartStaff",
         [](CEditTargets& t) {
             if (CPart* pPart = t.Part())
                 pPart->SetName(&t.recorder, t.Chance() ? "Klavier" : "");
         }},
        // Staff-wide and part-wide edits.
        {"staff to tablature", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->ConvertToTablature(&t.recorder, t.Chance() ? 6 : 4, nullptr, FALSE, nullptr);
         }},
        {"staff to percussion", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->ConvertToPercussion(&t.recorder, nullptr);
         }},
        {"staff to normal", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->ConvertToNormal(&t.recorder, nullptr);
         }},
        {"staff measure lengths", "Measure",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->SetMeasureParams(&t.recorder, t.Between(100, 2000), t.Between(100, 2000), t.Between(100, 2000));
         }},
        {"staff line spacing", "Measure",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff()) {
                 // For a staff without measures Pick gives 0, and the end is then drawn between 0
                 // and 0. Otherwise the end is never before nFirst and can equal the number of
                 // measures.
                 const int nFirst = t.Pick(pStaff->GetMeasureCount());
                 pStaff->SetLineSpacingRange(&t.recorder, t.Between(100, 2000), nFirst,
                                             t.Between(nFirst, pStaff->GetMeasureCount()));
             }
         }},
        {"staff lines", "Measure",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff()) {
                 const int nFirst = t.Pick(pStaff->GetMeasureCount());
                 const int nLines = t.Between(1, 6);
                 // The last two values depend on the number of lines: with 3 lines the first is
                 // 0x8000 + 5 - 3 = 0x8002 and the second is drawn from 0 to 7, below 1 << 3.
                 pStaff->SetLineLayoutRange(&t.recorder, nFirst, t.Between(nFirst, pStaff->GetMeasureCount()), nLines,
                                            0x8000 + 5 - nLines, t.Pick(1 << nLines));
             }
         }},
        {"hide all measures", "Measure",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff()) {
                 if (t.Chance())
                     pStaff->HideAllMeasures(&t.recorder);
                 else
                     pStaff->ShowAllMeasures(&t.recorder);
             }
         }},
        {"delete all spanners", "Spanner",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->DeleteAllSpanners(&t.recorder);
         }},
        {"delete staff content", "PartStaff",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->DeleteContent(&t.recorder);
         }},
        {"remove redundant clefs", "Clef",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->RemoveRedundantClefs(&t.recorder);
         }},
        {"remove repeated keys", "KeySignature",
         [](CEditTargets& t) {
             if (CStaff* pStaff = t.Staff())
                 pStaff->RemoveRepeatedKeySignatures(&t.recorder);
         }},
        {"keep first clef only", "Clef",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->KeepFirstClefOnly(&t.recorder, t.Chance());
         }},
        {"keep first time signature only", "TimeSignature",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->KeepFirstTimeSignatureOnly(&t.recorder);
         }},
        {"expand multi-rests", "System",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->ExpandMultiRests(&t.recorder);
         }},
        {"number endings", "Barline",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->NumberAutomaticEndings(&t.recorder);
         }},
        {"all system gaps", "System",
         [](CEditTargets& t) {
             if (CSystemManager* pManager = t.Manager())
                 pManager->SetAllSystemGaps(&t.recorder, t.Between(0, 400));
         }},
        {"scale layout", "System",
         [](CEditTargets& t) {
             if (CPart* pPart = t.Part())
                 pPart->ScaleLayout(&t.recorder, t.Between(50, 200));
         }},
        {"append systems", "System",
         [](CEditTargets& t) {
             if (CPart* pPart = t.Part())
                 pPart->AppendSystems(&t.recorder, t.Between(1, 3), t.Between(1, 4));
         }},
        // Score settings.
        {"default tempo", "ScoreSettings",
         [](CEditTargets& t) { t.score.SetDefaultTempo(&t.recorder, 4, t.Pick(2), t.Between(40, 200)); }},
        {"score param", "ScoreSettings", [](CEditTargets& t) { t.score.SetParam(&t.recorder, 0, t.Pick(2)); }},
        {"scale text styles", "ScoreSettings",
         [](CEditTargets& t) { t.score.ScaleTextStyles(&t.recorder, t.Between(50, 200)); }},
        {"scale tempo marks", "MeasureSymbol",
         [](CEditTargets& t) { t.score.ScaleTempoMarks(&t.recorder, t.Between(50, 200) / 100.0); }},
        {"reset velocities", "VerticalEvent", [](CEditTargets& t) { t.score.ResetVelocities(&t.recorder); }},
        // Playback: every measure waiting for its MIDI events gets them and
        // its playback groups render into it.
        {"play", "Playback",
         [](CEditTargets& t) {
             // The recorder is not passed on here. The operation mixes playback updates between
             // the edits, so that undo and redo also meet a MIDI model that has already caught up
             // with the score.
             if (CMidi* pMidi = t.score.GetMidi())
                 pMidi->FlushPendingUpdates(TRUE);
         }},
    };
    return operations;
}

const EditOperation* FindOperation(const std::string& name)
{
    // Compares by content, as name is a std::string. The result points into the static table and
    // needs no release; null means that no operation has the name.
    for (const EditOperation& operation : Operations()) {
        if (name == operation.pszName)
            return &operation;
    }
    return nullptr;
}

// A document as the program holds one: settings, id counter, score, the
// score's MIDI partner, undo history and recorder.
class CEditSession {
public:
    CEditSession()
    {
        // The score gets its settings before anything is loaded. The same settings object supplies
        // the counter from which the recorder below draws its ids.
        score.SetDocument(&settings);
    }
    // Members go in reverse order, so the MIDI model is destroyed before the score. Detaching it
    // first keeps the score from holding a pointer to a model that is gone.
    ~CEditSession() { score.AttachMidi(nullptr, FALSE); }

    BOOL Load(const DocumentBytes& bytes)
    {
        // The reader takes its input from a writer's buffer, so the bytes are first copied into a
        // writer that serves as memory.
        CZuzWriter buffer("");
        for (const BYTE byte : bytes)
            buffer.WriteValue(&byte, 1);
        CZuzReader reader(buffer, nullptr);
        // ReadHeader must come first, since the version is read from the header; the short-circuit
        // keeps to that order. Accepted are versions from the oldest legacy one to the current
        // one, both included.
        if (!reader.ReadHeader() || reader.GetVersion() > ZUZ_CURRENT_VERSION
            || reader.GetVersion() < ZUZ_VERSION_OLDEST_LEGACY)
            return FALSE;
        if (!score.ReadZuz(nullptr, reader))
            return FALSE;
        // Done only once the score is complete. A load that returned FALSE has not reached this,
        // and its session is to be dropped, as the callers do.
        midi.SyncWithScore(&score);
        return TRUE;
    }

    DocumentBytes Save() const
    {
        CZuzWriter writer("");
        score.Write(writer, FALSE);
        // Copies the bytes, because the buffer belongs to the local writer and goes with it.
        return DocumentBytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    }

    // The order matters: the document takes the score and the MIDI model, the history takes the
    // document, and the recorder takes both of these and the counter in the settings. The settings
    // come first, so they also outlive the score that was given their address.
    scoretest::FirstBarDocument settings{1};
    CScore score;
    CMidi midi;
    undotest::TestDocument document{&score, &midi};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &settings.GetObjectIdCounter()};
};

// The key signatures that follow a note at their tick, once the MIDI model
// has caught up with the score: a whole build puts a bar's key before its
// notes, and undo and redo must keep that order. (A key that undo does not
// give back is another fault, which this leaves to other checks.)
std::string DumpKeyPlaces(CMidi& midi)
{
    // The MIDI model can lag behind the score, so pending changes are carried out first; otherwise
    // the dump could describe an older state.
    midi.FlushPendingUpdates(FALSE);
    std::ostringstream text;
    for (const CMidiTrack* pTrack = midi.GetFirstTrack(); pTrack != nullptr; pTrack = midi.GetNextTrack(pTrack)) {
        for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
            const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
            int nNotesBefore = 0;
            int nOffset = -1;
            for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                const CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                // The count of notes restarts whenever the tick changes. With note, note, key at
                // tick 480 the key is reported as after 2 notes; with key, note it is not
                // reported, nor is a key at 480 that follows notes at tick 0.
                if (pEvent->GetPlayedOffset() != nOffset) {
                    nOffset = pEvent->GetPlayedOffset();
                    nNotesBefore = 0;
                }
                if (EventCast<CMidiNote>(pEvent) != nullptr)
                    ++nNotesBefore;
                else if (EventCast<CMidiMetaKeySignature>(pEvent) != nullptr && nNotesBefore > 0)
                    text << "track " << pTrack->GetGlobalIndex() << " measure " << m << ": key at " << nOffset
                         << " after " << nNotesBefore << " notes\n";
            }
        }
    }
    // An empty text means that no key follows a note at its own tick.
    return text.str();
}

// Where two saves first differ.
std::string FirstDifference(const DocumentBytes& expected, const DocumentBytes& actual)
{
    // The form with both end iterators stops at the end of the shorter save. If 90 bytes are found
    // where 100 are expected and the 90 agree, the report names byte 90, counted from 0, and the
    // two lengths tell the rest.
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return "first difference at byte " + std::to_string(mismatch.first - expected.begin()) + " of "
           + std::to_string(expected.size()) + " expected, " + std::to_string(actual.size()) + " found";
}

DocumentBytes MakeCreatedScore(int nTemplate, int nSystems, int nMeasures)
{
    const CSystemTemplateList list;
    scoretest::FirstBarDocument document(1);
    CNewRirSettings settings;
    settings.systemType = nTemplate;
    settings.systems = nSystems;
    settings.measures = nMeasures;
    CSystemTemplate custom = *list.GetTemplate(CUSTOM_SYSTEM_TEMPLATE);
    CScore score;
    // An empty result tells the caller that the template could not be loaded; LoadEditSources then
    // leaves the preset out.
    if (!score.LoadTemplate(&document, settings, custom, CScorePageList(), list))
        return {};
    CZuzWriter writer("");
    score.Write(writer, FALSE);
    return DocumentBytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
}

} // namespace

const std::vector<std::string>& EditOperationNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const EditOperation& operation : Operations())
            list.emplace_back(operation.pszName);
        return list;
    }();
    return names;
}

std::string EditOperationFamily(const std::string& operation)
{
    const EditOperation* pOperation = FindOperation(operation);
    return pOperation != nullptr ? pOperation->pszFamily : std::string();
}

std::vector<EditSource> LoadEditSources(std::vector<std::string>* pLeftOut)
{
    std::vector<EditSource> sources;
    const QDir dir(QStringLiteral(TV_TEST_DATA "/zuz"));
    // Sorting by name makes the order of the sources independent of the file system, so two runs
    // list them alike.
    for (const QString& strName : dir.entryList({"*.zuz"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(strName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        EditSource source{strName.toStdString(), DocumentBytes(data.begin(), data.end())};
        // Only what the current reader loads, and what holds together once
        // loaded, can be edited.
        CEditSession session;
        // A file that does not load is left out without a word, while one that loads but breaks an
        // invariant is reported through pLeftOut, if the caller gave one. Each file gets its own
        // session, so nothing carries over from one to the next.
        if (!session.Load(source.bytes))
            continue;
        if (const std::string broken = CheckModelInvariants(session.score); !broken.empty()) {
            if (pLeftOut != nullptr)
                pLeftOut->push_back(source.name + ": " + broken);
            continue;
        }
        sources.push_back(std::move(source));
    }
    // New scores: the first preset, and the first preset with two staves,
    // with a tablature and with percussion.
    const CSystemTemplateList list;
    // Preset 0 is taken without a test, which is why the search below begins at 1.
    std::vector<int> templates{0};
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not stand in one braced list for the loop.
    for (const auto pick : {+[](const CSystemTemplate& t) { return t.staffCount >= 2 && !t.tablature && !t.percussion; },
                            +[](const CSystemTemplate& t) { return static_cast<bool>(t.tablature); },
                            +[](const CSystemTemplate& t) { return static_cast<bool>(t.percussion); }}) {
        // Takes the first match only and stops short of the custom template. If no preset fits,
        // the kind is simply not covered.
        for (int t = 1; t < CUSTOM_SYSTEM_TEMPLATE; ++t) {
            if (pick(*list.GetTemplate(t))) {
                templates.push_back(t);
                break;
            }
        }
    }
    for (const int nTemplate : templates) {
        DocumentBytes bytes = MakeCreatedScore(nTemplate, 2, 3);
        if (!bytes.empty())
            sources.push_back({"created preset " + std::to_string(nTemplate), std::move(bytes)});
    }
    return sources;
}

DocumentBytes FindEditSource(const std::string& name)
{
    // Goes through the whole loading again, so the name has to be one that LoadEditSources gives,
    // such as "created preset 0". The bytes can be moved out, since the list is a temporary that
    // ends with the loop.
    for (EditSource& source : LoadEditSources()) {
        if (source.name == name)
            return std::move(source.bytes);
    }
    return {};
}

std::vector<EditStep> RandomEditSequence(std::mt19937& random, int nSteps)
{
    const std::vector<EditOperation>& operations = Operations();
    std::uniform_int_distribution<size_t> pick(0, operations.size() - 1);
    std::vector<EditStep> steps;
    // A braced list is evaluated from left to right, so the operation is always drawn before its
    // seed. The same generator state thus yields the same steps; as function arguments the two
    // draws could come in either order.
    for (int i = 0; i < nSteps; ++i)
        steps.push_back({operations[pick(random)].pszName, static_cast<uint32_t>(random())});
    return steps;
}

EditFailure RunEditSequence(const DocumentBytes& document, const std::vector<EditStep>& steps)
{
    // Left as constructed, this is the answer for a sequence without a finding; fail is the only
    // place that fills it.
    EditFailure failure;
    const int nSteps = static_cast<int>(steps.size());
    // A step number equal to nSteps marks a finding in the phases after the edits, which belongs
    // to no single step, so the operation name stays empty. The same test covers an empty sequence
    // whose document does not load: step 0 of 0 must not be looked up.
    const auto fail = [&](int nStep, const std::string& stage, const std::string& invariant) {
        failure.nStep = nStep;
        failure.operation = nStep < nSteps ? steps[static_cast<size_t>(nStep)].operation : std::string();
        failure.stage = stage;
        failure.invariant = invariant;
        return failure;
    };
    CEditSession session;
    if (!session.Load(document))
        return fail(0, "load", "the document does not load");
    std::string broken = CheckModelInvariants(session.score);
    if (!broken.empty())
        return fail(0, "loaded", broken);
    // The reference is a save of the loaded score and not the document that came in. Loading
    // numbers objects anew and accepts older versions, so even an untouched score need not save to
    // the bytes it came from.
    const DocumentBytes original = session.Save();
    const std::string strOriginalKeys = DumpKeyPlaces(session.midi);

    for (int i = 0; i < nSteps; ++i) {
        const EditOperation* pOperation = FindOperation(steps[static_cast<size_t>(i)].operation);
        if (pOperation == nullptr)
            return fail(i, "step", "no such operation");
        CEditTargets targets(session.score, session.recorder, steps[static_cast<size_t>(i)].nSeed);
        session.recorder.BeginOperation(IDS_PASTE);
        pOperation->apply(targets);
        session.recorder.EndOperation();
        // Checked after every step, so a broken invariant is pinned to the step that caused it and
        // not found only at the end.
        broken = CheckModelInvariants(session.score);
        if (!broken.empty())
            return fail(i, "after the step", broken);
    }
    // Has to be saved before the undo loop, as the result of the redo loop is compared with it and
    // the reloads start from it.
    const DocumentBytes edited = session.Save();
    const std::string strEditedKeys = DumpKeyPlaces(session.midi);

    // Counted in the history and not taken from nSteps, so the two loops cover what the history
    // really holds, whatever a step without a target has left there.
    const UINT nApplied = session.history.GetUndoCount();
    for (UINT n = 0; n < nApplied; ++n) {
        if (session.history.Undo() != 1)
            return fail(nSteps, "undo", "step " + std::to_string(nApplied - n) + " from the end could not be undone");
        // The states in between are checked too; two errors that cancel out by the last undo would
        // not show in the final bytes.
        broken = CheckModelInvariants(session.score);
        if (!broken.empty())
            return fail(nSteps, "undo", broken);
    }
    const DocumentBytes undone = session.Save();
    if (undone != original)
        return fail(nSteps, "undo all", "bytes: " + FirstDifference(original, undone));
    // The bytes come from the score, while the order of events lies in the MIDI model, so it is
    // compared on its own.
    const std::string strUndoneKeys = DumpKeyPlaces(session.midi);
    if (strUndoneKeys != strOriginalKeys)
        return fail(nSteps, "undo all", "key places: " + FirstDifferentLine(strOriginalKeys, strUndoneKeys));
    for (UINT n = 0; n < nApplied; ++n) {
        if (session.history.Redo() != 1)
            return fail(nSteps, "redo", "step " + std::to_string(n + 1) + " could not be redone");
        broken = CheckModelInvariants(session.score);
        if (!broken.empty())
            return fail(nSteps, "redo", broken);
    }
    const DocumentBytes redone = session.Save();
    if (redone != edited)
        return fail(nSteps, "redo all", "bytes: " + FirstDifference(edited, redone));
    const std::string strRedoneKeys = DumpKeyPlaces(session.midi);
    if (strRedoneKeys != strEditedKeys)
        return fail(nSteps, "redo all", "key places: " + FirstDifferentLine(strEditedKeys, strRedoneKeys));

    // A load gives every object a fresh id in the order of its record, and
    // an edit adds objects with new ids between old ones; a load drops
    // empty vertical events after numbering. So the first reload keeps
    // every object and renumbers them, the second closes the gaps the
    // dropped ones left, and from then on a save loads to itself.
    CEditSession reloaded;
    if (!reloaded.Load(edited))
        return fail(nSteps, "reload", "the edited document does not load");
    broken = CheckModelInvariants(reloaded.score);
    if (!broken.empty())
        return fail(nSteps, "reload", broken);
    // Compares counts and not bytes, because the first reload may renumber objects. The counting
    // runs on both scores in memory, the edited one after its redo and the reloaded one.
    if (CountWrittenObjects(reloaded.score) != CountWrittenObjects(session.score))
        return fail(nSteps, "reload", "objects: the reloaded document does not hold what the edited one held");
    DocumentBytes saved = reloaded.Save();
    // With S1 the save of the first reload, round 2 loads S1 and saves S2 without a comparison,
    // since numbers may still move. Round 3 loads S2, saves S3 and demands that S3 equals S2. A
    // save that does not load ends the run in either round.
    for (int nReload = 2; nReload <= 3; ++nReload) {
        CEditSession again;
        if (!again.Load(saved))
            return fail(nSteps, "reload " + std::to_string(nReload), "the saved reload does not load");
        const DocumentBytes resaved = again.Save();
        if (nReload == 3 && resaved != saved)
            return fail(nSteps, "reload 3", "bytes: " + FirstDifference(saved, resaved));
        saved = resaved;
    }
    return failure;
}

namespace {

// The same stage and the same invariant: a shorter sequence that breaks
// something else is another fault.
BOOL IsSameFault(const EditFailure& result, const EditFailure& failure)
{
    // Cuts the text at the first colon, so details after it do not matter: "bytes: first
    // difference at byte 40" and the same at byte 52 both become "bytes". Without a colon find
    // returns npos and the whole text is kept.
    const auto invariantName = [](const std::string& text) { return text.substr(0, text.find(':')); };
    // The step number does not count here, since dropping earlier steps moves it.
    return result.IsSet() && result.stage == failure.stage
           && invariantName(result.invariant) == invariantName(failure.invariant);
}

} // namespace

std::vector<EditStep> ShortestFailingSequence(const DocumentBytes& document, std::vector<EditStep> steps,
                                              EditFailure& failure)
{
    // Capturing the document by reference is enough, as the function is called only while this
    // call runs.
    return ShortestFailingSequence(std::move(steps), failure, [&document](const std::vector<EditStep>& shorter) {
        return RunEditSequence(document, shorter);
    });
}

std::vector<EditStep> ShortestFailingSequence(std::vector<EditStep> steps, EditFailure& failure,
                                              const std::function<EditFailure(const std::vector<EditStep>&)>& run)
{
    // Drops one step at a time as long as the failure stays the same, and starts another pass
    // after any success, because a step may become dispensable once another is gone. The search
    // ends when a full pass drops nothing; leaving out two steps at once is not tried. Each try
    // runs a whole sequence, so n steps cost at least n runs.
    BOOL bDropped = TRUE;
    while (bDropped) {
        bDropped = FALSE;
        // The test compares i before lowering it, so the body sees size - 1 down to 0 and stops
        // there. Going backwards, a drop at i leaves the steps below it in place: with A B C D,
        // dropping C leaves A B D, and the next index 1 still means B.
        for (size_t i = steps.size(); i-- > 0;) {
            std::vector<EditStep> shorter = steps;
            shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
            const EditFailure result = run(shorter);
            if (IsSameFault(result, failure)) {
                steps = std::move(shorter);
                // Keeps the caller's failure in line with the returned sequence, whose step
                // numbers and details can differ from those of the longer one.
                failure = result;
                bDropped = TRUE;
            }
        }
    }
    return steps;
}

std::string FirstDifferentLine(const std::string& strExpected, const std::string& strFound)
{
    std::istringstream expected(strExpected);
    std::istringstream found(strFound);
    std::string a;
    std::string b;
    while (true) {
        const bool bExpected = static_cast<bool>(std::getline(expected, a));
        const bool bFound = static_cast<bool>(std::getline(found, b));
        if (!bExpected && !bFound)
            return std::string();
        // A text that is a beginning of the other differs where it ends: "a" against "a" and "b"
        // on two lines gives "(end) | b". The empty result above is kept for texts whose lines all
        // agree.
        if (!bExpected || !bFound || a != b)
            return (bExpected ? a : "(end)") + " | " + (bFound ? b : "(end)");
    }
}

std::string DescribeSequence(const std::string& source, const std::vector<EditStep>& steps)
{
    std::ostringstream text;
    // Writes the sequence as a C++ initializer, for example {"x.zuz", {{"flip stem", 5u}, {"slur",
    // 9u}}}, so that a failing one can be put into a test as it stands. The u suffix keeps large
    // seeds unsigned. Names are written without escaping and must therefore hold no quotes or
    // backslashes.
    text << "{\"" << source << "\", {";
    for (size_t i = 0; i < steps.size(); ++i)
        text << (i == 0 ? "" : ", ") << "{\"" << steps[i].operation << "\", " << steps[i].nSeed << "u}";
    text << "}}";
    return text.str();
}

} // namespace tv::editsequence
