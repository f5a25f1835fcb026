/*
 * Holds the data of crescendo and decrescendo markings, drawn as hairpin wedges or as text lines,
 * and the view of the wedges. Both kinds share begin and end levels in thousandths of a reference
 * velocity, which are turned into playing velocities only on request. Edits pass through an
 * optional operation recorder, so that a change or deletion can be undone as one step. The hairpin
 * view keeps no geometry of its own here: drawing, handles and row layout are worked out from the
 * data's base pitch and opening, and dragging a handle writes the opening back.
 */
#include "Score/RelativeDynamicChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/StemChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Files from this version on store the levels in 16 bits, older ones in a
// byte of 1/85 of the reference.
constexpr WORD ZUZ_VERSION_PERMILL_WORDS = 586;
// A stored byte of 85 means the full reference, so 255 reads as 3000 permille.
constexpr int OLD_LEVEL_UNITS = 85;
// Files from this version on store a crescendo line's text.
constexpr WORD ZUZ_VERSION_CRESCENDO_TEXT = 577;
// Application settings, in percent: crescendo begin and end, decrescendo
// begin and end.
constexpr UINT SETTING_CRESCENDO_BEGIN = 1028;
constexpr UINT SETTING_CRESCENDO_END = 1029;
constexpr UINT SETTING_DECRESCENDO_BEGIN = 1024;
constexpr UINT SETTING_DECRESCENDO_END = 1023;
constexpr int MAX_HAIRPIN_VELOCITY = 127;

// Carries four tags and no state, so one shared object per family is enough. The tags are what
// lets the common Create and constructor serve both hairpins and crescendo lines.
template <LONG View, LONG Data, LONG Begin, LONG End>
class CTypesOf : public CDynamicCommonChunkData::ChunkTypes {
public:
    LONG GetViewTag() const override { return View; }
    LONG GetDataTag() const override { return Data; }
    LONG GetBeginTag() const override { return Begin; }
    LONG GetEndTag() const override { return End; }
};

using CHairpinTypes = CTypesOf<TAG_HAIRPIN_VIEW, TAG_HAIRPIN, TAG_HAIRPIN_BEGIN, TAG_HAIRPIN_END>;
using CCrescendoTypes = CTypesOf<TAG_CRESCENDO_VIEW, TAG_CRESCENDO, TAG_CRESCENDO_BEGIN, TAG_CRESCENDO_END>;

// Gives permille for either file format. The old byte is scaled with integer division, which drops
// the fraction: 60 becomes 60000 / 85 = 705.
int ReadLevel(CZuzReader& reader)
{
    if (reader.GetVersion() >= ZUZ_VERSION_PERMILL_WORDS)
        return reader.ReadWord();
    return reader.ReadByte() * 1000 / OLD_LEVEL_UNITS;
}

UINT DeleteStepOf(const CDynamicCommonChunkData& line)
{
    return line.IsCrescendo() ? IDS_DELETE_CRESCENDO : IDS_DELETE_DECRESCENDO;
}

} // namespace

const CDynamicCommonChunkData::ChunkTypes& GetHairpinTypes()
{
    // Recognition workers build spanners on their own threads; a local
    // static is made once whichever thread comes first.
    static const CHairpinTypes types;
    return types;
}

const CDynamicCommonChunkData::ChunkTypes& GetCrescendoTypes()
{
    static const CCrescendoTypes types;
    return types;
}

// Levels.

CRelativeDynamicChunkData::CRelativeDynamicChunkData(int nId, const ChunkTypes& types, int nKind)
    : CDynamicCommonChunkData(nId, types, nKind)
{
    // The settings are in percent and the levels in permille, hence the factor 10: 70 becomes 700.
    if (nKind == kindCrescendo)
        m_permill = {GetSettingIntOr(SETTING_CRESCENDO_BEGIN, 70) * 10,
                     GetSettingIntOr(SETTING_CRESCENDO_END, 130) * 10};
    else if (nKind == kindDecrescendo)
        m_permill = {GetSettingIntOr(SETTING_DECRESCENDO_BEGIN, 130) * 10,
                     GetSettingIntOr(SETTING_DECRESCENDO_END, 70) * 10};
}

