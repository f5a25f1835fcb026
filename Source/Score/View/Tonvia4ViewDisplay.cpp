// The score view's display commands: the page arrangements, the display
// options of the score and the document, the score dialogs of transposition,
// text styles and the chord library, saving, the association of page
// images and the scan view window.

#include "Score/View/Tonvia4View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Resources/ResourceIds.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/ToolPaletteState.h"
#include "Score/Layout/LayoutPage.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "Score/View/ScanViewWindow.h"
#include "Score/View/ScorePaneSplitter.h"
#include "Score/View/ScoreViewDocument.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tv {
namespace {

// The ids belong to two different stores: the first two, 65 and 66, are looked up through
// GetSettings(), the application settings, and the rest in the property owner that
// GetDocumentSettings() returns. An id has to be used with its own store.
constexpr UINT PROPERTY_SHOW_ACTIVE_STAFF_SETTING = 65;
constexpr UINT PROPERTY_SHOW_MARGINS_SETTING = 66;
constexpr UINT PROPERTY_CHORD_SYMBOLS_DISPLAY = 8194;
constexpr UINT PROPERTY_PART_NAMES_DISPLAY = 8240;
constexpr UINT PROPERTY_MEASURE_NUMBERS_SHOWN = 8243;
constexpr UINT PROPERTY_LYRICS_DISPLAY = 8247;
constexpr UINT PROPERTY_ERROR_MEASURES = 8252;
constexpr UINT PROPERTY_MEASURE_NUMBERS_KEPT = 8299;
constexpr UINT PROPERTY_PLAY_AS_WRITTEN = 8321;
// The scan view window's backgrounds under the page image and the score,
// and the tool mode that is off while the score is drawn there.
constexpr COLORREF SCAN_VIEW_IMAGE_BACKGROUND = 0xC0FFFF;
constexpr COLORREF SCAN_VIEW_SCORE_BACKGROUND = 0xCCCCCC;
constexpr DWORD SCAN_VIEW_NUDGE_MODE = 0x8000;

// The part-name display values of the six Part Names commands, in id order.
constexpr int kPartNameDisplayValues[] = {0, 1, 2, 4, 5, 3};

// Shared update handler for commands that show no state of their own. It enables the entry without
// looking at the view, so the command handlers have to check for a missing score, context or
// document themselves.
void EnableDisplayCommand(CTonvia4View*, CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

// One pointer serves all views. While it is null, the update handler of ID_ASSOCIATE_IMAGE_FILES
// keeps the entry disabled and OnAssociateImageFiles returns at once.
CTonvia4View::ImageAssociationRunner s_pfnImageAssociationRunner = nullptr;

} // namespace

void CTonvia4View::SetImageAssociationRunner(ImageAssociationRunner runner)
{
    s_pfnImageAssociationRunner = runner;
}

void CTonvia4View::OnAssociateImageFiles()
{
    // A runner that returns false ends the command here, before the document is marked as modified
    // and before any view is updated.
    CScore* pScore = GetScore();
    if (s_pfnImageAssociationRunner == nullptr || pScore == nullptr || !s_pfnImageAssociationRunner(*pScore))
        return;
    GetDocument()->SetModifiedFlag(TRUE);
    // The panes follow the images when they all loaded; every view lays the
    // pages out again either way.
    if (pScore->HasPageImages() && pScore->AllPageImagesLoaded())
        ShowChosenPanes();
    else
        GetDocument()->UpdateAllViews(nullptr, HINT_RELAYOUT, nullptr);
}

// Turns a command id into its display value by its offset from ID_PART_NAMES_FIRST: offset 2 gives
// 2, offset 3 gives 4 and offset 5 gives 3. The ids must stay contiguous and the table must keep
// one entry for each of them, because the range test is the only guard on the index. Ids outside
// the range give -1.
int CTonvia4View::PartNamesValueOf(UINT nID)
{
    if (nID < ID_PART_NAMES_FIRST || nID > ID_PART_NAMES_LAST)
        return -1;
    return kPartNameDisplayValues[nID - ID_PART_NAMES_FIRST];
}

// Returns null when the view has no score, so the handlers and update handlers test the result
// before they read or write a property.
IPropertiesOwner* CTonvia4View::GetDocumentSettings() const
{
    CScore* pScore = GetScore();
    return pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
}

// Each registration pairs a command handler with an update handler that sets the entry's enabled
// and checked state. The lambdas capture ids and values by copy because they are called long after
// the loop variables are gone. The view is not captured; it arrives as an argument with each call.
void CTonvia4View::RegisterDisplayCommands(TVQtActionManager& manager)
{
    for (const auto& [nID, nArrangement] :
         {std::pair{ID_VIEW_HORIZONTAL, CPaintContext::ARRANGE_HORIZONTAL},
          std::pair{ID_VIEW_VERTICAL, CPaintContext::ARRANGE_VERTICAL},
          std::pair{ID_VIEW_FACING, CPaintContext::ARRANGE_FACING}, std::pair{ID_VIEW_LONG, CPaintContext::ARRANGE_LONG}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [nArrangement](CTonvia4View* pView) { pView->OnPageArrangement(nArrangement); },
            [nArrangement](CTonvia4View* pView, CCmdUI* pCmdUI) {
                const CScore* pScore = pView->GetScore();
                pCmdUI->Enable(TRUE);
                pCmdUI->SetRadio(pScore != nullptr && pScore->GetPageArrangement() == nArrangement);
            });
    }

    // Application switches, then document values shown with a check.
    for (const auto& [nID, nProperty] : {std::pair{ID_SHOW_ACTIVE_STAFF, PROPERTY_SHOW_ACTIVE_STAFF_SETTING},
                                         std::pair{ID_SHOW_MARGINS, PROPERTY_SHOW_MARGINS_SETTING}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [nProperty](CTonvia4View* pView) {
                // A setting that was never stored reads as false, so the first use of the command
                // stores true. The update handler below has to use the same default, or the check
                // mark would disagree with what the next click does.
                if (IPropertiesOwner* pSettings = GetSettings())
                    pSettings->SetVisibleBool(nProperty, !pSettings->GetVisibleBoolOr(nProperty, false));
                pView->UpdateAllViews();
            },
            [nProperty](CTonvia4View*, CCmdUI* pCmdUI) {
                const IPropertiesOwner* pSettings = GetSettings();
                pCmdUI->Enable(TRUE);
                pCmdUI->SetCheck(pSettings != nullptr && pSettings->GetVisibleBoolOr(nProperty, false) ? 1 : 0);
            });
    }
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_SHOW_ERROR_MEASURES),
        [](CTonvia4View* pView) {
            // Here the default is true: a document without this property counts as showing error
            // measures, and the first click stores false. The update handler repeats the same
            // default.
            if (IPropertiesOwner* pDocument = pView->GetDocumentSettings())
                pDocument->SetVisibleBool(PROPERTY_ERROR_MEASURES,
                                          !pDocument->GetVisibleBoolOr(PROPERTY_ERROR_MEASURES, true));
            pView->UpdateAllViews();
        },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) {
            const IPropertiesOwner* pDocument = pView->GetDocumentSettings();
            pCmdUI->Enable(pDocument != nullptr);
            pCmdUI->SetCheck(pDocument != nullptr && pDocument->GetVisibleBoolOr(PROPERTY_ERROR_MEASURES, true));
        });
    for (UINT nID = ID_PART_NAMES_FIRST; nID <= ID_PART_NAMES_LAST; ++nID) {
        const int nValue = PartNamesValueOf(nID);
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [nValue](CTonvia4View* pView) {
                if (IPropertiesOwner* pDocument = pView->GetDocumentSettings())
                    pDocument->SetVisibleInt(PROPERTY_PART_NAMES_DISPLAY, nValue);
                pView->UpdateAllViews();
                // This pDocument is the view's CDocument, which carries the modified flag, and not
                // the property owner that has the same name a few lines above.
                if (CDocument* pDocument = pView->GetDocument())
                    pDocument->SetModifiedFlag(TRUE);
            },
            [nValue](CTonvia4View* pView, CCmdUI* pCmdUI) { pView->UpdateDocumentChoice(PROPERTY_PART_NAMES_DISPLAY, nValue, pCmdUI); });
    }
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_MEASURE_NUMBERS), [](CTonvia4View* pView) { pView->OnMeasureNumbers(); },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) {
            const IPropertiesOwner* pDocument = pView->GetDocumentSettings();
            pCmdUI->Enable(pDocument != nullptr);
            // Any value other than 0 counts as shown, so the entry is a plain check even though
            // the property can hold several values.
            pCmdUI->SetCheck(pDocument != nullptr && pDocument->GetVisibleInt(PROPERTY_MEASURE_NUMBERS_SHOWN) != 0);
        });
    // Chord symbols and lyrics: a document value, then the layout.
    for (const auto& [nID, nProperty, nValue] :
         {std::tuple{ID_CHORD_NAME_AND_FRETS, PROPERTY_CHORD_SYMBOLS_DISPLAY, 0},
          std::tuple{ID_CHORD_NAME_ONLY, PROPERTY_CHORD_SYMBOLS_DISPLAY, 2},
          std::tuple{ID_CHORD_SYMBOLS_NONE, PROPERTY_CHORD_SYMBOLS_DISPLAY, 3},
          std::tuple{ID_LYRICS_SHOW, PROPERTY_LYRICS_DISPLAY, 0}, std::tuple{ID_LYRICS_HIDE, PROPERTY_LYRICS_DISPLAY, 1}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [nProperty, nValue](CTonvia4View* pView) {
                if (IPropertiesOwner* pDocument = pView->GetDocumentSettings())
                    pDocument->SetVisibleInt(nProperty, nValue);
                // The value has to be stored before the layout is invalidated, so that the pages
                // are laid out again with the new setting.
                if (CScore* pScore = pView->GetScore())
                    pScore->InvalidateLayout(nullptr);
                if (nProperty == PROPERTY_CHORD_SYMBOLS_DISPLAY)
                    pView->InvalidateView();
                pView->UpdateAllViews();
            },
            [nProperty, nValue](CTonvia4View* pView, CCmdUI* pCmdUI) {
                pView->UpdateDocumentChoice(nProperty, nValue, pCmdUI);
            });
    }
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_PLAY_AS_WRITTEN), [](CTonvia4View* pView) { pView->OnPlayAsWritten(); },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) { pView->UpdateDocumentChoice(PROPERTY_PLAY_AS_WRITTEN, 1, pCmdUI); });
    // The handler is deliberately empty; registering it with EnableDisplayCommand keeps the entry
    // enabled while choosing it changes nothing.
    manager.RegisterCommand<CTonvia4View>(kTargetView, static_cast<int>(ID_NO_ACTION), [](CTonvia4View*) {},
                                          &EnableDisplayCommand);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_ASSOCIATE_IMAGE_FILES), [](CTonvia4View* pView) { pView->OnAssociateImageFiles(); },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) {
            pCmdUI->Enable(s_pfnImageAssociationRunner != nullptr && pView->GetScore() != nullptr);
        });
    // The image information dialog has no way to the view yet: the entry
    // stays off.
    manager.RegisterCommand<CTonvia4View>(kTargetView, static_cast<int>(ID_IMAGE_INFORMATION), [](CTonvia4View*) {},
                                          [](CTonvia4View*, CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); });

    // The handlers share one signature, so a table of member pointers is enough to register them.
    // A new entry needs a method without arguments that copes with a missing score or context,
    // since these commands are enabled in every state.
    const std::pair<UINT, void (CTonvia4View::*)()> dialogs[] = {
        {ID_FILE_SAVE, &CTonvia4View::OnSave},
        {ID_FILE_SAVE_AS, &CTonvia4View::OnSaveAs},
        {ID_TRANSPOSE, &CTonvia4View::OnTranspose},
        {ID_TEXT_STYLES, &CTonvia4View::OnTextStyles},
        {ID_GUITAR_CHORD_LIBRARY, &CTonvia4View::OnGuitarChordLibrary},
        {ID_SCORE_PROPERTIES, &CTonvia4View::OnScoreProperties},
    };
    for (const auto& [nID, pfnHandler] : dialogs) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [pfnHandler](CTonvia4View* pView) { (pView->*pfnHandler)(); },
            &EnableDisplayCommand);
    }

    // The loop relies on the zoom ids and ID_SCAN_VIEW_SHOW forming one contiguous run with the
    // show command last. All of them go to ToggleScanView, which tells them apart by id.
    for (UINT nID = ID_SCAN_ZOOM_100; nID <= ID_SCAN_VIEW_SHOW; ++nID) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [nID](CTonvia4View* pView) { pView->ToggleScanView(nID); },
            [nID](CTonvia4View*, CCmdUI* pCmdUI) {
                const IScanViewWindow* pWindow = GetScanViewWindow();
                pCmdUI->Enable(pWindow != nullptr);
                if (pWindow == nullptr)
                    return;
                // The show command is an on/off check, while the zoom entries form a radio group
                // in which the window's current entry is marked.
                if (nID == ID_SCAN_VIEW_SHOW)
                    pCmdUI->SetCheck(pWindow->IsVisible() ? 1 : 0);
                else
                    pCmdUI->SetRadio(pWindow->IsZoomEntryCurrent(IScanViewWindow::FindZoomEntry(nID)));
            });
    }
    for (const auto& [nID, dwBit] : {std::pair{ID_SCAN_IMAGE_VIEW, IScanViewWindow::CONTENT_IMAGE},
                                     std::pair{ID_SCAN_ZUZ_VIEW, IScanViewWindow::CONTENT_SCORE}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [nID](CTonvia4View* pView) { pView->SetScanViewContent(nID); },
            [dwBit](CTonvia4View*, CCmdUI* pCmdUI) {
                const IScanViewWindow* pWindow = GetScanViewWindow();
                pCmdUI->Enable(pWindow != nullptr);
                pCmdUI->SetRadio(pWindow != nullptr && (pWindow->GetContentWord() & dwBit) != 0);
            });
    }
}

