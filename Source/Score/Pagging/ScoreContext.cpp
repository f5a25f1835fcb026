#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/RulerMarkers.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ScorePage.h"
#include "Score/ScorePageList.h"
#include "Score/System.h"
#include "Score/Measure.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/ScoreSettingsOperations.h"

#include <algorithm>
#include <climits>

namespace tv {

CScoreContext::CScoreContext(CScore* pScore, COperationManager* pManager, IEditingView* pView)
    : m_pScore(pScore), m_pManager(pManager), m_pView(pView),
      m_pPaint(std::make_unique<CPaintContext>(&pScore->GetTextStyles()))
{
    m_pPaint->SetDocument(pScore->GetDocument());
}

CScoreContext::~CScoreContext() = default;

void CScoreContext::SyncWithScore()
{
    if (m_pScore->GetLayoutPages().empty())
        m_pScore->InvalidateLayout(nullptr);
    m_nCurrentPart = std::clamp(m_nCurrentPart, 0, std::max(0, GetPartCount() - 1));
    m_nCurrentPage = std::clamp(m_nCurrentPage, 0, std::max(0, GetPageCount() - 1));
    m_pPaint->ResetPages(CPaintContext::ARRANGE_HORIZONTAL);
    if (CPart* pPart = GetCurrentPart()) {
        pPart->RegisterPageGeometry(*m_pPaint);
        m_pPaint->ComputeTextSpacing();
        pPart->LayoutPageRows(*m_pPaint);
    }
    m_nRevision = m_pScore->GetLayoutRevision();
}

CLayoutPage* CScoreContext::GetCurrentPage() const
{
    const CPart* pPart = GetCurrentPart();
    return pPart != nullptr ? pPart->GetLayoutPage(m_nCurrentPage) : nullptr;
}

CLayoutLine* CScoreContext::GetCurrentLine() const
{
    const CLayoutPage* pPage = GetCurrentPage();
    return pPage != nullptr ? pPage->GetFirstLine() : nullptr;
}

CLayoutStaffRow* CScoreContext::GetCurrentRow() const
{
    const CLayoutLine* pLine = GetCurrentLine();
    return pLine != nullptr && !pLine->GetRows().empty() ? pLine->GetRows().front().get() : nullptr;
}

void CScoreContext::SetZoom(double dZoom)
{
    m_pPaint->SetZoom(dZoom);
    m_nRevision = 0;
    DropPageBitmaps();
}

void CScoreContext::DropPageBitmaps()
{
    m_pageBitmaps.clear();
}

void CScoreContext::GetLayoutSize(int& nWidth, int& nHeight) const
{
    nWidth = m_pPaint->ToDevice(m_pPaint->GetExtentRight() + CPaintContext::FIRST_PAGE_ORIGIN);
    nHeight = m_pPaint->ToDevice(m_pPaint->GetExtentBottom() + CPaintContext::FIRST_PAGE_ORIGIN);
}

int CScoreContext::GetPartCount() const
{
    return m_pScore->GetPartCount();
}

int CScoreContext::GetPageCount() const
{
    const CPart* pPart = GetCurrentPart();
    return pPart != nullptr ? pPart->GetLayoutPageCount() : 0;
}

CString CScoreContext::GetCurrentPageName() const
{
    const CLayoutPage* pPage = GetCurrentPage();
    return pPage != nullptr ? CString(pPage->GetPageRecord().name.c_str()) : CString("?");
}

CPart* CScoreContext::GetCurrentPart() const
{
    return m_pScore->GetPart(m_nCurrentPart);
}

CSize CScoreContext::GetPageSize() const
{
    const CLayoutPage* pPage = GetCurrentPage();
    return pPage != nullptr ? pPage->GetSize() : CSize(0, 0);
}

CPoint CScoreContext::GetCurrentPageOrigin(bool bDevice) const
{
    return bDevice ? m_pPaint->GetPageOriginDevice(m_nCurrentPage) : m_pPaint->GetPageOrigin(m_nCurrentPage);
}

BOOL CScoreContext::IsOnLastPage() const
{
    return m_nCurrentPage + 1 >= GetPageCount();
}

void CScoreContext::StepPage(Direction direction)
{
    const int nPage = m_nCurrentPage + StepOf(direction);
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    m_nCurrentPage = nPage;
    m_nRevision = 0;
}

BOOL CScoreContext::OnLButtonDown(CPoint ptPage, UINT)
{
    m_ptMouse = ptPage;
    return FALSE;
}

void CScoreContext::OnLButtonUp(CPoint) {}

void CScoreContext::OnRButtonDown(CPoint ptPage, UINT)
{
    m_ptMouse = ptPage;
}

void CScoreContext::OnRButtonUp(CPoint) {}

BOOL CScoreContext::OnMouseMove(CPoint ptPage, UINT nFlags)
{
    m_ptMouse = ptPage;
    EnsureSynced();
    // The cursor leaves its last place and follows the pointer; the object
    // under it becomes current.
    if (const CLayoutStaffRow* pRow = GetCurrentRow(); pRow != nullptr && m_pView != nullptr) {
        if (CDC* pDC = m_pView->GetEditingDC()) {
            m_pInsertionCursor->DrawAtOld(pDC, pRow->GetLeft(), pRow, pRow->IsTablature());
            m_pView->ReleaseEditingDC(pDC);
        }
    }
    m_pInsertionCursor->SetVisible(FALSE);
    TrackInsertionCursor(ptPage);
    const CDisplayItem* pBefore = GetCurrentObject();
    const BOOL bRowChanged = HitTestAndSetCurrent(MakeClickRecord(ptPage, nFlags), FALSE, 0);
    return bRowChanged || GetCurrentObject() != pBefore;
}

BOOL CScoreContext::ShowObject(const CDisplayItem* pItem, const CRect& rectVisible, CPoint& ptCentre)
{
    const CLayoutStaffRow* pRow = pItem != nullptr ? pItem->GetRow() : nullptr;
    CLayoutLine* pLine = pRow != nullptr ? pRow->GetLine() : nullptr;
    const CLayoutPage* pPage = pLine != nullptr ? pLine->GetPage() : nullptr;
    const CPart* pPart = GetCurrentPart();
    if (pPage == nullptr || pPart == nullptr)
        return FALSE;
    int nPage = 0;
    while (pPart->GetLayoutPage(nPage) != nullptr && pPart->GetLayoutPage(nPage) != pPage)
        ++nPage;
    if (pPart->GetLayoutPage(nPage) == nullptr)
        return FALSE;
    const CPoint ptOrigin = m_pPaint->GetPageOriginDevice(nPage);
    const CRect rectItem(ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft() + pItem->GetLeft()),
                         ptOrigin.y + m_pPaint->ToDevice(pLine->GetTop()),
                         ptOrigin.x + m_pPaint->ToDevice(pRow->GetLeft() + pItem->GetRight()),
                         ptOrigin.y + m_pPaint->ToDevice(pLine->GetTop() + pLine->GetHeight()));
    if (rectVisible.PtInRect(rectItem.TopLeft()) && rectVisible.PtInRect(rectItem.BottomRight()))
        return FALSE;
    ptCentre = rectItem.CenterPoint();
    return TRUE;
}

