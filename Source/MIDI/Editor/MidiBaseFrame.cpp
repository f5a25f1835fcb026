/*
 * Reacts to MIDI windows being opened and activated. Opening runs the base frame's update first
 * and then may show the conversion hint, whose setting is written back once the box closes.
 * Activation passes the frame's document to the console through the link function, unless the
 * focus came from a frame of the same document. The karaoke frame inherits both reactions and adds
 * a placement, worked out before its window exists.
 */
#include "MIDI/Editor/MidiBaseFrame.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "MIDI/MidiConsoleLink.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"

#include <QCoreApplication>

namespace tv {

IMPLEMENT_DYNCREATE(CMidiBaseFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CMidiKaraokeFrame, CMidiBaseFrame)

namespace {

CString ConversionHintText(const char* pszText)
{
    // The lookup uses the message box's translation context, so the literals passed in must match
    // its entries exactly; a text without an entry comes back untranslated.
    return CString(QCoreApplication::translate("CCheckedMessageBox", pszText));
}

} // namespace

CMidiBaseFrame::~CMidiBaseFrame() = default;

void CMidiBaseFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CChildFrame::InitialUpdateFrame(pDoc, bMakeVisible);
    ShowConversionHint(pDoc);
}

void CMidiBaseFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CChildFrame::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        return;
    CDocument* pDocument = GetActiveDocument();
    auto* pOther = dynamic_cast<CFrameWnd*>(pWndOther);
    // A pWndOther that is null or no frame window counts as a change of document, so the console
    // is still told.
    if (pOther != nullptr && pOther->GetActiveDocument() == pDocument)
        return;
    FollowMidiConsole(dynamic_cast<CScoreDocument*>(pDocument));
}

void CMidiBaseFrame::ShowConversionHint(CDocument* pDoc)
{
    auto* pDocument = dynamic_cast<CScoreDocument*>(pDoc);
    IPropertiesOwner* pSettings = GetSettings();
    if (pDocument == nullptr || pDocument->GetLinkedMidi() == nullptr || pDocument->HasOwnScore()
        || pSettings == nullptr || !pSettings->GetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT))
        return;
    CCheckedMessageBox box;
    box.ShowMessage(ConversionHintText("Convert MIDI to ZUZ information"),
                    ConversionHintText("Convert MIDI data to a Tonvia document.\nOr select EDIT > Convert MIDI to ZUZ"),
                    ConversionHintText("Got it! Never show this dialog again"), MB_ICONINFORMATION, 1);
    pSettings->SetBool(PROPERTY_SHOW_MIDI_CONVERSION_HINT, box.m_nCheckState == 0);
}

CMidiKaraokeFrame::~CMidiKaraokeFrame() = default;

BOOL CMidiKaraokeFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMidiBaseFrame::PreCreateWindow(cs))
        return FALSE;
    CRect rectArea;
    if (auto* pMainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()); pMainFrame != nullptr && pMainFrame->GetMDIArea() != nullptr)
        pMainFrame->GetMDIClientRect(&rectArea);
    const CRect rect = GetKaraokeRect(rectArea);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    return TRUE;
}

CRect CMidiKaraokeFrame::GetKaraokeRect(const CRect& rectMdiArea)
{
    // An area of 1200 by 900 gives 1200 by 300. The origin is 0,0 because a child frame is placed
    // relative to the MDI area.
    return CRect(0, 0, rectMdiArea.Width(), rectMdiArea.Height() / 3);
}

} // namespace tv
