// The page score builder's single symbols: barlines that cut systems, signs
// of the staff, notes, rests, tablature, marks, texts, chords and jumps.
#include "Recognition/PageScoreBuilder.h"

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Recognition/ocr/LyricText.h"
#include "Recognition/ocr/OcrWordDictionary.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ChunkTextList.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tv {

namespace {

// Head kinds a note head keeps; any other becomes 0.
constexpr std::array<int, 5> BUILDER_HEAD_KINDS = {8, 32, 48, 128, 192};
// Clef kinds with this bit stand inside the measure.
constexpr int BUILDER_CLEF_INSIDE = 0x80;
// Past this position a clef stands inside its measure.
constexpr int BUILDER_CLEF_MIDDLE = 0x4000;
// Staff steps count half line spacings: position >> 8.
constexpr int BUILDER_STEP_SHIFT = 8;
// A note's or a rest's step on its own staff carries this flag.
constexpr int BUILDER_STEP_FLAG = 0x80000;
// A note head's step becomes its pitch position with this offset.
constexpr int BUILDER_PITCH_OFFSET = 32640;
// AddNoteHead sets one of three flags by the accidental sign it is given: this one for a negative
// sign, BUILDER_PITCH_ABOVE for a positive one and BUILDER_STEP_FLAG for zero.
constexpr int BUILDER_PITCH_BELOW = 0x200000;
constexpr int BUILDER_PITCH_ABOVE = 0x10000;
// The middle line of a five-line staff, and the steps next to it that a
// rest is taken to stand on.
constexpr int BUILDER_MIDDLE_STEP = 32772;
// A rest further than this many steps outside its staff is no rest.
constexpr int BUILDER_REST_REACH = 20;
// Grace notes: event kind, duration kind of their stem.
constexpr int BUILDER_GRACE_KIND = 2;
constexpr int BUILDER_GRACE_NOTE_VALUE = 5;
// Text styles: points from units.
constexpr int BUILDER_UNITS_PER_POINT = 127;
// Key signature kinds.
constexpr int BUILDER_SHARPS = 128;
// Both kinds are only compared with the kind of the key signature in effect; any other kind leans
// neither way when a chord is named.
constexpr int BUILDER_FLATS = 32;
// Jump kinds a coda mark and a to-coda mark share a barline by.
constexpr int BUILDER_JUMP_CODA = CJumpChunk::kindCoda;
constexpr int BUILDER_JUMP_TO_CODA = CJumpChunk::kindToCoda;

// The midpoint in whole numbers, for either axis: 10 and 15 give 12.
int BuilderRectCentre(int nLeft, int nRight)
{
    return (nLeft + nRight) / 2;
}

} // namespace

// ---- Locating

int CPageScoreBuilder::LineLeft(int i) const
{
    // The result is in units, so it comes off values that have been through ToUnits already, as in
    // AddOssia. AddEnding takes the pixel edge off instead, before it converts.
    return ToUnits(GetCursorLine(i)->box.left);
}

// The strict lookup: unlike LocateSystem alone, it answers null for an x left of the line or past
// the width of the system found.
CSystem* CPageScoreBuilder::FindMeasureColumnAt(int i, int x, int& nOffset) const
{
    nOffset = 0;
    // These tests come before LocateSystem, so on this path nOffset stays 0.
    if (m_pLines == nullptr || m_cursors[i].nLine < 0 || m_cursors[i].nLine >= static_cast<int>(m_lineSystems.size())
        || x < 0)
        return nullptr;
    CSystem* pSystem = LocateSystem(i, x, nOffset);
    // Here nOffset keeps its value even when the answer is null: it then tells how far x lies from
    // the left of the last system tried.
    return nOffset < pSystem->GetWidth() ? pSystem : nullptr;
}

// ---- Barlines

