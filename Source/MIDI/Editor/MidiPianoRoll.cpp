/*
 * Shows one track's notes as bars over a keyboard of rows, with program changes in a strip above.
 * SetPart picks a first track and SetTrack installs it, fitting the zoom and scroll position to
 * its key range. RebuildLayout turns the part's bars into rectangles in unscaled units, and the
 * drawing methods apply the scale and the scroll offset. The track pointer is not owned, so
 * OnUpdate must move to another track, or empty the view, before the shown one is removed.
 */
#include "MIDI/Editor/MidiPianoRoll.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "MIDI/Editor/MidiFrame.h"
#include "MIDI/Editor/MidiRect.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ScoreDocument.h"
#include "UI/ChildFrame.h"

#include <algorithm>

namespace tv {

namespace {

// The centre line of key 0, in row units from the top of the lane.
constexpr int PIANO_KEY_ZERO_CENTRE = 32640;
// Black keys reach this part of the keyboard's width.
constexpr int PIANO_BLACK_KEY_SHARE_NUM = 3;
constexpr int PIANO_BLACK_KEY_SHARE_DEN = 4;
// Part of the ruler's height the program strip's triangles take.
constexpr double PIANO_STRIP_SHARE = 0.55;
// A horizontal wheel notch scrolls this many lines.
constexpr int PIANO_WHEEL_LINES = 20;
// The first pane of a split piano-roll frame takes this share (tenths).
constexpr int PIANO_SPLIT_TENTHS = 6;
// The letter of each key of an octave, and its step among the seven.
constexpr char PIANO_KEY_LETTERS[12] = {'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B'};
constexpr int PIANO_KEY_STEPS[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

// An event's instrument gives its colour; an event without one keeps the rectangle's own default.
COLORREF PianoItemColor(const CMidiTrackEvent* pEvent, COLORREF crDefault)
{
    const CMidiInstrument* pInstrument = pEvent->GetInstrument();
    return pInstrument != nullptr ? static_cast<COLORREF>(pInstrument->GetColor()) : crDefault;
}

} // namespace

// The framework creates the view through its runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CMidiPianoRoll, CMidiViewBase)

CMidiPianoRoll::CMidiPianoRoll()
{
    m_nLeftMargin = HEADER_WIDTH;
    m_dScaleX = SCALE_X;
    m_dScaleY = SCALE_Y;
    m_dMinScaleY = LEAST_SCALE_Y;
}

CMidiPianoRoll::~CMidiPianoRoll()
{
    // The hot rectangles are plain pointers to layout items, so they are dropped before the items
    // themselves.
    m_pHotRect = m_pPrevHotRect = nullptr;
    m_programStrip.clear();
}

void CMidiPianoRoll::OnDestroy()
{
    // The document holds plain pointers to its record views, so a view that is one of them has to
    // be taken out before it goes.
    if (IsRecordTarget())
        GetMidiDocument()->SetRecordTrackViews(nullptr, nullptr);
    CMidiViewBase::OnDestroy();
}

void CMidiPianoRoll::RegisterCommands(TVQtActionManager& manager)
{
    // The page commands' ids step through the tracks here.
    manager.RegisterCommand<CMidiPianoRoll>(
        kTargetView, static_cast<int>(ID_NEXT_PAGE), [](CMidiPianoRoll* pView) { pView->OnNextTrack(); },
        [](CMidiPianoRoll* pView, CCmdUI* pCmdUI) { pView->OnUpdateNextTrack(pCmdUI); });
    manager.RegisterCommand<CMidiPianoRoll>(
        kTargetView, static_cast<int>(ID_PREVIOUS_PAGE), [](CMidiPianoRoll* pView) { pView->OnPrevTrack(); },
        [](CMidiPianoRoll* pView, CCmdUI* pCmdUI) { pView->OnUpdatePrevTrack(pCmdUI); });
    manager.RegisterCommand<CMidiPianoRoll>(
        kTargetView, static_cast<int>(ID_RECORD), [](CMidiPianoRoll* pView) { pView->OnRecordTrack(); },
        [](CMidiPianoRoll* pView, CCmdUI* pCmdUI) { pView->OnUpdateRecordTrack(pCmdUI); });
}

bool CMidiPianoRoll::IsRecordTarget() const
{
    const CScoreDocument* pDocument = GetMidiDocument();
    // Converted to the base type first, so that both sides of the comparison have the type the
    // document stores.
    const CMidiPerTrackView* pSelf = this;
    return pDocument != nullptr
           && (pDocument->GetRecordTrackView(0) == pSelf || pDocument->GetRecordTrackView(1) == pSelf);
}

void CMidiPianoRoll::OnRecordTrack()
{
    CScoreDocument* pDocument = GetMidiDocument();
    if (pDocument == nullptr)
        return;
    // Acts as a switch: a view that is already the target clears both slots, and any other takes
    // the first slot and empties the second.
    if (IsRecordTarget())
        pDocument->SetRecordTrackViews(nullptr, nullptr);
    else
        pDocument->SetRecordTrackViews(this, nullptr);
}

void CMidiPianoRoll::OnUpdateRecordTrack(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(m_pTrack != nullptr && IsRecordTarget() ? 1 : 0);
}

CRect CMidiPianoRoll::NoteRect(int nKey, int nVelocity, int nOffset, int nDuration)
{
    // The bar's thickness shows the velocity: 127 gives a full KEY_HEIGHT, about 64 gives half of
    // it, and soft notes stop at twice MIN_NOTE_THICKNESS. Halving gives the reach above and below
    // the row's centre line.
    const int h = std::max(nVelocity * KEY_HEIGHT / 127, 2 * MIN_NOTE_THICKNESS) / 2;
    // Higher keys lie further up, so each key takes one KEY_HEIGHT off the centre of key 0.
    const int nCentre = PIANO_KEY_ZERO_CENTRE - KEY_HEIGHT * nKey;
    return CRect(nOffset, nCentre - h, nOffset + nDuration, nCentre + h);
}

bool CMidiPianoRoll::IsBlackKey(int nKey)
{
    const int nInOctave = nKey % 12;
    return nInOctave == 1 || nInOctave == 3 || nInOctave == 6 || nInOctave == 8 || nInOctave == 10;
}

CString CMidiPianoRoll::KeyName(int nKey)
{
    CString strName;
    // The octave is the key divided by 12, counted from 0: key 60 reads "C-5" and key 61 "C#-5".
    // The key must not be negative, as it indexes the letter table.
    strName.Format("%c%s-%d", PIANO_KEY_LETTERS[nKey % 12], IsBlackKey(nKey) ? "#" : "", nKey / 12);
    return strName;
}

CMidiMeasure* CMidiPianoRoll::GetRowMeasure(CMidiSystem* pBar, int /*nRow*/) const
{
    return m_pTrack != nullptr && pBar != nullptr ? pBar->GetMeasureOfTrack(m_pTrack) : nullptr;
}

CString CMidiPianoRoll::GetToolTipText(CMidiRect* pItem) const
{
    const CMidiTrackEvent* pEvent = pItem != nullptr ? pItem->GetObject() : nullptr;
    return pEvent != nullptr ? pEvent->GetText() : CString();
}

// ---------------------------------------------------------------- layout

void CMidiPianoRoll::RebuildLayout()
{
    // Cleared before the rows because these pointers may refer to items that are about to be
    // destroyed. All the emptying comes before the test below, so calling this without a track
    // leaves an empty view; OnUpdate uses that when the last track goes.
    m_pHotRect = m_pPrevHotRect = nullptr;
    m_rows.clear();
    m_rectBars.clear();
    m_programStrip.clear();
    if (m_pPart == nullptr || m_pTrack == nullptr)
        return;
    m_rows.resize(1);
    const int nLaneHeight = GetRowCount() * GetRowHeight(0);
    int x = 0;
    for (CMidiSystem* pBar = m_pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
        // A bar is laid out once for every repeat, and at least once if its count is 0. A bar of
        // length 1920 with a count of 2, followed by another bar, gives left edges 0, 1920 and
        // 3840.
        const int nRepeats = std::max(1, pBar->GetRepeatCount());
        for (int i = 0; i < nRepeats; ++i) {
            const int nLength = pBar->GetBarLength();
            CMidiMeasure* pMeasure = GetRowMeasure(pBar, 0);
            auto pNotes = std::make_unique<CMidiMeasureRect>(pMeasure, static_cast<CMidiView*>(this));
            pNotes->SetRect(x, 0, x + nLength, nLaneHeight);
            pNotes->m_nOutline = 1;
            auto pPrograms = std::make_unique<CMidiMeasureRect>(pMeasure, static_cast<CMidiView*>(this));
            pPrograms->SetRect(x, 0, x + nLength, KEY_HEIGHT);
            pPrograms->m_nOutline = 1;
            // A bar in which the track has no measure still gets its empty rectangles, so
            // m_rows[0], m_programStrip and m_rectBars keep one entry each per laid-out bar, at
            // matching indexes.
            if (pMeasure != nullptr)
                FillBarRects(pNotes.get(), pPrograms.get(), pMeasure, pBar);
            m_rows[0].push_back(std::move(pNotes));
            m_programStrip.push_back(std::move(pPrograms));
            m_rectBars.push_back(pBar);
            x += nLength;
        }
    }
}

void CMidiPianoRoll::FillBarRects(CMidiMeasureRect* pNotes, CMidiMeasureRect* pPrograms, CMidiMeasure* pMeasure,
                                  CMidiSystem* pBar)
{
    pNotes->Clear();
    pPrograms->Clear();
    const int nShift = pNotes->left - pBar->GetStartTick();
    const int nLength = pBar->GetBarLength();
    // Offset, length and velocity must all come from the same kind of time: written values for
    // timeWritten, played ones otherwise.
    const bool bWritten = m_nTimeKind == CMidiTrackEvent::timeWritten;
    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
        CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
        if (auto* pProgram = EventCast<CMidiProgramChange>(pEvent)) {
            const int o = pProgram->GetOffset(m_nTimeKind) - nShift;
            if (o < 0)
                continue;
            // Ending the whole loop, here and for notes below, relies on the events being in order
            // of their offsets.
            if (o >= nLength)
                break;
            auto pItem = std::make_unique<CMidiPChRect>(pProgram);
            // A program change has a moment but no length, so its rectangle has no width.
            pItem->SetRect(o, 0, o, KEY_HEIGHT);
            pItem->m_crNormal = PianoItemColor(pProgram, pItem->m_crNormal);
            pPrograms->AddRect(std::move(pItem));
            continue;
        }
        auto* pNote = EventCast<CMidiNote>(pEvent);
        if (pNote == nullptr || !IsEventShown(this, pNote))
            continue;
        const int o = pNote->GetOffset(m_nTimeKind) - nShift;
        const int d = bWritten ? pNote->GetWrittenDuration() : pNote->GetPlayedDuration();
        if (o < 0)
            continue;
        if (o >= nLength)
            break;
        // A note shorter than a tick has no bar; the later ones still do.
        if (d < 1)
            continue;
        auto pItem = std::make_unique<CMidiRect>(pNote);
        const CRect rectNote =
            NoteRect(pNote->GetKey(), bWritten ? pNote->GetWrittenVelocity() : pNote->GetVelocity(), o, d);
        pItem->SetRect(rectNote.left, rectNote.top, rectNote.right, rectNote.bottom);
        pItem->m_crNormal = PianoItemColor(pNote, pItem->m_crNormal);
        // The plain pointer is taken before the move, which leaves pItem null; the rectangle then
        // belongs to pNotes.
        CMidiRect* pAdded = pItem.get();
        pNotes->AddRect(std::move(pItem));
        LinkTiedPieces(pAdded, pNote);
    }
}

void CMidiPianoRoll::LinkTiedPieces(CMidiRect* pItem, CMidiNote* pNote) const
{
    const CMidiView* pKey = this;
    // Walks outwards to the nearest tied piece that has a rectangle in this view, passing over
    // pieces without one, such as those too short to be drawn. Looking both ways joins the chain
    // whichever piece was laid out first.
    for (CMidiNote* pPiece = pNote->GetPrevPiece(); pPiece != nullptr; pPiece = pPiece->GetPrevPiece()) {
        if (CMidiRect* pLeft = pPiece->FindItemRect(pKey)) {
            pLeft->LinkRightPiece(pItem);
            break;
        }
    }
    for (CMidiNote* pPiece = pNote->GetNextPiece(); pPiece != nullptr; pPiece = pPiece->GetNextPiece()) {
        if (CMidiRect* pRight = pPiece->FindItemRect(pKey)) {
            pItem->LinkRightPiece(pRight);
            break;
        }
    }
}

// ---------------------------------------------------------------- drawing

void CMidiPianoRoll::DrawRowHeaders(CDC* pDC)
{
    double dTop = 0;
    for (int nRow = GetFirstRow(); nRow < GetRowCount(); ++nRow) {
        // The edge is summed as a double and cut to a pixel only for drawing, so rounding errors
        // don't pile up and neighbouring rows share an edge. With rows of 10.4 the edges fall at
        // 0, 10, 20 and 31.
        const double dBottom = dTop + GetRowHeight(nRow) * m_dScaleY;
        DrawRowHeader(pDC, static_cast<int>(dTop), static_cast<int>(dBottom), nRow);
        dTop = dBottom;
    }
}

void CMidiPianoRoll::DrawRowHeader(CDC* pDC, int nTop, int nBottom, int nRow)
{
    // Row 0 is the highest key, so rows and keys run in opposite directions. The range tests below
    // keep the neighbours within the keyboard at both ends.
    const int nKey = KEY_COUNT - 1 - nRow;
    const bool bBlack = IsBlackKey(nKey);
    const bool bBlackAbove = nKey < KEY_COUNT - 1 && IsBlackKey(nKey + 1);
    const bool bBlackBelow = nKey > 0 && IsBlackKey(nKey - 1);
    CRect rectKey(0, nTop, m_nLeftMargin, nBottom);
    CPen pen(PS_SOLID, 2, 0);
    CPen* pOldPen = pDC->SelectPen(&pen);
    if (bBlack) {
        // With a margin of 40 a black key is 30 wide. The line through its middle runs on to the
        // margin's edge and parts the white keys on either side of it.
        rectKey.right = m_nLeftMargin * PIANO_BLACK_KEY_SHARE_NUM / PIANO_BLACK_KEY_SHARE_DEN;
        pDC->FillSolidRect(&rectKey, 0);
        const int y = (nTop + nBottom) / 2;
        pDC->MoveTo(0, y);
        pDC->LineTo(m_nLeftMargin, y);
    } else {
        // White keys draw an edge only where no black key lies between them, as at E and F or B
        // and C, and at the ends of the keyboard. Elsewhere the black key's middle line parts
        // them.
        if (!bBlackBelow) {
            pDC->MoveTo(0, nBottom);
            pDC->LineTo(m_nLeftMargin, nBottom);
        }
        if (!bBlackAbove) {
            pDC->MoveTo(0, nTop);
            pDC->LineTo(m_nLeftMargin, nTop);
        }
    }
    // The local pen must be out of the device context before it is destroyed at the end of the
    // method.
    pDC->SelectPen(pOldPen);
    pDC->MoveTo(m_nLeftMargin - 1, nTop);
    pDC->LineTo(m_nLeftMargin - 1, nBottom);
    // Only step 0 is labelled, which covers both C and C#; this is why a white text colour for
    // black keys is needed below.
    if (PIANO_KEY_STEPS[nKey % 12] != 0)
        return;
    CRect rectText = rectKey;
    rectText.DeflateRect(3, 3);
    rectText.right -= 5;
    rectText.bottom -= 2;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(bBlack ? 0xFFFFFF : 0);
    pDC->DrawTextString(KeyName(nKey), &rectText, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    pDC->SetTextColor(0);
}

void CMidiPianoRoll::DrawView(CDC* pDC)
{
    CMidiViewBase::DrawView(pDC);
    const CSize sizeContent = GetContentSize();
    const CPoint ptScroll = GetScrollPosition();
    pDC->SelectClipRgn(nullptr);
    // The strip lies in the ruler, above the rows, so the clip region of the base drawing is
    // replaced by one that starts at the top. The origin moves to half the ruler's height and
    // follows horizontal scrolling only. Origin and clip are both reset afterwards for whatever
    // draws next.
    pDC->IntersectClipRect(m_nLeftMargin, 0, m_nLeftMargin + sizeContent.cx + 1,
                           m_nTopMargin + sizeContent.cy + 1);
    const CPoint ptOld = pDC->SetViewportOrg(m_nLeftMargin - ptScroll.x, m_nTopMargin / 2);
    DrawProgramStrip(pDC);
    pDC->SetViewportOrgPoint(ptOld);
    pDC->SelectClipRgn(nullptr);
}

void CMidiPianoRoll::DrawProgramStrip(CDC* pDC)
{
    if (m_programStrip.empty())
        return;
    const CRect rectVisible = GetVisibleContent();
    // The strip's items are KEY_HEIGHT tall, and this scale brings them to 0.55 of the ruler
    // whatever the view's vertical zoom: 22 pixels for a ruler of 40.
    const double dScaleY = m_nTopMargin * PIANO_STRIP_SHARE / KEY_HEIGHT;
    for (const auto& pRect : m_programStrip) {
        // The strip is filled from left to right, so nothing after the first rectangle past the
        // right edge can be visible.
        if (static_cast<int>(pRect->left * m_dScaleX) > rectVisible.right)
            break;
        if (static_cast<int>(pRect->right * m_dScaleX) >= rectVisible.left)
            pRect->Draw(pDC, m_dScaleX, dScaleY);
    }
}

void CMidiPianoRoll::UpdateTitle()
{
    if (m_pTrack != nullptr && m_pPart != nullptr)
        CChildFrame::SetViewTitleSuffix(this, m_pTrack->GetTitle(FALSE));
}

// ---------------------------------------------------------------- part and track

void CMidiPianoRoll::SetPart(CMidiPart* pPart)
{
    // Forgetting the old track first makes SetTrack below do its full work even if the same track
    // is picked again.
    m_pTrack = nullptr;
    CMidiViewBase::SetPart(pPart);
    CMidiTrack* pTrack = nullptr;
    const CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    const int nTracks = pPart != nullptr ? pPart->GetTrackCount(FALSE) : 0;
    if (pMidi != nullptr && nTracks > 0) {
        // A format 0 file has its events in a single track. In other formats the second track is
        // shown, as the first conventionally holds the tempo map; with only one track the view
        // stays empty.
        if (pMidi->GetSmfFormat() != 0)
            pTrack = nTracks >= 2 ? pPart->GetTrack(1) : nullptr;
        else
            pTrack = pPart->GetTrack(0);
    }
    SetTrack(pTrack);
}

void CMidiPianoRoll::SetTrack(CMidiTrack* pTrack)
{
    if (pTrack == m_pTrack)
        return;
    // No track is set while the part changes. The base version of SetPart is called by name
    // because this class's own would pick a default track and call SetTrack again.
    m_pTrack = nullptr;
    if (pTrack != nullptr)
        CMidiViewBase::SetPart(pTrack->GetPart());
    m_pTrack = pTrack;
    UpdateTitle();
    if (auto* pFrame = dynamic_cast<CMidiFrame*>(GetParentFrame()))
        pFrame->SyncAll(this);
    if (pTrack == nullptr)
        return;
    pTrack->UpdateKeyRange();
    int nKeys = EMPTY_TRACK_KEYS;
    int nTopKey = EMPTY_TRACK_TOP_KEY;
    if (pTrack->GetLowKey() >= 0 && pTrack->GetHighKey() >= pTrack->GetLowKey()) {
        // The two extra units cover the inclusive count and half a row of space at either end. For
        // keys 60 to 72 that is 13 rows plus 1, so 14 are fitted into the height.
        nKeys = std::min(pTrack->GetHighKey() - pTrack->GetLowKey() + 2, KEY_COUNT);
        nTopKey = pTrack->GetHighKey();
    }
    const CRect rectRows = GetRowsArea();
    // Zoom comes first, since the scroll position is worked out from the m_dScaleY it leaves. The
    // 0.5 puts the top of the window half a row above the highest key's row.
    ZoomAt(m_dScaleX, static_cast<double>(rectRows.Height()) / (nKeys * KEY_HEIGHT), rectRows.CenterPoint());
    ScrollToPosition(CPoint(GetScrollPosition().x,
                            static_cast<int>((KEY_COUNT - 1 - nTopKey - 0.5) * KEY_HEIGHT * m_dScaleY)));
    Invalidate();
}

CMidiTrack* CMidiPianoRoll::AdjacentTrack(Direction direction) const
{
    const CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pTrack == nullptr)
        return nullptr;
    return direction == Direction::Next ? pMidi->GetNextTrack(m_pTrack) : pMidi->GetPrevTrack(m_pTrack);
}

void CMidiPianoRoll::ShowAdjacentTrack(Direction direction)
{
    CMidiTrack* pTrack = AdjacentTrack(direction);
    if (pTrack == nullptr)
        return;
    // SetTrack does not call RebuildLayout itself, so an update without a hint follows it.
    SetTrack(pTrack);
    OnUpdate(nullptr, 0, nullptr);
}

void CMidiPianoRoll::OnNextTrack()
{
    ShowAdjacentTrack(Direction::Next);
}

void CMidiPianoRoll::OnPrevTrack()
{
    ShowAdjacentTrack(Direction::Previous);
}

void CMidiPianoRoll::OnUpdateNextTrack(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(AdjacentTrack(Direction::Next) != nullptr);
}

void CMidiPianoRoll::OnUpdatePrevTrack(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(AdjacentTrack(Direction::Previous) != nullptr);
}

// ---------------------------------------------------------------- framework

int CMidiPianoRoll::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // MFC takes -1 as a failed creation, so it is passed on before the ruler is touched.
    if (CMidiViewBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetRulerHeight(m_nTopMargin);
    return 0;
}

void CMidiPianoRoll::OnInitialUpdate()
{
    CMidiViewBase::OnInitialUpdate();
    auto* pFrame = dynamic_cast<CMidiFrame*>(GetParentFrame());
    if (pFrame == nullptr)
        return;
    CMidiSplitter& splitter = pFrame->GetSplitter();
    CRect rectSplitter;
    splitter.GetClientRect(&rectSplitter);
    // The first pane gets six tenths, so 300 of a height of 500. Multiplying before dividing keeps
    // the whole-number arithmetic from dropping the fraction.
    splitter.SetSplitPosition(rectSplitter.Height() * PIANO_SPLIT_TENTHS / 10);
    // The pane below scrolls time; alone, the piano roll keeps its bar.
    if (splitter.GetRowCount() > 1)
        ShowScrollBar(SB_HORZ, FALSE);
}

void CMidiPianoRoll::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // A view whose part went shows nothing until its frame goes.
    if (m_pTrack == nullptr || m_pPart == nullptr)
        return;
    switch (lHint) {
    case CMidiHint::trackRemoving: {
        auto* pRemove = dynamic_cast<CMidiTrackRemoveHint*>(pHint);
        if (pRemove == nullptr || pRemove->GetTrack() != m_pTrack)
            return;
        CMidi* pMidi = GetMidi();
        // The next track is preferred, then the previous one. Both are looked up from m_pTrack, so
        // this has to happen while it is still in the file.
        CMidiTrack* pOther = pMidi != nullptr ? pMidi->GetNextTrack(m_pTrack) : nullptr;
        if (pOther == nullptr && pMidi != nullptr)
            pOther = pMidi->GetPrevTrack(m_pTrack);
        if (pOther == nullptr) {
            // Nothing may point into the track that goes.
            m_pTrack = nullptr;
            // With m_pTrack null this only empties the layout, and later updates return at the top
            // until the frame closes.
            RebuildLayout();
            CloseFrameLater();
            return;
        }
        SetTrack(pOther);
        // The items of the track that goes are dropped at once.
        CMidiViewBase::OnUpdate(pSender, 0, nullptr);
        return;
    }
    case CMidiHint::trackRemoved:
    case CMidiHint::trackInserted:
        // Another track coming or going leaves this one's notes as they are, so only the title is
        // refreshed.
        UpdateTitle();
        return;
    default:
        CMidiViewBase::OnUpdate(pSender, lHint, pHint);
        return;
    }
}

BOOL CMidiPianoRoll::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if ((nFlags & MK_HWHEEL) == 0)
        return CMidiViewBase::OnMouseWheel(nFlags, zDelta, pt);
    const int nLine = m_sizeLine.cx;
    // The line width is enlarged just for the base call and then put back, or other scrolling by
    // lines would jump as far. A line of 5 becomes 100 for one notch.
    m_sizeLine.cx = nLine * PIANO_WHEEL_LINES;
    const BOOL bResult = CMidiViewBase::OnMouseWheel(nFlags, zDelta, pt);
    m_sizeLine.cx = nLine;
    return bResult;
}

} // namespace tv