// Marks one entry of a group whose commands store different values in the same property. The entry
// is marked only when the stored value equals its own; without document properties it is disabled
// and unmarked.
void CTonvia4View::UpdateDocumentChoice(UINT nProperty, int nValue, CCmdUI* pCmdUI) const
{
    const IPropertiesOwner* pDocument = GetDocumentSettings();
    pCmdUI->Enable(pDocument != nullptr);
    pCmdUI->SetRadio(pDocument != nullptr && pDocument->GetVisibleInt(nProperty) == nValue);
}

// Switches the measure numbers between 0 and the last value that was shown. With 2 stored as
// shown, the first call keeps 2 and stores 0, and the second call reads the kept 2 back into the
// shown property.
void CTonvia4View::OnMeasureNumbers()
{
    IPropertiesOwner* pDocument = GetDocumentSettings();
    if (pDocument == nullptr)
        return;
    // Hiding keeps the shown value, so that showing again brings it back.
    const int nShown = pDocument->GetVisibleInt(PROPERTY_MEASURE_NUMBERS_SHOWN);
    if (nShown != 0) {
        pDocument->SetVisibleInt(PROPERTY_MEASURE_NUMBERS_KEPT, nShown);
        pDocument->SetVisibleInt(PROPERTY_MEASURE_NUMBERS_SHOWN, 0);
    } else {
        pDocument->SetVisibleInt(PROPERTY_MEASURE_NUMBERS_SHOWN,
                                 pDocument->GetVisibleInt(PROPERTY_MEASURE_NUMBERS_KEPT));
    }
    InvalidateView();
    UpdateAllViews();
}