CBarlineChunk* CPageScoreBuilder::AddBarline(int i, int x, int nMinimumWidth)
{
    // c is the barline's distance in units from the left edge of the system it falls in;
    // everything below cuts the system at c.
    int c = 0;
    CSystem* pSystem = LocateSystem(i, ToUnits(x), c);
    const int W = pSystem->GetWidth();
    const TShortRect& first = GetCursorLine(i)->staves.front().box;
    // Half the height of the line's first staff is the nearest two barlines may stand. With a
    // staff 40 pixels high, a barline read within 20 pixels of an existing one is taken for that
    // one.
    const int d = ToUnits((first.bottom - first.top) / 2);
    if (c < d)
        return pSystem->GetLeftBarline();
    // A negative nMinimumWidth turns the second test off. Otherwise a cut that would leave a
    // narrower rest at the end of the line counts as the closing barline. Past these returns both
    // halves are at least d wide.
    if (W - c < d || (nMinimumWidth >= 0 && IsLastSystemOfLine(pSystem) && W - c < ToUnits(nMinimumWidth)))
        return pSystem->GetRightBarline();

    // The barline already at the system's right end stays there: the new
    // one separates the two parts.
    CSystemManager& systems = *m_pPart->GetSystemManager();
    // Two statements fix the order in which the ids are drawn; as two arguments of one call, their
    // order would be unspecified.
    const int nSystemId = NextId();
    const int nBarlineId = NextId();
    // The new system follows directly and takes the part right of the cut, while pSystem keeps the
    // left part.
    CSystem* pNew = systems.CreateSystem(nSystemId, nBarlineId, pSystem->GetIndex() + 1, TRUE);
    for (int s = 0; s < systems.GetStaffCount(); ++s) {
        // The measure is made before the old one is looked at, so the new column has one for each
        // staff even where the old column has none to copy from.
        CMeasure* pMeasure = CMeasure::CreateAt(NextId(), pNew, systems.GetStaff(s));
        CMeasure* pOld = pSystem->GetMeasure(s);
        if (pOld == nullptr)
            continue;
        for (int nParam : {CMeasure::paramLayoutLength0, CMeasure::paramLayoutLength1, CMeasure::paramLayoutLength2,
                           CMeasure::paramStaffLineCount, CMeasure::paramFirstLineStep,
                           CMeasure::paramHiddenLineMask})
            pMeasure->SetParamRecorded(nullptr, nParam, pOld->GetParam(nParam));
        // The halves keep the page's staves, ossia staves included.
        pMeasure->SetShown(nullptr, pOld->IsShown());
        tagImageRegion region = pOld->GetImageRegion();
        if (region.IsSet()) {
            // A copy, because region.rect is overwritten below while the old right edge is still
            // needed for the new half.
            const RECT rect = region.rect;
            // The cut in page pixels, by the same share as c has of W. For a rect from 100 to 500
            // with W 8000 and c 2000, k is 100 + 2000 * 400 / 8000 = 200. The product is taken in
            // long long since it can outgrow an int.
            const int k = static_cast<int>(rect.left + static_cast<long long>(c) * (rect.right - rect.left) / W);
            region.rect.right = k;
            pOld->SetImageRegionRecorded(nullptr, region);
            region.rect = RECT{k, rect.top, rect.right, rect.bottom};
            pMeasure->SetImageRegionRecorded(nullptr, region);
        }
    }
    // The two widths add up to W, so the line keeps its length and the systems after it keep their
    // x.
    pNew->SetWidthRecorded(nullptr, W - c);
    pSystem->SetWidthRecorded(nullptr, c);
    // What stands in the column already (an ossia's markers) keeps its x:
    // past the cut it goes into the new column's measure.
    for (int s = 0; s < systems.GetStaffCount(); ++s) {
        CMeasure* pOld = pSystem->GetMeasure(s);
        CMeasure* pMeasure = pNew->GetMeasure(s);
        if (pOld == nullptr || pMeasure == nullptr)
            continue;
        // A chunk's position is its share, in 32768ths, of the room between the measure's start
        // offset and its right end.
        const int nStart = pOld->GetStartOffset();
        // The loop runs over a snapshot because SetMeasure takes chunks out of this measure on the
        // way.
        for (CMeasureChunk* pChunk : pOld->GetChunkSnapshot()) {
            // This must use W, the width before the cut; the system's own width is c by now. With
            // nStart 1000, W 9000 and position 16384 the share is 4000, so the chunk stands at x
            // 5000.
            const long long nShare = static_cast<long long>(pChunk->GetPosition()) * (W - nStart) / 32768;
            const int nX = nStart + static_cast<int>(nShare);
            if (nX < c) {
                pChunk->SetPosition(PositionInMeasure(pOld, nX));
            } else {
                // The new measure begins c further right. A chunk at x 5000 with the cut at 3000
                // gets the position of offset 2000 there.
                pChunk->SetPosition(PositionInMeasure(pMeasure, nX - c));
                pChunk->SetMeasure(pMeasure);
            }
        }
    }
    // The new column goes on the page's line, not a line of its own.
    pNew->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramPageLayout, CBarlineChunk::pageLayoutKeepSystem);
    // The cut is the new system's left barline. The early returns hand back a barline that was
    // there before, so a caller can't take the result as proof of a new system.
    return pNew->GetLeftBarline();
}