// The order of the reads must match WriteBody: the common part, then begin, then end. Derived
// classes add their own fields after these.
void CRelativeDynamicChunkData::Read(CZuzReader& reader)
{
    CDynamicCommonChunkData::Read(reader);
    m_permill.nBegin = ReadLevel(reader);
    m_permill.nEnd = ReadLevel(reader);
}

void CRelativeDynamicChunkData::WriteBody(CZuzWriter& writer)
{
    CDynamicCommonChunkData::WriteBody(writer);
    // Written as two bytes, the form ReadLevel expects from version 586 on; the one-byte form is
    // only read.
    writer.WriteInt(m_permill.nBegin, 2);
    writer.WriteInt(m_permill.nEnd, 2);
}

int CRelativeDynamicChunkData::GetBeginVelocity() const
{
    return VelocityOf(m_permill.nBegin);
}

int CRelativeDynamicChunkData::GetEndVelocity() const
{
    return VelocityOf(m_permill.nEnd);
}

int CRelativeDynamicChunkData::VelocityOf(int nPermill) const
{
    int nReference = DEFAULT_REFERENCE_VELOCITY;
    // The reference is the first head of the first stem that has one, so stems without heads are
    // passed over. When no stem has a head, the default reference stays.
    for (const CStemChunk* pStem : GetStems()) {
        if (pStem->GetHeadCount() > 0) {
            nReference = pStem->GetHead(0)->GetVelocity();
            break;
        }
    }
    // Adding 500 rounds to the nearest whole velocity: 700 permille of 85 is 59500, which gives 60
    // and not 59. The clamp catches loud references: 1300 permille of 110 would be 143 and becomes
    // 127.
    return std::clamp((nPermill * nReference + 500) / 1000, 0, MAX_HAIRPIN_VELOCITY);
}

void CRelativeDynamicChunkData::SetBeginPermill(int nValue)
{
    m_permill.nBegin = nValue;
    InvalidatePlayback();
}

void CRelativeDynamicChunkData::SetEndPermill(int nValue)
{
    m_permill.nEnd = nValue;
    InvalidatePlayback();
}

// Sets both levels with a single invalidation of the playback, where the two separate setters
// would cause two.
void CRelativeDynamicChunkData::SetBeginEndPermill(const tagBeginEndValues& permill)
{
    m_permill = permill;
    InvalidatePlayback();
}

// Wraps the change in an operation with its own name. Code that already has an operation open,
// such as Delete, uses RecordBeginEndPermill, which adds no bracket. BeginOperation and
// EndOperation must stay paired under the same null test.
void CRelativeDynamicChunkData::ChangeBeginEndPermill(COperationManager* pRecorder, int nBegin, int nEnd)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DYNAMICS_PROPERTIES);
    RecordBeginEndPermill(pRecorder, nBegin, nEnd);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CRelativeDynamicChunkData::RecordBeginEndPermill(COperationManager* pRecorder, int nBegin, int nEnd)
{
    COpDynamicsBeginEndPermill::Change(pRecorder, this, nBegin, nEnd);
}

// Hairpins.

CHairpinChunkData::CHairpinChunkData(int nId, int nKind) : CRelativeDynamicChunkData(nId, GetHairpinTypes(), nKind)
{
    SetBasePitch(DEFAULT_BASE_PITCH);
}

CHairpinChunkData* CHairpinChunkData::Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd,
                                             int nEnd, int nKind)
{
    return TagCast<CHairpinChunkData>(
        CDynamicCommonChunkData::Create(pRecorder, pBegin, nBegin, pEnd, nEnd, GetHairpinTypes(), nKind));
}

// The opening follows the levels, as a four-byte integer in WriteBody; moving either side alone
// would make saved files unreadable.
void CHairpinChunkData::Read(CZuzReader& reader)
{
    CRelativeDynamicChunkData::Read(reader);
    m_nOpening = reader.ReadInt();
}

void CHairpinChunkData::WriteBody(CZuzWriter& writer)
{
    CRelativeDynamicChunkData::WriteBody(writer);
    writer.WriteInt(m_nOpening, 4);
}