void CTonvia4View::OnPlayAsWritten()
{
    IPropertiesOwner* pDocument = GetDocumentSettings();
    CScore* pScore = GetScore();
    if (pDocument == nullptr || pScore == nullptr)
        return;
    // Only the value 1 counts as on. Any other stored value is treated as off, and the command
    // then stores 1.
    const bool bOn = pDocument->GetVisibleInt(PROPERTY_PLAY_AS_WRITTEN) == 1;
    pDocument->SetVisibleInt(PROPERTY_PLAY_AS_WRITTEN, bOn ? 0 : 1);
    // The systems read the setting when their MIDI partners are linked.
    pScore->RebuildMidiLinks();
    if (m_pContext)
        m_pContext->RefreshAfterEdit();
    UpdateAllViews();
}

// The long arrangement can open the scan view window for a time, and each of the other
// arrangements closes it again through CloseTemporaryScanView. m_bTemporaryScanView links the two
// steps.
void CTonvia4View::OnPageArrangement(int nArrangement)
{
    CScore* pScore = GetScore();
    if (pScore == nullptr)
        return;
    pScore->SetPageArrangement(nArrangement);
    if (nArrangement != CPaintContext::ARRANGE_LONG) {
        CloseTemporaryScanView();
        InvalidateView();
        UpdateAllViews();
        return;
    }
    InvalidateView();
    const IScorePaneSplitter* pSplitter = GetPaneSplitter();
    const IScanViewWindow* pWindow = GetScanViewWindow();
    // The window is opened only if both panes are showing and the user has not already opened it.
    // Without the IsShownByUser test, a window the user opened would be marked temporary and
    // closed at the next change of arrangement.
    if (pSplitter != nullptr && pSplitter->ShowsBothPanes() && pWindow != nullptr && !pWindow->IsShownByUser()) {
        // The flag is set on this view and its partner, because either of them may receive the
        // next arrangement command and must then know that the window is to be closed.
        m_bTemporaryScanView = true;
        if (CTonvia4View* pPartner = GetPartnerScoreView())
            pPartner->m_bTemporaryScanView = true;
        ToggleScanView(ID_SCAN_VIEW_SHOW);
    }
    UpdateAllViews();
}