// ---- Signs of the staff

void CPageScoreBuilder::AddClef(int i, const CRect& rect, int nKind)
{
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, ToUnits(rect.left), nOffset);
    if (pMeasure == nullptr)
        return;
    // Taken before the start offset is moved below. It is negative when the clef stands left of
    // the measure's content.
    const int nPosition = PositionInMeasure(pMeasure, nOffset);
    // In an ossia a clef past the middle is a change, whatever kind was read.
    if (pMeasure->IsOssia() && nPosition > BUILDER_CLEF_MIDDLE)
        nKind |= BUILDER_CLEF_INSIDE;
    // A clef read as a change still opens a measure that has no clef of its
    // own when it stands before the measure's content, or in the first half
    // of a line's first measure: a missed opening clef comes back this way,
    // and a change only counts past the middle.
    if ((nKind & BUILDER_CLEF_INSIDE) != 0 && pMeasure->FindClefAtStart() == nullptr
        && (nPosition < 0 || (nPosition <= BUILDER_CLEF_MIDDLE && IsFirstSystemOfLine(pMeasure))))
        nKind &= ~BUILDER_CLEF_INSIDE;
    auto pClef = std::make_unique<CClefChunk>(NextId());
    // The bit is not stored with the chunk: from here on the position alone tells the two cases
    // apart, 0 for an opening clef and 1 or more for a change.
    pClef->SetKind(nKind & ~BUILDER_CLEF_INSIDE);
    if ((nKind & BUILDER_CLEF_INSIDE) != 0) {
        // A change left of the content of a measure that has its clef
        // follows that clef: before it, the change would pass for the clef
        // in force and the opening one for a restatement of it.
        pClef->SetPosition(std::max(nPosition, 1));
    } else {
        pClef->SetPosition(0);
        // The content starts after the clef's right edge. The maximum keeps an offset that another
        // sign has already pushed further right.
        pMeasure->SetStartOffset(std::max(pMeasure->GetStartOffset(), nOffset + ToUnits(rect.Width())));
    }
    pMeasure->AdoptChunk(std::move(pClef));
}

void CPageScoreBuilder::AddKeySignature(int i, const CRect& rect, int nKind, int nCount)
{
    const int xRight = ToUnits(rect.right);
    // The centre picks the measure, so a signature whose left edge touches the barline before it
    // still lands in the measure that holds most of it.
    const int xCentre = BuilderRectCentre(ToUnits(rect.left), xRight);
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, xCentre, nOffset);
    if (pMeasure == nullptr)
        return;
    // Not a positioned chunk: the key signature governs the measure.
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(pMeasure, NextId());
    pKey->Change(nullptr, nCount, nKind, FALSE);
    // This is the signature's right edge measured from the measure's left. With edges at 400 and
    // 600 and the centre at offset 300, the content starts at 400 or later.
    pMeasure->SetStartOffset(std::max(pMeasure->GetStartOffset(), nOffset + xRight - xCentre));
}

CTimeSignatureChunk* CPageScoreBuilder::AddTimeSignature(int i, const CRect& rect, int a, int b)
{
    const TBuilderLine& line = *GetCursorLine(i);
    int nOffset = 0;
    // The line's left edge comes off in pixels, before the conversion; AddClef and AddKeySignature
    // pass their rect on without this step.
    CSystem* pSystem = LocateSystem(i, ToUnits(rect.left - line.box.left), nOffset);
    const TShortRect& first = line.staves.front().box;
    // A sign that starts within a quarter of a staff height of the line's right end is refused.
    // With a staff 40 pixels high and the line ending at 1000, a left edge of 991 is too far
    // right. Both refusals come before an id is drawn.
    if (line.box.right < rect.left + (first.bottom - first.top) / 4)
        return nullptr;
    if (GetPageMeasure(pSystem, m_cursors[i].nStaff) == nullptr)
        return nullptr;
    CTimeSignatureChunk* pTime = InsertTimeSignatureDirectly(pSystem, NextId());
    // When a is zero, b alone makes the meter and goes in the first place, with 0 in the second.
    if (a != 0)
        pTime->SetMeter(a, b, TRUE);
    else
        pTime->SetMeter(b, 0, TRUE);
    // The time signature belongs to the system, so each staff's measure in the column makes room
    // for it.
    for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
        if (CMeasure* pMeasure = pSystem->GetMeasure(s)) {
            // Saved before the next line raises it, so that the offset without the time signature
            // can be found again.
            pMeasure->SetSavedStartOffset(pMeasure->GetStartOffset());
            // The start moves to the sign's left edge, not past its right one as for clefs and
            // keys.
            pMeasure->SetStartOffset(std::max(pMeasure->GetStartOffset(), nOffset));
        }
    }
    return pTime;
}