void CScoreContext::DropHoverHighlight()
{
    EnsureSynced();
    if (CDisplayItem* pItem = GetCurrentObject())
        SetObjectHighlight(pItem, FALSE, TRUE);
    OnMouseMove(CPoint(-1, -1), 0);
}

BOOL CScoreContext::OnKeyDown(UINT, UINT)
{
    return FALSE;
}

BOOL CScoreContext::OnChar(UINT, UINT)
{
    return FALSE;
}

void CScoreContext::OnTimer(UINT_PTR) {}

namespace {

// Only these modes lay page i out on record i of the part's list.
bool HasOwnPageRecords(const CScorePageList& pages)
{
    return (pages.mode == PAGE_MODE_FROM_RECOGNITION || pages.mode == PAGE_MODE_FITTED) && !pages.pages.empty();
}

} // namespace

void CScoreContext::GetRulerMarkers(IRulerMarkers& vertical, IRulerMarkers& horizontal) const
{
    vertical.RemoveAllMarkers();
    horizontal.RemoveAllMarkers();
    const CPart* pPart = GetCurrentPart();
    const CLayoutPage* pPage = GetCurrentPage();
    if (pPart == nullptr || pPage == nullptr || !HasOwnPageRecords(pPart->GetPageList()))
        return;
    const tagScorePage& page = pPage->GetPageRecord();
    vertical.AddMarker(page.topMargin, MARKER_TOP_MARGIN, 1, 0);
    vertical.AddMarker(page.height - page.bottomMargin, MARKER_BOTTOM_MARGIN, 1, 0);
    horizontal.AddMarker(page.leftMargin, MARKER_LEFT_MARGIN, 1, 0);
    horizontal.AddMarker(page.width - page.rightMargin, MARKER_RIGHT_MARGIN, 1, 0);
}