void CTonvia4View::CloseTemporaryScanView()
{
    if (!m_bTemporaryScanView)
        return;
    // Both flags are cleared before anything is tested, so the window is considered for closing
    // once, whichever view the command reaches and whether or not it is still open.
    m_bTemporaryScanView = false;
    if (CTonvia4View* pPartner = GetPartnerScoreView())
        pPartner->m_bTemporaryScanView = false;
    const IScorePaneSplitter* pSplitter = GetPaneSplitter();
    const IScanViewWindow* pWindow = GetScanViewWindow();
    // ToggleScanView would open a hidden window, so the call is made only while the window is
    // visible. If the splitter already shows both panes, nothing has to be restored and the window
    // is left alone.
    if (pWindow != nullptr && pWindow->IsVisible() && (pSplitter == nullptr || !pSplitter->ShowsBothPanes()))
        ToggleScanView(ID_SCAN_VIEW_SHOW);
}

// Serves the show command and the zoom entries. The show command hides a visible window and brings
// both panes back; otherwise it reduces the splitter to the score pane and shows the window. A
// zoom entry selects its zoom first and goes on to open the window only if it was hidden.
void CTonvia4View::ToggleScanView(UINT nID)
{
    IScorePaneSplitter* pSplitter = GetPaneSplitter();
    // While both panes show, the work belongs to the score pane, so the other pane passes the call
    // on. The IsScorePane test stops the score pane from passing it back, and the comparison with
    // this stops a view from calling itself.
    if (pSplitter != nullptr && pSplitter->ShowsBothPanes() && !IsScorePane()) {
        if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this) {
            pPartner->ToggleScanView(nID);
            return;
        }
    }
    IScanViewWindow* pWindow = GetScanViewWindow();
    if (pWindow == nullptr)
        return;
    if (nID == ID_SCAN_VIEW_SHOW && pWindow->IsVisible()) {
        pWindow->SetShownByUser(false);
        pWindow->Show(false);
        if (pSplitter != nullptr && !pSplitter->ShowsBothPanes())
            pSplitter->ShowBothPanes();
        return;
    }
    if (nID != ID_SCAN_VIEW_SHOW) {
        const int nEntry = IScanViewWindow::FindZoomEntry(nID);
        if (nEntry < 0)
            return;
        pWindow->SelectZoomEntry(nEntry);
        if (pWindow->IsVisible())
            return;
    }
    if (pSplitter != nullptr && pSplitter->ShowsBothPanes())
        pSplitter->ShowScorePaneOnly();
    // This flag is also set when OnPageArrangement opens the window. FollowInScanView returns
    // early without it, so the window would not follow the pointer.
    pWindow->SetShownByUser(true);
    pWindow->Show(true);
}