// ---- Notes, rests and tablature

CStemChunk* CPageScoreBuilder::AddStem(int i, int x, int nKind, int nFlags, int nSide, CBeamChunkData* pBeam)
{
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, ToUnits(x), nOffset);
    if (pMeasure == nullptr)
        return nullptr;
    // A stem on the heads' left side stands a unit left of the event's x.
    const int nPosition = std::max(PositionInMeasure(pMeasure, nSide == 0 ? nOffset + 1 : nOffset - 1), 0);
    auto pNewEvent = std::make_unique<CVerticalEventChunk>(NextId());
    pNewEvent->SetPosition(nPosition);
    auto* pEvent = static_cast<CVerticalEventChunk*>(pMeasure->AdoptChunk(std::move(pNewEvent)));
    auto pNewStem = std::make_unique<CStemChunk>(NextId(), nKind, nFlags);
    // A stem that fails to attach is deleted with its unique_ptr. Once attached it must be
    // released, or it would be deleted at the end of the function while the event still holds it.
    if (!pNewStem->AttachToVerticalEvent(pEvent))
        return nullptr;
    CStemChunk* pStem = pNewStem.release();
    // AddNoteHead puts its heads on this stem, so the heads of a stem have to be added before the
    // next AddStem.
    m_pLastStem = pStem;
    if (pBeam != nullptr)
        pBeam->AddStem(pStem);
    return pStem;
}

CNoteChunk* CPageScoreBuilder::AddNoteHead(int nStep, int nHeadKind, int nAccidentalSign, const CRect& rect)
{
    if (m_pLastStem == nullptr)
        return nullptr;
    if (std::find(BUILDER_HEAD_KINDS.begin(), BUILDER_HEAD_KINDS.end(), nHeadKind) == BUILDER_HEAD_KINDS.end())
        nHeadKind = 0;
    // A step of 132 becomes 32772, the middle line. The flags below lie above the bits of such a
    // sum, so they can be or'ed in without changing the step.
    int nPitch = nStep + BUILDER_PITCH_OFFSET;
    if (nAccidentalSign < 0)
        nPitch |= BUILDER_PITCH_BELOW;
    else if (nAccidentalSign == 0)
        nPitch |= BUILDER_STEP_FLAG;
    else
        nPitch |= BUILDER_PITCH_ABOVE;
    auto pNote = std::make_unique<CNoteChunk>(NextId(), nPitch, nHeadKind);
    // The tie search needs this box: SpannerEndAtHead measures an arc's ends against it, and
    // SpannerTiesOnward takes from it the span to search between two heads.
    pNote->SetImageRegion(tagImageRegion(m_nPageIndex, rect));
    return m_pLastStem->AdoptHead(std::move(pNote));
}

void CPageScoreBuilder::SetStemLength(int i, CStemChunk* pStem, BOOL bUp, const CRect& rect)
{
    const TBuilderStaff& staff = *GetCursorStaff(i);
    // The length is in staff positions, 256 to a half line spacing, and doesn't depend on which
    // edge is the tip. A stem over seven half spacings gives 1792, stored as -1792 when it points
    // down.
    const int nLength = std::abs(staff.VerticalPosition(rect.top) - staff.VerticalPosition(rect.bottom));
    pStem->SetStemLength(nullptr, bUp ? nLength : -nLength);
    // The extent follows from the length, so it is computed last.
    pStem->ComputeExtent();
}