BOOL CHairpinChunkData::Delete(COperationManager* pRecorder, int)
{
    // Re-creation gives the defaults: the values go into the step first
    // (the shared deletion adds voice and visibility).
    const UINT nStep = DeleteStepOf(*this);
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nStep);
    // The values are set to what they already are, just to get them into the step. Undo runs a
    // step backwards, so it makes the line again first and then puts these values back; recording
    // them after the deletion would reverse that.
    if (IsRecording(pRecorder)) {
        RecordBeginEndPermill(pRecorder, GetBeginPermill(), GetEndPermill());
        ChangeBasePitch(pRecorder, GetBasePitch());
        ChangeProperty0(pRecorder, m_nOpening);
    }
    // The result is kept until the operation has been closed, so that a failed deletion does not
    // leave it open.
    const BOOL bResult = DeleteWithMarkers(pRecorder, nStep);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

// A source of another type is ignored, and the hairpin stays as it was. No operation is opened
// here, so a caller who wants a single undo step has to open one around the call.
void CHairpinChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    const auto* pSource = TagCast<CHairpinChunkData>(&source);
    if (pSource == nullptr)
        return;
    ChangeBasePitch(pRecorder, pSource->GetBasePitch());
    ChangeProperty0(pRecorder, pSource->m_nOpening);
    ChangeVoice(pRecorder, pSource->GetVoice());
    RecordBeginEndPermill(pRecorder, pSource->GetBeginPermill(), pSource->GetEndPermill());
}

std::unique_ptr<CLongChunk> CHairpinChunkData::CreateView(int nId)
{
    return std::make_unique<CHarpinChunk>(nId, this);
}

// Crescendo lines.

CCrescendoChunkData::CCrescendoChunkData(int nId, int nKind)
    : CRelativeDynamicChunkData(nId, GetCrescendoTypes(), nKind)
{
}

CCrescendoChunkData* CCrescendoChunkData::Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin,
                                                 CMeasure* pEnd, int nEnd, int nKind)
{
    return TagCast<CCrescendoChunkData>(
        CDynamicCommonChunkData::Create(pRecorder, pBegin, nBegin, pEnd, nEnd, GetCrescendoTypes(), nKind));
}

void CCrescendoChunkData::Read(CZuzReader& reader)
{
    CRelativeDynamicChunkData::Read(reader);
    // Older files have no text field. Reading one anyway would take bytes that belong to whatever
    // follows, so m_strText is left alone for them.
    if (reader.GetVersion() >= ZUZ_VERSION_CRESCENDO_TEXT)
        reader.ReadString(m_strText, TEXT_ENCODING_UTF8);
}

void CCrescendoChunkData::WriteBody(CZuzWriter& writer)
{
    CRelativeDynamicChunkData::WriteBody(writer);
    writer.WriteString(m_strText, TEXT_ENCODING_UTF8);
}

BOOL CCrescendoChunkData::Delete(COperationManager* pRecorder, int)
{
    // Besides base pitch and text the levels go into the step too: a line
    // made again would otherwise come back with the levels of a new one.
    const UINT nStep = DeleteStepOf(*this);
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nStep);
    // These changes serve only the undo step and are skipped when nothing is being recorded. They
    // must come before DeleteWithMarkers, while the line still has its values.
    if (IsRecording(pRecorder)) {
        ChangeBasePitch(pRecorder, GetBasePitch());
        ChangeUncommonName(pRecorder, CString());
        RecordBeginEndPermill(pRecorder, GetBeginPermill(), GetEndPermill());
    }
    const BOOL bResult = DeleteWithMarkers(pRecorder, nStep);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

void CCrescendoChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    const auto* pSource = TagCast<CCrescendoChunkData>(&source);
    if (pSource == nullptr)
        return;
    ChangeBasePitch(pRecorder, pSource->GetBasePitch());
    ChangeVoice(pRecorder, pSource->GetVoice());
    ChangeUncommonName(pRecorder, pSource->m_strText);
    ChangeBeginEndPermill(pRecorder, pSource->GetBeginPermill(), pSource->GetEndPermill());
}

