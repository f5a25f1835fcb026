/*
 * Keeps a tempo change line between two markers, with its kind, begin and end values and optional
 * text, and draws it through one view per measure. A small table ties each kind to its word,
 * settings, default values and tool, and lookups that miss it have their own fallbacks.
 * RebuildViews creates the views, which hold a pointer back to the line and take pitch, text and
 * kind from it when they draw or lay out. Edits go through the operation manager so that they can
 * be undone, and Read and WriteBody must keep the same field order.
 */
#include "Score/AccelerandoChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/ToolFlags.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <array>

namespace tv {

namespace {

// Files from this version on store the line's text.
constexpr WORD ZUZ_VERSION_ACCELERANDO_TEXT = 577;

// One row per kind; each setting id is paired with the default that the constructor uses when the
// setting gives no value.
struct tagAccelerandoKind {
    int nKind;
    const char* pszWord;
    UINT nBeginSetting;
    int nBeginDefault;
    UINT nEndSetting;
    int nEndDefault;
    int nToolId;
};

// Every kind begins at 100 by default, and the end default sets the direction: 150 speeds up,
// while 35 and 50 slow down.
constexpr std::array<tagAccelerandoKind, 3> KINDS = {{
    {CAccelerandoChunkData::kindAccelerando, "accel.", 1047, 100, 1048, 150, TOOL_ACCELERANDO},
    {CAccelerandoChunkData::kindDecelerando, "decel.", 1049, 100, 1050, 35, TOOL_DECELERANDO},
    {CAccelerandoChunkData::kindRitenuto, "rit.", 1051, 100, 1052, 50, TOOL_RITENUTO},
}};

// Gives null for a kind outside the table, so each caller needs a fallback of its own.
const tagAccelerandoKind* FindKind(int nKind)
{
    for (const tagAccelerandoKind& kind : KINDS) {
        if (kind.nKind == nKind)
            return &kind;
    }
    return nullptr;
}

} // namespace

CAccelerandoChunkData::CAccelerandoChunkData(int nId, int nKind) : CViewedSpannerData(TAG, nId)
{
    const tagAccelerandoKind* pKind = FindKind(nKind);
    // The unknown kind is replaced, not kept, and the settings are not consulted, so a newly
    // constructed line has a kind from the table.
    if (pKind == nullptr) {
        m_nKind = kindAccelerando;
        SetBeginEndValues({100, 150});
        return;
    }
    m_nKind = nKind;
    SetBeginEndValues({GetInternalSettingIntOr(pKind->nBeginSetting, pKind->nBeginDefault),
                       GetInternalSettingIntOr(pKind->nEndSetting, pKind->nEndDefault)});
}

CAccelerandoChunkData::~CAccelerandoChunkData()
{
    // The views were created with a pointer to this line, so they must go before it does.
    m_views.RemoveAll();
}

CAccelerandoChunkData* CAccelerandoChunkData::Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin,
                                                     CMeasure* pEnd, int nEnd, int nKind)
{
    return TagCast<CAccelerandoChunkData>(CreateSpannerWithMarkers(pRecorder, TAG, pBegin, nBegin, pEnd, nEnd, nKind));
}

const char* CAccelerandoChunkData::GetWord(int nKind)
{
    const tagAccelerandoKind* pKind = FindKind(nKind);
    return pKind != nullptr ? pKind->pszWord : "";
}

void CAccelerandoChunkData::Read(CZuzReader& reader)
{
    CLongChunkData::Read(reader);
    ReadTempoPart(reader);
    // Stored as read, without the constructor's fallback. A kind outside the table therefore
    // survives loading and is written back unchanged, which is why GetWord and GetToolId must cope
    // with one.
    m_nKind = reader.ReadWord();
    const int nBegin = reader.ReadWord();
    const int nEnd = reader.ReadWord();
    SetBeginEndValues({nBegin, nEnd});
    // Older files have no text here, and reading one would consume the bytes that follow. The text
    // then stays as it was, empty on a new line.
    if (reader.GetVersion() >= ZUZ_VERSION_ACCELERANDO_TEXT)
        reader.ReadString(m_strText, TEXT_ENCODING_UTF8);
}

void CAccelerandoChunkData::WriteBody(CZuzWriter& writer)
{
    CLongChunkData::WriteBody(writer);
    WriteTempoPart(writer);
    writer.WriteInt(m_nKind, 2);
    writer.WriteInt(GetBeginValue(), 2);
    writer.WriteInt(GetEndValue(), 2);
    // Written without a version test, so the file has to be marked 577 or later for Read to take
    // the text back.
    writer.WriteString(m_strText, TEXT_ENCODING_UTF8);
}

void CAccelerandoChunkData::RebuildViews()
{
    // The new views must be in place before LayoutViews can lay them out, so the layout comes
    // last.
    m_views.RebuildBetweenMarkers(*this, [this](int nId) { return std::make_unique<CAccelerandoChunk>(nId, this); });
    RelinkEvents();
    LayoutViews();
}

void CAccelerandoChunkData::LayoutViews()
{
    m_views.LayoutBetweenMarkers(*this);
}