CStemChunk* CPageScoreBuilder::AddGraceNote(int i, const CRect& rect, int nStep)
{
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, ToUnits(rect.left), nOffset);
    if (pMeasure == nullptr)
        return nullptr;
    auto pNewEvent = std::make_unique<CVerticalEventChunk>(NextId());
    // Not raised to 0 as in AddStem: a grace note left of the content's start keeps its negative
    // position.
    pNewEvent->SetPosition(PositionInMeasure(pMeasure, nOffset));
    auto* pEvent = static_cast<CVerticalEventChunk*>(pMeasure->AdoptChunk(std::move(pNewEvent)));
    pEvent->SetGraceKind(nullptr, BUILDER_GRACE_KIND);
    auto pNewStem = std::make_unique<CStemChunk>(NextId(), BUILDER_GRACE_NOTE_VALUE, 0);
    if (!pNewStem->AttachToVerticalEvent(pEvent))
        return nullptr;
    // m_pLastStem is left alone, so a head added after a grace note still goes to the last stem
    // from AddStem.
    CStemChunk* pStem = pNewStem.release();
    pStem->SetStemLength(nullptr, CStemChunk::DEFAULT_STEM_LENGTH / 2);
    pStem->AdoptHead(std::make_unique<CNoteChunk>(NextId(), (nStep + BUILDER_PITCH_OFFSET) | BUILDER_STEP_FLAG, 0));
    pStem->ComputeExtent();
    return pStem;
}

CRestChunk* CPageScoreBuilder::AddRest(int i, int x, int nKind, int nValue, const CRect& rect)
{
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, ToUnits(x), nOffset);
    if (pMeasure == nullptr)
        return nullptr;
    const TBuilderStaff& staff = *GetCursorStaff(i);
    // Short rests stand on their bottom, long ones around their centre.
    const int y = nKind < 4 ? rect.bottom : BuilderRectCentre(rect.top, rect.bottom);
    // Adding 119 before the shift moves a position up to the next step when its low byte is 137 or
    // more: 200 past step 32771 gives 32772, while 100 past it stays at 32771.
    int nStep = (staff.VerticalPosition(y) + 119) >> BUILDER_STEP_SHIFT;
    // One step of reading error is forgiven: 32771 and 32773 both become 32772.
    if (std::abs(nStep - BUILDER_MIDDLE_STEP) <= 1)
        nStep = BUILDER_MIDDLE_STEP;
    const int n = pMeasure->GetStaffLineCount();
    const int f = pMeasure->GetBottomStep();
    // The top line of n lines is at step f + 2n - 2. With five lines from 32768 it is 32776, so
    // steps 32748 to 32796 pass. The test comes before the event is made, so a refused rest leaves
    // nothing in the measure.
    if (nStep - 2 * n - f + 2 > BUILDER_REST_REACH || f - nStep > BUILDER_REST_REACH)
        return nullptr;

    auto pNewEvent = std::make_unique<CVerticalEventChunk>(NextId());
    pNewEvent->SetPosition(std::max(PositionInMeasure(pMeasure, nOffset), 0));
    auto* pEvent = static_cast<CVerticalEventChunk*>(pMeasure->AdoptChunk(std::move(pNewEvent)));
    auto pNewRest = std::make_unique<CRestChunk>(NextId(), nKind, nValue);
    if (!pNewRest->AttachToVerticalEvent(pEvent))
        return nullptr;
    CRestChunk* pRest = pNewRest.release();
    int nPosition = nStep;
    if (nKind >= 4) {
        // Long rests hang from a line: off the middle they sit on the line
        // beyond.
        if (nPosition < BUILDER_MIDDLE_STEP - 2)
            --nPosition;
        // Steps up to two from the middle are kept: 32774 stays, 32775 becomes 32776, and likewise
        // 32769 becomes 32768 below.
        if (nPosition > BUILDER_MIDDLE_STEP + 2)
            ++nPosition;
    }
    pRest->ChangePosition(nullptr, nPosition | BUILDER_STEP_FLAG);
    pRest->SetImageRegion(tagImageRegion(m_nPageIndex, rect));
    return pRest;
}

CTabulatureStemChunk* CPageScoreBuilder::AddTabStem(int i, const CRect& rect, int nKind, int nFlags)
{
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, ToUnits(rect.left), nOffset);
    if (pMeasure == nullptr)
        return nullptr;
    auto pNewEvent = std::make_unique<CVerticalEventChunk>(NextId());
    pNewEvent->SetPosition(std::max(PositionInMeasure(pMeasure, nOffset), 0));
    auto* pEvent = static_cast<CVerticalEventChunk*>(pMeasure->AdoptChunk(std::move(pNewEvent)));
    auto pNewStem = std::make_unique<CTabulatureStemChunk>(NextId(), nKind, nFlags);
    pNewStem->SetImageRegion(tagImageRegion(m_nPageIndex, rect));
    if (!pNewStem->AttachToVerticalEvent(pEvent))
        return nullptr;
    // The caller keeps this pointer and hands it to AddTabNote; no member remembers the last
    // tablature stem.
    return pNewStem.release();
}