void CTonvia4View::SetScanViewContent(UINT nID)
{
    IScanViewWindow* pWindow = GetScanViewWindow();
    if (pWindow == nullptr)
        return;
    const DWORD dwBoth = IScanViewWindow::CONTENT_IMAGE | IScanViewWindow::CONTENT_SCORE;
    const DWORD dwBit = nID == ID_SCAN_IMAGE_VIEW ? IScanViewWindow::CONTENT_IMAGE : IScanViewWindow::CONTENT_SCORE;
    // Image and score exclude each other, so both bits are cleared before one is set. The other
    // bits must survive, because the same word also carries CONTENT_FOLLOW and the zoom code.
    pWindow->SetContentWord((pWindow->GetContentWord() & ~dwBoth) | dwBit);
    // The last pointer move again: the window follows in its new content.
    FollowInScanView(ToPagePoint(GetLastMousePoint()));
    pWindow->Refresh();
}

// Hands the window the point it should centre on: the page point itself for score content, or the
// matching point on the page image for image content. m_nScanViewPage records which page image
// belongs to that point, and PaintScanView uses it to load the image.
void CTonvia4View::FollowInScanView(CPoint ptPage)
{
    IScanViewWindow* pWindow = GetScanViewWindow();
    if (pWindow == nullptr || !pWindow->IsShownByUser()
        || (pWindow->GetContentWord() & IScanViewWindow::CONTENT_FOLLOW) == 0)
        return;
    pWindow->SetSourceView(this);
    const int nPreviousPage = m_nScanViewPage;
    if ((pWindow->GetContentWord() & IScanViewWindow::CONTENT_SCORE) != 0) {
        // Score content uses page image 0 throughout. PaintScanView still needs an image there, to
        // take the drawing scale from its size and resolution.
        m_nScanViewPage = 0;
        pWindow->SetFocusPoint(&ptPage);
    } else if (m_pContext) {
        int nImagePage = -1;
        const CPoint ptImage = m_pContext->MapToPageImage(ptPage, nImagePage);
        m_nScanViewPage = nImagePage;
        // A negative page means that the point lies on no page image. No focus point is set then,
        // and the window is given a null path in place of an image.
        if (nImagePage < 0)
            pWindow->LoadPageImage(nullptr, 0);
        else
            pWindow->SetFocusPoint(&ptImage);
    }
    if (m_nScanViewPage != nPreviousPage)
        pWindow->Refresh();
}