void CScoreContext::ApplyRulerMarker(int nMarkerID, int nPosition)
{
    CPart* pPart = GetCurrentPart();
    const CLayoutPage* pPage = GetCurrentPage();
    if (pPart == nullptr || pPage == nullptr || !HasOwnPageRecords(pPart->GetPageList()))
        return;
    const tagScorePage& shown = pPage->GetPageRecord();
    int tagScorePage::*pMargin = nullptr;
    int tagScorePage::*pAdjust = nullptr;
    int nMargin = 0;
    switch (nMarkerID) {
    case MARKER_TOP_MARGIN:
        pMargin = &tagScorePage::topMargin, pAdjust = &tagScorePage::topAdjust, nMargin = nPosition;
        break;
    case MARKER_BOTTOM_MARGIN:
        pMargin = &tagScorePage::bottomMargin, pAdjust = &tagScorePage::bottomAdjust,
        nMargin = shown.height - nPosition;
        break;
    case MARKER_LEFT_MARGIN:
        pMargin = &tagScorePage::leftMargin, pAdjust = &tagScorePage::leftAdjust, nMargin = nPosition;
        break;
    case MARKER_RIGHT_MARGIN:
        pMargin = &tagScorePage::rightMargin, pAdjust = &tagScorePage::rightAdjust,
        nMargin = shown.width - nPosition;
        break;
    default:
        return;
    }
    const int nDelta = nMargin - shown.*pMargin;
    if (nDelta == 0)
        return;
    CScorePageList pages = pPart->GetPageList();
    pages.EnsurePage(m_nCurrentPage);
    tagScorePage& record = pages.pages[static_cast<size_t>(m_nCurrentPage)];
    // Refitted pages take their margins from the paper, plus the user's
    // adjustments; recognised pages keep theirs as they are.
    record.*(pages.mode == PAGE_MODE_FITTED ? pAdjust : pMargin) += nDelta;
    COpPartPageTemplates::ChangeInStep(m_pManager, IDS_CHANGE_POSITION, pPart, pages);
    m_pScore->InvalidateLayout(pPart);
    SyncWithScore();
}

BOOL CScoreContext::PageSetup(BOOL bAutomatic)
{
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return TRUE;
    CScorePageList pageList = pPart->GetPageList();
    BOOL bAllParts = FALSE;
    const int nResult = RunPageSetupDialog(pageList, GetPartCount(), bAllParts, bAutomatic);
    if (nResult == PAGE_SETUP_RESULT_FIT_TO_PAGE)
        FitToPage();
    if (nResult != IDOK && nResult != PAGE_SETUP_RESULT_APPLY)
        return TRUE;
    ApplyPageSetup(pageList, bAllParts);
    return nResult != PAGE_SETUP_RESULT_APPLY;
}

BOOL CScoreContext::FitToPage()
{
    if (CPart* pPart = GetCurrentPart()) {
        CScorePageList pageList = pPart->GetPageList();
        BOOL bAllParts = FALSE;
        if (RunPageSetupDialog(pageList, GetPartCount(), bAllParts, TRUE) == IDOK) {
            ApplyPageSetup(pageList, bAllParts);
            SyncWithScore();
        }
    }
    return FormatScore(TRUE);
}