CTabulatureNoteChunk* CPageScoreBuilder::AddTabNote(CTabulatureStemChunk* pStem, int nFret, int nString,
                                                    const CRect& rect)
{
    // A null stem is accepted, so the result of a failed AddTabStem can be passed straight on.
    if (pStem == nullptr)
        return nullptr;
    auto pNewNote = std::make_unique<CTabulatureNoteChunk>(NextId());
    pNewNote->SetImageRegion(tagImageRegion(m_nPageIndex, rect));
    // The move empties pNewNote, so the note is reached through the returned pointer from here on,
    // and fret and string are set once it is on its stem.
    auto* pNote = static_cast<CTabulatureNoteChunk*>(pStem->AddHead(std::move(pNewNote)));
    if (pNote == nullptr)
        return nullptr;
    pNote->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, nFret);
    pNote->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, nString);
    return pNote;
}

CBeamChunkData* CPageScoreBuilder::AddBeamData(int i, int y1, int y2)
{
    // The line's first system serves only to reach the staff, as the beam is kept there as a
    // spanner and not in a measure. It starts without stems; AddStem adds them when it is given
    // the beam.
    const CSystem* pSystem = m_lineSystems[static_cast<size_t>(m_cursors[i].nLine)];
    const CMeasure* pMeasure = GetPageMeasure(pSystem, m_cursors[i].nStaff);
    if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr)
        return nullptr;
    const TBuilderStaff& staff = *GetCursorStaff(i);
    auto pNewBeam = std::make_unique<CBeamChunkData>(NextId());
    pNewBeam->SetLeftPosition(staff.VerticalPosition(y1) | BUILDER_POSITION_FLAG);
    pNewBeam->SetRightPosition(staff.VerticalPosition(y2) | BUILDER_POSITION_FLAG);
    return static_cast<CBeamChunkData*>(pMeasure->GetStaff()->AddSpanner(std::move(pNewBeam)));
}

CArpeggioChunk* CPageScoreBuilder::AddArpeggio(int i, CVerticalEventChunk* pEvent, const CRect& rect,
                                               CArpeggioChunk* pNeighbour)
{
    if (pEvent == nullptr)
        return nullptr;
    const TBuilderStaff& staff = *GetCursorStaff(i);
    auto pNewArpeggio = std::make_unique<CArpeggioChunk>(NextId(), 0);
    // The range is in whole staff steps, the top end first, where a beam's ends keep the full
    // position.
    pNewArpeggio->SetRange((staff.VerticalPosition(rect.top) >> BUILDER_STEP_SHIFT) | BUILDER_STEP_FLAG,
                           (staff.VerticalPosition(rect.bottom) >> BUILDER_STEP_SHIFT) | BUILDER_STEP_FLAG);
    // The plain pointer is taken before the move below empties the unique_ptr.
    CArpeggioChunk* pArpeggio = pNewArpeggio.get();
    // An arpeggio the event held before goes.
    pEvent->AdoptArpeggio(std::move(pNewArpeggio));
    // The link runs from the neighbour to the new arpeggio, so the arpeggios of one sign are added
    // in the order of their chain.
    if (pNeighbour != nullptr)
        pNeighbour->SetNext(pArpeggio, TRUE);
    return pArpeggio;
}

// ---- Marks and texts

template <class Chunk, class Make>
Chunk* CPageScoreBuilder::AddPlacedChunk(int i, int x, int y, Make make)
{
    // Here x is in units but y is still a page row. The measure is found first: without one, make
    // isn't called and no id is drawn.
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, x, nOffset);
    if (pMeasure == nullptr)
        return nullptr;
    std::unique_ptr<Chunk> pChunk = make(NextId());
    pChunk->SetPosition(PositionInMeasure(pMeasure, nOffset));
    pChunk->SetPlacement(nullptr, GetCursorStaff(i)->VerticalPosition(y) | BUILDER_POSITION_FLAG);
    return static_cast<Chunk*>(pMeasure->AdoptChunk(std::move(pChunk)));
}

CDynaSymbolChunk* CPageScoreBuilder::AddDynamic(int i, const CRect& rect, int nKind)
{
    return AddPlacedChunk<CDynaSymbolChunk>(i, ToUnits(rect.left), BuilderRectCentre(rect.top, rect.bottom),
                                            [nKind](int nId) { return std::make_unique<CDynaSymbolChunk>(nId, nKind); });
}

CPedalChunk* CPageScoreBuilder::AddPedal(int i, const CRect& rect, int nKind)
{
    return AddPlacedChunk<CPedalChunk>(i, ToUnits(rect.left), BuilderRectCentre(rect.top, rect.bottom),
                                       [nKind](int nId) { return std::make_unique<CPedalChunk>(nId, nKind); });
}