// Returns 0 when nothing was painted, which includes the time this view holds the mouse capture,
// and 1 once the window's area has been filled, even if no content could be drawn on it.
int CTonvia4View::PaintScanView(CDC* pDC)
{
    IScanViewWindow* pWindow = GetScanViewWindow();
    if (pDC == nullptr || pWindow == nullptr || !pWindow->IsVisible() || GetCapture() == this || !m_pContext)
        return 0;
    const CRect rectClient = pWindow->GetDrawingRect();
    const int w = rectClient.Width();
    const int h = rectClient.Height();
    const int z = IScanViewWindow::ZoomPercentOfCode(pWindow->GetContentWord());
    const CPoint ptFocus = pWindow->GetFocusPoint();
    // The point of the scaled image that falls on the window's top left corner when the focus is
    // centred. With focus x 400, zoom 50 and a window 300 wide, x is 200 - 150 = 50.
    const CPoint ptOrigin(MulDiv(ptFocus.x, z, 100) - w / 2, MulDiv(ptFocus.y, z, 100) - h / 2);

    m_pContext->EnsureSynced();
    const CLayoutPage* pPage = m_pContext->GetCurrentPage();
    const CSize sizePage = pPage != nullptr ? CSize(pPage->GetSize()) : CSize();
    CString strImagePath;
    int nImagePage = 0;
    const CPart* pPart = m_pContext->GetCurrentPart();
    // GetPageImageInfo reports a page index within the image file, and LoadPageImage is given that
    // index plus one.
    if (pPart != nullptr && pPart->GetPageImageInfo(m_nScanViewPage, strImagePath, nImagePage))
        pWindow->LoadPageImage(strImagePath.GetString(), nImagePage + 1);
    const CBitmap* pBitmap = pWindow->GetScaledBitmap(z);
    const CSize sizeImage = pWindow->GetImageSize();

    // The score is drawn only when an image is loaded as well, because its scale is derived from
    // the image. Without one, control falls through to the image branch, which then only fills the
    // background.
    if ((pWindow->GetContentWord() & IScanViewWindow::CONTENT_SCORE) != 0 && pBitmap != nullptr && sizeImage.cx > 0) {
        pDC->FillSolidRect(&rectClient, SCAN_VIEW_SCORE_BACKGROUND);
        const double dUnits = GetScanViewUnitsPerPixel(static_cast<int>(pWindow->GetImageResolution()), sizePage,
                                                       sizeImage);
        const double dZoom = GetScanViewDrawingZoom(pBitmap->GetSize().cx, sizeImage.cx, dUnits);
        if (dZoom <= 0.0 || m_dZoom <= 0.0)
            return 1;
        // The focus point is in page points at the view's zoom, so it is rescaled to the window's
        // zoom before centring. With focus x 600, m_dZoom 100, dZoom 150 and a window 400 wide, x
        // is 900 - 200 = 700.
        const CPoint ptScore(static_cast<int>(ptFocus.x * dZoom / m_dZoom) - w / 2,
                             static_cast<int>(ptFocus.y * dZoom / m_dZoom) - h / 2);
        // Moving the origin by -ptScore brings that part of the page into the window. The drawing
        // rectangle is shifted by +ptScore so that it names the same area in the moved
        // coordinates.
        pDC->SetViewportOrg(-ptScore.x, -ptScore.y);
        CRect rectDraw = rectClient;
        rectDraw.OffsetRect(ptScore);
        CToolPaletteState& tools = GetToolPaletteState();
        const DWORD dwModes = tools.GetModeFlags();
        // The tool modes and the context's zoom are shared with normal editing and are changed
        // only for this drawing. Both have to be put back before returning, or the view would go
        // on with the window's zoom and with a tool mode switched off.
        tools.SetModeFlags(SCAN_VIEW_NUDGE_MODE, 0);
        m_pContext->SetZoom(dZoom);
        m_pContext->DrawForEditing(pDC, rectDraw);
        m_pContext->SetZoom(m_dZoom);
        tools.SetModeFlags(~DWORD{0}, dwModes);
        return 1;
    }
    pDC->FillSolidRect(&rectClient, SCAN_VIEW_IMAGE_BACKGROUND);
    if (pBitmap != nullptr) {
        const CSize size = pBitmap->GetSize();
        // The bitmap is already scaled to z, so source and destination have the same size and
        // nothing is stretched here. An origin of 50 places the left edge at -50, outside the
        // window.
        const CRect rectDest(-ptOrigin.x, -ptOrigin.y, size.cx - ptOrigin.x, size.cy - ptOrigin.y);
        const CRect rectSource(0, 0, size.cx, size.cy);
        pDC->DrawBitmap(&rectDest, const_cast<CBitmap*>(pBitmap), &rectSource);
    }
    return 1;
}