void CScoreContext::ApplyPageSetup(const CScorePageList& pageList, BOOL bAllParts)
{
    CPart* pPart = GetCurrentPart();
    CScoreDocument* pDocument = m_pScore->GetDocument();
    const IPropertiesOwner* pProperties = m_pScore->GetDocumentProperties();
    const BOOL bRelayout =
        pProperties == nullptr || pProperties->GetVisibleBoolOr(PROPERTY_KEEP_LINE_PROPORTIONS, true) ? TRUE : FALSE;
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(IDS_PAGE_SETTINGS);
    const BOOL bWasBusy = pDocument != nullptr ? pDocument->SetBusy(TRUE) : FALSE;
    CProgressInterface progress([&](CProgressInterface* pProgress) {
        if (bAllParts)
            m_pScore->ApplyPageTemplates(m_pManager, pageList, bRelayout, pProgress);
        else
            pPart->SetPageTemplates(m_pManager, pageList, bRelayout, pProgress);
        return true;
    });
    progress.RunTask();
    if (pDocument != nullptr)
        pDocument->SetBusy(bWasBusy);
    if (m_pScore->GetParam(0) != 0)
        m_pScore->SetParam(m_pManager, 0, 0);
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    m_pScore->InvalidateLayout(nullptr);
}

BOOL CScoreContext::AddEmptyPages()
{
    if (m_nRevision != m_pScore->GetLayoutRevision())
        SyncWithScore();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return FALSE;
    const CLayoutPage* pPage = GetCurrentPage();
    const CLayoutLine* pLine = GetCurrentLine();
    int nSystems = pPage != nullptr ? pPage->GetLineCount() : 1;
    int nMeasures = pLine != nullptr ? pLine->GetColumnCount() : 1;
    if (RunAddEmptyPagesDialog(nSystems, nMeasures) != IDOK)
        return FALSE;
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(IDS_ADD_EMPTY_PAGES);
    pPart->AppendSystems(m_pManager, nSystems, nMeasures);
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    m_pScore->InvalidateLayout(nullptr);
    return TRUE;
}

namespace {

// The title's style is 2 and the composer's 3; a table too short for one
// gives style 0 instead.
constexpr int HEADER_TITLE_STYLE = 2;
constexpr int HEADER_COMPOSER_STYLE = 3;

int HeaderStyleIndex(const CETextStyleMgr& styles, int nStyle)
{
    return styles.GetSize() > nStyle ? nStyle : 0;
}

} // namespace

BOOL CScoreContext::EditHeader()
{
    if (m_nRevision != m_pScore->GetLayoutRevision())
        SyncWithScore();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return FALSE;
    const CETextStyleMgr& styles = m_pScore->GetTextStyles();
    const int nTitleStyle = HeaderStyleIndex(styles, HEADER_TITLE_STYLE);
    const int nComposerStyle = HeaderStyleIndex(styles, HEADER_COMPOSER_STYLE);
    tagPageHeader header;
    header.title = m_pScore->GetTitle();
    header.composer = m_pScore->GetComposer();
    header.partName = pPart->GetName();
    header.showTitle = pPart->GetParam(0);
    header.showComposer = pPart->GetParam(1);
    header.titleFont = styles.GetStyle(nTitleStyle).logFont;
    header.titleColor = styles.GetStyle(nTitleStyle).crColor;
    header.composerFont = styles.GetStyle(nComposerStyle).logFont;
    header.composerColor = styles.GetStyle(nComposerStyle).crColor;
    const BOOL bOK = RunHeaderDialog(header) == IDOK;
    if (bOK) {
        if (m_pManager != nullptr)
            m_pManager->BeginOperation(IDS_CHANGE_HEADER);
        const auto record = [this](std::unique_ptr<CAtomOperation> pOperation) {
            if (m_pManager != nullptr)
                m_pManager->RecordOperation(std::move(pOperation));
            else
                pOperation->Apply();
        };
        record(std::make_unique<COpScoreTitleComposer>(m_pScore, header.title, header.composer));
        pPart->SetName(m_pManager, header.partName);
        pPart->SetParam(m_pManager, 1, header.showComposer != 0 ? 1 : 0);
        pPart->SetParam(m_pManager, 0, header.showTitle != 0 ? 1 : 0);
        CETextStyleMgr changed(styles);
        tagETextStyle title = changed.GetStyle(nTitleStyle);
        title.logFont = header.titleFont;
        title.crColor = header.titleColor;
        changed.SetAt(nTitleStyle, title);
        tagETextStyle composer = changed.GetStyle(nComposerStyle);
        composer.logFont = header.composerFont;
        composer.crColor = header.composerColor;
        changed.SetAt(nComposerStyle, composer);
        record(std::make_unique<COpScoreTextStylesChange>(m_pScore, changed));
        if (m_pManager != nullptr)
            m_pManager->EndOperation();
    }
    m_pScore->InvalidateLayout(nullptr);
    return bOK;
}