BOOL CAccelerandoChunkData::Delete(COperationManager* pRecorder, int)
{
    // Re-creation gives the kind's defaults: the values go into the step
    // first (the shared deletion adds voice and visibility).
    const UINT nStep = m_nKind == kindAccelerando ? IDS_DELETE_ACCELERANDO : IDS_DELETE_DECELERANDO;
    // This outer step takes in the property records and the deletion, so a single undo covers
    // both. Ritenuto shares the decelerando's step name.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nStep);
    if (IsRecording(pRecorder)) {
        // Values and pitch are passed as they are, because only their record matters here. They
        // must be recorded while the line still exists, before DeleteWithMarkers.
        RecordBeginEndValues(pRecorder, GetBeginValue(), GetEndValue());
        ChangeBasePitch(pRecorder, GetBasePitch());
        ChangeUncommonName(pRecorder, CString());
    }
    const BOOL bResult = DeleteWithMarkers(pRecorder, nStep);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

int CAccelerandoChunkData::GetEndOverhang(int nLineSpacing) const
{
    // Multiplying first keeps the fraction: a spacing of 10 gives 90 / 8 = 11, whereas 9 / 8 taken
    // first would round to 1 and give 10.
    return nLineSpacing * 9 / 8;
}

CLongChunkData* CAccelerandoChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                                 CPasteAssociationsMap* pPasteMap, int, int nOffset)
{
    return PasteWithMarkers(pStaff, pRecorder, pPasteMap, nOffset);
}

void CAccelerandoChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    // A source of another type changes nothing. The kind is not copied, and RecordBeginEndValues
    // is used because ChangeBeginEndValues would open a properties step of its own.
    const auto* pSource = TagCast<CAccelerandoChunkData>(&source);
    if (pSource == nullptr)
        return;
    ChangeBasePitch(pRecorder, pSource->GetBasePitch());
    RecordBeginEndValues(pRecorder, pSource->GetBeginValue(), pSource->GetEndValue());
    ChangeUncommonName(pRecorder, pSource->m_strText);
}

void CAccelerandoChunkData::ChangeBeginEndValues(COperationManager* pRecorder, int nBegin, int nEnd)
{
    // Without a recorder no step is opened, but the values are still changed.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_ACCELERANDO_PROPERTIES);
    RecordBeginEndValues(pRecorder, nBegin, nEnd);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CAccelerandoChunkData::RecordBeginEndValues(COperationManager* pRecorder, int nBegin, int nEnd)
{
    COpAccelBeginEndValues::Change(pRecorder, this, nBegin, nEnd);
}

// Views.

CAccelerandoChunk::CAccelerandoChunk(int nId, CAccelerandoChunkData* pLine) : CWholeSpannerView(nId, TAG, pLine) {}

void CAccelerandoChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CAccelerandoChunkData* pLine = GetData();
    if (pItem == nullptr || pLine == nullptr)
        return;
    const int nColor = IsSelected() ? nFlags | CPaintContext::COLOR_SELECTED : nFlags;
    const BOOL bShowLine = (nFlags & CPaintContext::COLOR_EDITING_MODES) != 0;
    const CString strText = pLine->GetUncommonName();
    DrawOverSpan(context, *pItem, nColor, -1, [&](int nStart, int nEnd) {
        // The line's own text takes precedence; only when it is empty does the kind decide what is
        // drawn. Both calls get the same span, so the choice does not move the line.
        if (!strText.IsEmpty())
            context.DrawTempoTextLine(nStart, pLine->GetBasePitch(), strText, nColor, bShowLine, nStart, GetBeginX(),
                                      GetEndX(), nEnd);
        else
            context.DrawTempoChangeLine(nStart, pLine->GetBasePitch(), pLine->GetCreateParam(), nColor, bShowLine,
                                        nStart, GetBeginX(), GetEndX(), nEnd);
    });
}

BOOL CAccelerandoChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    // For removal, any of the three tempo tools fits a line of any kind, so the ritenuto tool also
    // accepts an accelerando. Tool 0 is accepted as well.
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0
        && (nToolId == 0 || nToolId == TOOL_RITENUTO || nToolId == TOOL_ACCELERANDO || nToolId == TOOL_DECELERANDO))
        return TRUE;
    return AcceptsCommonTool(dwToolFlags, nToolId);
}

int CAccelerandoChunk::GetToolId() const
{
    // Covers a view without a line as well as a kind that Read took in from outside the table.
    const tagAccelerandoKind* pKind = GetData() != nullptr ? FindKind(GetData()->GetCreateParam()) : nullptr;
    return pKind != nullptr ? pKind->nToolId : TOOL_ACCELERANDO;
}

void CAccelerandoChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    if (const auto* pLine = GetData())
        AddLineItem(pool, nXOffset, pLine->GetBasePitch() - STAFF_POSITION_STEP_UNIT,
                    pLine->GetBasePitch() + 2 * STAFF_POSITION_STEP_UNIT, rowItems);
}

} // namespace tv