std::unique_ptr<CLongChunk> CCrescendoChunkData::CreateView(int nId)
{
    return std::make_unique<CCrescendoChunk>(nId, this);
}

// Hairpin views.

void CHarpinChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    CHairpinChunkData* pHairpin = GetHairpin();
    if (pHairpin == nullptr)
        return;
    const int nSpot = hotSpot.GetSubKind();
    if ((nSpot & spotOpening) != 0) {
        // The wedge is symmetric about the base pitch, so the distance alone matters: with base
        // 10, dragging the upper handle to 14 or the lower one to 6 gives an opening of 4.
        // MIN_OPENING keeps the wedge from closing when a handle is dragged onto the base.
        const int nOpening = std::abs(nValue - pHairpin->GetBasePitch());
        pHairpin->ChangeProperty0(pRecorder, std::max(nOpening, CHairpinChunkData::MIN_OPENING));
    }
    CLongChunk::MoveToX(hotSpot, x, nValue, pRecorder);
}

void CHarpinChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    const CHairpinChunkData* pHairpin = GetHairpin();
    if (pCell == nullptr || pHairpin == nullptr)
        return;
    const int nBase = pHairpin->GetBasePitch();
    const int nOpening = pHairpin->GetOpening();
    const int xBegin = pCell->GetX() + GetBeginX();
    const int xEnd = pCell->GetX() + GetEndX();
    const auto add = [&](int x, int nValue, int nSpot) {
        rowSlots.push_back(pool.NewHotSpot(this, x, nValue, HOT_SPOT_KIND_HANDLE, nSpot));
    };
    // The point of a crescendo wedge is at its begin, of a decrescendo at
    // its end.
    const BOOL bOpensRight = pHairpin->IsCrescendo();
    // A line may be spread over several views: the begin handles belong to the first, the end
    // handles to the last, and a view in between gets none. A line with a single view gets three,
    // one at the point and two at the open end. MoveToX tests the spotOpening bit set here.
    if (IsFirstView()) {
        if (bOpensRight) {
            add(xBegin, nBase, spotBegin | spotBase);
        } else {
            add(xBegin, nBase + nOpening, spotBegin | spotOpening | spotUpper);
            add(xBegin, nBase - nOpening, spotBegin | spotOpening | spotLower);
        }
    }
    if (IsLastView()) {
        if (bOpensRight) {
            add(xEnd, nBase + nOpening, spotEnd | spotOpening | spotUpper);
            add(xEnd, nBase - nOpening, spotEnd | spotOpening | spotLower);
        } else {
            add(xEnd, nBase, spotEnd | spotBase);
        }
    }
}

void CHarpinChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CHairpinChunkData* pHairpin = GetHairpin();
    if (pItem == nullptr || pHairpin == nullptr)
        return;
    const int nBase = pHairpin->GetBasePitch();
    const int nOpening = pHairpin->GetOpening();
    // The selection colour is added to the caller's flags, not put in their place. The lambda
    // passes the upper edge before the lower one, the reverse of LayoutInRow.
    DrawOverSpan(context, *pItem, nFlags | (IsSelected() ? CPaintContext::COLOR_SELECTED : 0), GetVoice(),
                 [&](int nStart, int nEnd) {
                     context.DrawHairpin(nStart, GetBeginX(), GetEndX(), nEnd, pHairpin->IsCrescendo(),
                                         nBase + nOpening, nBase - nOpening);
                 });
}

int CHarpinChunk::GetToolId() const
{
    // A view without its hairpin falls back to the crescendo tool.
    return GetHairpin() != nullptr && GetHairpin()->GetCreateParam() == CDynamicCommonChunkData::kindDecrescendo
               ? TOOL_HAIRPIN_DECRESCENDO
               : TOOL_HAIRPIN_CRESCENDO;
}

void CHarpinChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    // The item spans the whole height of the wedge, lower edge first: base 10 with opening 3 gives
    // 7 to 13. Keep this in step with the edges used in Draw.
    if (const auto* pLine = GetHairpin())
        AddLineItem(pool, nXOffset, pLine->GetBasePitch() - pLine->GetOpening(),
                    pLine->GetBasePitch() + pLine->GetOpening(), rowItems);
}

} // namespace tv