BOOL CScoreContext::InsertPart(BOOL bAfter)
{
    CNewRirSettings settings;
    CSystemTemplate lineUp;
    CScorePageList pageList;
    if (RunNewPartDialog(settings, lineUp, pageList) != IDOK)
        return FALSE;
    const int nIndex = std::clamp(m_nCurrentPart + (bAfter ? 1 : 0), 0, GetPartCount());
    if (m_pScore->BuildFromSettings(nIndex, m_pManager, settings, lineUp, pageList) == nullptr)
        return FALSE;
    m_nCurrentPart = nIndex;
    m_nCurrentPage = 0;
    SyncWithScore();
    return TRUE;
}


namespace {

// The printable area at 100 percent: 190 mm by 10 inches.
constexpr int OPTIMAL_AREA_WIDTH = 68400;
constexpr int OPTIMAL_AREA_HEIGHT = 91440;
constexpr int FORMAT_UNITS_PER_INCH = 9144;
constexpr int FORMAT_UNITS_PER_CM = 3600;
constexpr int FORMAT_MIN_SCALE = 10;
constexpr int FORMAT_PROGRESS_STEPS = 5;

// Units shown in the dialog's unit, to three decimals.
double ToFormatUnit(int nValue, int nUnitsPerUnit)
{
    return static_cast<int>(nValue * 1000.0 / nUnitsPerUnit + 0.5) / 1000.0;
}

int FromFormatUnit(double dValue, int nUnitsPerUnit)
{
    return static_cast<int>(dValue * nUnitsPerUnit);
}

} // namespace

int CScoreContext::GetOptimalScale() const
{
    int nWidth = 0;
    int nHeight = 0;
    for (const CLayoutPage* pPage : m_pScore->GetLayoutPages()) {
        if (pPage->GetUsableWidth() <= 0 || pPage->GetUsableHeight() <= 0)
            continue;
        nWidth = std::max(nWidth, pPage->GetUsableWidth());
        nHeight = std::max(nHeight, pPage->GetUsableHeight());
    }
    if (nWidth <= 0 || nHeight <= 0)
        return 100;
    return std::min(OPTIMAL_AREA_WIDTH * 100 / nWidth, OPTIMAL_AREA_HEIGHT * 100 / nHeight);
}