// Gives the number of page units that one image pixel covers. A resolution of 200 or more is taken
// as it stands. A lower one is corrected by comparing the page with the image in inches: at 100
// dpi an image of 1700 x 2200 pixels measures 17 x 22 inches, so on a page of 8.5 x 11 inches both
// ratios are 0.5 and the result is halved.
double CTonvia4View::GetScanViewUnitsPerPixel(int nDpi, CSize sizePage, CSize sizeImage)
{
    // An image without a resolution or a size cannot be matched: the window
    // is only filled.
    if (nDpi <= 0 || sizeImage.cx <= 0 || sizeImage.cy <= 0)
        return 0.0;
    const double dUnitsPerPixel = static_cast<double>(UNITS_PER_INCH) / nDpi;
    if (nDpi >= 200)
        return dUnitsPerPixel;
    const double dHeights = (static_cast<double>(sizePage.cy) / UNITS_PER_INCH) / (static_cast<double>(sizeImage.cy) / nDpi);
    const double dWidths = (static_cast<double>(sizePage.cx) / UNITS_PER_INCH) / (static_cast<double>(sizeImage.cx) / nDpi);
    // The smaller ratio is used so that the image, measured in page units, exceeds the page in
    // neither direction.
    return dUnitsPerPixel * std::min(dHeights, dWidths);
}