CTempoSymbolChunk* CPageScoreBuilder::AddTempoSymbol(int i, const CRect& rect, int nKind)
{
    // The bottom edge gives the height here, where dynamics and pedal marks use their centre and
    // texts their top.
    return AddPlacedChunk<CTempoSymbolChunk>(i, ToUnits(rect.left), rect.bottom, [nKind](int nId) {
        return std::make_unique<CTempoSymbolChunk>(nId, nKind);
    });
}

CTextChunk* CPageScoreBuilder::AddText(int i, const CRect& rect, const CString& strText, int nHeight, int nKind)
{
    // The recogniser reads a flat sign as '%'.
    CString strClean = strText;
    // This goes first so that the dictionary sees chord and key names with their flats as letters.
    strClean.Replace('%', 'b');
    if (m_pDictionary != nullptr)
        m_pDictionary->CorrectText(strClean);
    strClean = ReplaceShapeWildcards(strClean, TRUE);
    return AddPlacedChunk<CTextChunk>(i, ToUnits(rect.left), rect.top, [&](int nId) {
        // The division drops the remainder: 1396 units make 10 points.
        const int nPoints = ToUnits(nHeight) / BUILDER_UNITS_PER_POINT;
        const BOOL bItalic = nKind != 0;
        CETextStyleMgr& styles = m_pPageScore->GetTextStyles();
        // Looking before adding keeps one style for each size and slant, however many texts share
        // it.
        int nStyle = styles.FindRecognitionStyle(nPoints, bItalic);
        if (nStyle < 0)
            nStyle = styles.AddRecognitionStyle(nPoints, bItalic);
        auto pText = std::make_unique<CTextChunk>(nId);
        pText->SetText(nullptr, CChunkTextList(Utf8ToUtf32(strClean.GetString()), nStyle));
        return pText;
    });
}

CGuitarChordChunk* CPageScoreBuilder::AddGuitarChord(int i, const CRect& rect, const CGuitarChunkData& chord,
                                                     BOOL bLibrary, int nValue)
{
    // A chord is placed by its centre, where the other marks go by their left edge.
    const int x = BuilderRectCentre(ToUnits(rect.left), ToUnits(rect.right));
    CGuitarChordChunk* pChord = AddPlacedChunk<CGuitarChordChunk>(i, x, rect.bottom, [&](int nId) {
        auto pNew = std::make_unique<CGuitarChordChunk>(nId);
        pNew->SetDisplayOverride(nValue);
        pNew->Data() = chord;
        return pNew;
    });
    if (pChord == nullptr)
        return nullptr;

    const CGuchLibrary& library = GetChordLibrary();
    if (bLibrary) {
        // A chord read as text takes the library's diagram of its name.
        const int nIndex = library.FindChordByName(pChord, 0);
        // A negative index means that the library has no chord of that name; then there is no
        // diagram to show and the shape is cleared.
        if (nIndex >= 0)
            library.GetChord(nIndex, *pChord);
        else
            pChord->Data().ClearShape();
        // Chords read as text leave before the counting below, so the spacing sum holds drawn
        // diagrams alone.
        return pChord;
    }
    if (chord.root == 0) {
        // A diagram without a name: named from the library, spelled the way
        // the key signature in effect leans.
        const CKeySignatureChunk* pKey = nullptr;
        // The search runs back through the staff, from the chord's own measure to the first one
        // with a key signature.
        for (const CMeasure* pRun = pChord->GetMeasure(); pRun != nullptr && pKey == nullptr;
             pRun = pRun->GetPreviousInStaff())
            pKey = pRun->GetKeySignature();
        // With no key signature found the kind is 0, and neither sharps nor flats are preferred.
        const int nKeyKind = pKey != nullptr ? pKey->GetKind() : 0;
        pChord->MatchLibraryByShape(library, nKeyKind == BUILDER_SHARPS, nKeyKind == BUILDER_FLATS);
    }
    const int nStrings = chord.GetStringCount();
    // One string has no gap, and the division below would be by zero. Six strings over 50 pixels
    // add 10 to the sum; sum and count grow together, so that they give a mean.
    if (nStrings > 1) {
        ++m_nChordCount;
        m_nChordSpacingSum += (rect.bottom - rect.top) / (nStrings - 1);
    }
    return pChord;
}

// ---- Barline marks