BOOL CScoreContext::FormatScore(BOOL bFit)
{
    if (m_nRevision != m_pScore->GetLayoutRevision())
        SyncWithScore();
    CPart* pPart = GetCurrentPart();
    if (pPart == nullptr)
        return FALSE;
    const int nUnitsPerUnit = GetSettingIntOr(PROPERTY_PAGE_UNITS, 0) != 0 ? FORMAT_UNITS_PER_CM
                                                                          : FORMAT_UNITS_PER_INCH;
    tagFormatScore format;
    format.unit.LoadString(nUnitsPerUnit == FORMAT_UNITS_PER_CM ? IDS_PAGE_UNIT_CM : IDS_PAGE_UNIT_INCHES);
    const CLayoutPage* pFirstPage = pPart->GetLayoutPage(0);
    const CLayoutLine* pFirstLine = pFirstPage != nullptr ? pFirstPage->GetFirstLine() : nullptr;
    if (const CSystem* pSystem = pFirstLine != nullptr ? pFirstLine->GetFirstSystem() : nullptr)
        format.indent = ToFormatUnit(pSystem->GetLayoutParam(CSystem::paramLeftIndent), nUnitsPerUnit);
    if (const CLayoutLine* pLine = GetCurrentLine()) {
        format.measuresPerLine = pLine->GetColumnCount();
        if (const CSystem* pSystem = pLine->GetFirstSystem())
            format.betweenSystems = ToFormatUnit(pSystem->GetLayoutParam(CSystem::paramVerticalGap), nUnitsPerUnit);
    }
    const CLayoutStaffRow* pRow = GetCurrentRow();
    if (const CMeasure* pMeasure = pRow != nullptr ? pRow->GetFirstMeasure() : nullptr) {
        format.overStaff = ToFormatUnit(pMeasure->GetParam(CMeasure::paramLayoutLength0), nUnitsPerUnit);
        format.belowStaff = ToFormatUnit(pMeasure->GetParam(CMeasure::paramLayoutLength1), nUnitsPerUnit);
    }
    format.optimalScale = GetOptimalScale();

    const int nResult = RunFormatScoreDialog(format, bFit);
    if (nResult == FORMAT_SCORE_RESULT_FIT_TO_PAGE && !bFit)
        return FitToPage();
    if (nResult != IDOK) {
        m_pScore->InvalidateLayout(pPart);
        return FALSE;
    }
    CScoreDocument* pDocument = m_pScore->GetDocument();
    const BOOL bWasBusy = pDocument != nullptr ? pDocument->SetBusy(TRUE) : FALSE;
    TVQtActionManager* pActions = TVQtActionManager::FindInstance();
    const BOOL bUpdates = pActions != nullptr ? pActions->m_bUpdatesEnabled : TRUE;
    if (pActions != nullptr)
        pActions->m_bUpdatesEnabled = FALSE;
    CProgressInterface progress([&](CProgressInterface* pProgress) {
        ApplyFormat(format, nUnitsPerUnit, pProgress);
        return true;
    });
    progress.RunTask();
    if (pActions != nullptr)
        pActions->m_bUpdatesEnabled = bUpdates;
    if (pDocument != nullptr)
        pDocument->SetBusy(bWasBusy);
    m_pScore->InvalidateLayout(pPart);
    SyncWithScore();
    return TRUE;
}

void CScoreContext::ApplyFormat(const tagFormatScore& format, int nUnitsPerUnit, CProgressInterface* pProgress)
{
    CPart* pPart = GetCurrentPart();
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(IDS_FORMAT_SCORE);
    pProgress->BeginSubRange(FORMAT_PROGRESS_STEPS);
    pProgress->SetStatusText(IDS_FORMAT_SCORE);
    if (format.setupIndents != 0)
        pPart->SetFirstSystemIndent(m_pManager, FromFormatUnit(format.indent, nUnitsPerUnit));
    pProgress->AdvanceStep(1);
    if (format.setMeasures != 0)
        pPart->SpreadSystemWidths(m_pManager, 0, INT_MAX, format.measuresPerLine);
    pProgress->AdvanceStep(1);
    if (format.setupSpacing != 0)
        pPart->SetSystemGapAndMeasureLengths(m_pManager, FromFormatUnit(format.betweenSystems, nUnitsPerUnit),
                                             FromFormatUnit(format.overStaff, nUnitsPerUnit),
                                             FromFormatUnit(format.belowStaff, nUnitsPerUnit));
    pProgress->AdvanceStep(1);
    if (format.scaleScore != 0)
        m_pScore->ScaleTextStyles(m_pManager, std::max(format.scale, FORMAT_MIN_SCALE));
    pProgress->AdvanceStep(1);
    if (format.applyPunctuation != 0)
        pPart->UpdateSpacing(m_pManager);
    pProgress->AdvanceStep(1);
    if (m_pScore->GetParam(0) != 0)
        m_pScore->SetParam(m_pManager, 0, 0);
    pProgress->EndSubRange();
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
}

} // namespace tv