// Gives the zoom in percent at which the score matches the scaled bitmap. A bitmap 850 wide made
// from an image 1700 wide at 0.5 units per pixel gives 85000 / 850 = 100. The result 0 means that
// no match is possible, and PaintScanView then stops after filling the background.
double CTonvia4View::GetScanViewDrawingZoom(int nBitmapWidth, int nImageWidth, double dUnitsPerPixel)
{
    if (nImageWidth <= 0 || dUnitsPerPixel <= 0.0)
        return 0.0;
    return nBitmapWidth * 100.0 / (nImageWidth * dUnitsPerPixel);
}

void CTonvia4View::OnSave()
{
    // An open text editor is closed before the save starts, so that the document is not written
    // while a text is still being edited. OnSaveAs keeps the same order.
    if (m_pContext && m_pContext->HasTextEditor())
        m_pContext->CloseTextEditor(TRUE);
    if (CDocument* pDocument = GetDocument())
        pDocument->OnFileSave();
}

void CTonvia4View::OnSaveAs()
{
    if (m_pContext && m_pContext->HasTextEditor())
        m_pContext->CloseTextEditor(TRUE);
    if (CDocument* pDocument = GetDocument())
        pDocument->OnFileSaveAs();
}

void CTonvia4View::OnTranspose()
{
    // Transposing works on the context of the pane being edited, so a call that reaches the other
    // pane is passed on and ends there.
    if (CTonvia4View* pEditing = GetEditingPane(); pEditing != this) {
        pEditing->OnTranspose();
        return;
    }
    if (!m_pContext)
        return;
    // The dialog transposes as one step and clears the selections itself.
    RunTransposeDialog(*m_pContext);
    // The links are rebuilt after the dialog returns, because only then does the score hold its
    // final notes, and before the views are updated.
    if (CScore* pScore = GetScore())
        pScore->RebuildMidiLinks();
    UpdateAllViews();
}

void CTonvia4View::OnTextStyles()
{
    CScore* pScore = GetScore();
    const CScoreViewDocument* pDocument = GetViewDocument();
    if (pScore == nullptr)
        return;
    int nStyle = -1;
    RunTextStylesDialog(*pScore, pDocument != nullptr ? pDocument->GetOperationManager() : nullptr, FALSE, nStyle);
    // These steps run whatever the dialog did, since its result is not examined. The texts are
    // measured again before the layout is invalidated, so that the new layout can work with their
    // new sizes.
    MeasureScoreTexts();
    pScore->InvalidateLayout(nullptr);
    InvalidateView();
}

void CTonvia4View::OnGuitarChordLibrary()
{
    // The chord state is local and is dropped when the dialog returns, so nothing chosen in it is
    // placed in the score from here.
    GuitarChordState chord;
    RunGuitarChordDialog(chord, GetDocumentSettings());
}

void CTonvia4View::OnScoreProperties()
{
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    CRect rectClient;
    GetClientRect(&rectClient);
    // The command can be chosen while the pointer is outside the view, so the menu point is moved
    // to the nearest place inside it: in a client area 800 wide, x 950 becomes 799. The inner max
    // covers an empty client area, where right - 1 would fall below left and std::clamp requires
    // its lower bound not to exceed the upper one.
    point.x = std::clamp(point.x, rectClient.left, std::max(rectClient.left, rectClient.right - 1));
    point.y = std::clamp(point.y, rectClient.top, std::max(rectClient.top, rectClient.bottom - 1));
    ShowScorePropertiesMenu(point);
}

} // namespace tv