CJumpChunk* CPageScoreBuilder::AddJump(int i, const CRect& rect, int nType)
{
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, BuilderRectCentre(ToUnits(rect.left), ToUnits(rect.right)), nOffset);
    if (pMeasure == nullptr)
        return nullptr;
    const CSystem* pSystem = pMeasure->GetSystem();
    // The nearer barline takes the mark. An offset past the system's width also falls to the right
    // one.
    CBarlineChunk* pBarline =
        nOffset < pSystem->GetWidth() / 2 ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
    if (pBarline == nullptr)
        return nullptr;
    // A coda and a to-coda read at one barline are one to-coda mark.
    if (nType == BUILDER_JUMP_CODA && pBarline->HasJumpOfKind(BUILDER_JUMP_TO_CODA))
        return nullptr;
    // With the test above, the outcome is the same whichever is read first: a coda after a to-coda
    // is dropped, and a to-coda after a coda changes its kind.
    if (nType == BUILDER_JUMP_TO_CODA) {
        if (CJumpChunk* pCoda = pBarline->FindJumpOfKind(BUILDER_JUMP_CODA)) {
            pCoda->SetKind(BUILDER_JUMP_TO_CODA);
            return pCoda;
        }
    }
    // A second mark of one kind at a barline is dropped, and the caller gets null.
    if (pBarline->HasJumpOfKind(nType))
        return nullptr;
    auto pJump = std::make_unique<CJumpChunk>(NextId(), nType);
    pJump->AttachToBarline(pBarline);
    return pJump.release();
}

void CPageScoreBuilder::AddEnding(int i, CRect& rect, BOOL bStart, BOOL bEnd, int nNumbers)
{
    const int nLineLeft = GetCursorLine(i)->box.left;
    // The caller's rect itself is changed from page to line coordinates, so the same rect must not
    // be passed in twice.
    rect.left -= nLineLeft;
    rect.right -= nLineLeft;
    const auto nearerBarline = [this, i](int x) -> CBarlineChunk* {
        int nOffset = 0;
        const CSystem* pSystem = LocateSystem(i, x, nOffset);
        if (GetPageMeasure(pSystem, m_cursors[i].nStaff) == nullptr)
            return nullptr;
        return nOffset < pSystem->GetWidth() / 2 ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
    };
    // Set directly: the barline kinds the passes gave stay as they are.
    if (bStart) {
        // A number of 0 means that none was read, and the ending is then numbered automatically.
        if (CBarlineChunk* pBarline = nearerBarline(ToUnits(rect.left)))
            pBarline->SetEndingNumbersDirect(nNumbers != 0 ? static_cast<DWORD>(nNumbers)
                                                           : CBarlineChunk::AUTOMATIC_ENDING);
    }
    // Start and stop are independent. A bracket over one measure sets its numbers on the left
    // barline and its stop on the right one.
    if (bEnd) {
        if (CBarlineChunk* pBarline = nearerBarline(ToUnits(rect.right)))
            pBarline->SetEndingStopDirect(TRUE);
    }
}

CMeasureChunk* CPageScoreBuilder::SetMeasureRepeat(int i, const CRect& rect, BOOL bKeep)
{
    int nOffset = 0;
    CMeasure* pMeasure = LocateMeasure(i, BuilderRectCentre(ToUnits(rect.left), ToUnits(rect.right)), nOffset);
    if (pMeasure == nullptr)
        return nullptr;
    // With bKeep, a measure that holds anything is left as it is and its first chunk is returned.
    // Null means either that the repeat was set or that no measure was found.
    if (bKeep && !pMeasure->GetChunks().empty())
        return pMeasure->GetChunks().front().get();
    pMeasure->SetRepeatLastRecorded(nullptr, TRUE);
    return nullptr;
}

void CPageScoreBuilder::SetMultiMeasureRest(int i, CRect& rect, int nCount)
{
    const int nLineLeft = GetCursorLine(i)->box.left;
    // As in AddEnding, the caller's rect is changed to line coordinates.
    rect.left -= nLineLeft;
    rect.right -= nLineLeft;
    int nOffset = 0;
    CSystem* pSystem = LocateSystem(i, BuilderRectCentre(ToUnits(rect.left), ToUnits(rect.right)), nOffset);
    if (GetPageMeasure(pSystem, m_cursors[i].nStaff) == nullptr)
        return;
    // The count is set on the system, so it holds for the whole column and not just for the staff
    // it was read on.
    pSystem->SetMultiRestRecorded(nullptr, nCount);
}

} // namespace tv
