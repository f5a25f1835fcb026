/*
 * Draws a staff between two columns of drum names and lets the user link names to staff positions
 * by dragging. RebuildFields lays out names and positions as fields with fixed boxes and anchor
 * points, and HitTest, the drawing and the mouse handlers all work on these fields. An edit
 * changes the position's field and m_workingRow together, then notifies the parent; the map behind
 * m_pMap is only read. The controls share one preview instrument, counted by their constructor and
 * destructor.
 */
#include "UI/DrumStatic.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPreviewNote.h"
#include "Resources/MidiNames.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tv {

namespace {

constexpr int DRUM_RIGHT_COLUMN_NAMES = 25;   // keys 35 to 59; 60 to 81 on the left
constexpr int DRUM_POSITION_HEIGHT = 15;
// The y of position 12, since 380 - 15 * 12 = 200; a line gap of 30 spans two positions, a line
// and a space.
constexpr int DRUM_STAFF_MIDDLE = 200;
constexpr int DRUM_LINE_GAP = 30;
constexpr int DRUM_MARKS_PER_SIDE = 7;
constexpr COLORREF DRUM_BAR_FILL = 0xDDDDDD;
constexpr COLORREF DRUM_BAR_OUTLINE = 0xAAAAAA;
constexpr COLORREF DRUM_WHITE = 0xFFFFFF;
constexpr COLORREF DRUM_BLACK = 0;

// The preview instrument the live controls share: made by the first,
// deleted with the last.
struct DrumPreviewInstrument {
    std::unique_ptr<CMidiInstrument> pInstrument;
    int nReferences = 0;
};

DrumPreviewInstrument& SharedDrumPreview()
{
    static DrumPreviewInstrument shared;
    return shared;
}

// g of the staff drawing: the line count, 3 for a 2-line staff (a 3-line
// staff without its middle line).
int DrumStaffSpan(int nLines)
{
    return nLines == 2 ? 3 : nLines;
}

void FillDrumBar(CDC* pDC, int left, int top, int right, int bottom, COLORREF crFill, COLORREF crOutline)
{
    CPen pen(PS_SOLID, 1, crOutline);
    CBrush brush(crFill);
    CPen* pOldPen = pDC->SelectPen(&pen);
    CBrush* pOldBrush = pDC->SelectBrush(&brush);
    // The old brush and pen are selected back before the local ones are destroyed, because a GDI
    // object must not be deleted while a device context still uses it.
    pDC->Rectangle(left, top, right, bottom);
    pDC->SelectBrush(pOldBrush);
    pDC->SelectPen(pOldPen);
}

// A black bar 6 pixels high centred on the line.
void DrawDrumLine(CDC* pDC, int left, int right, int y)
{
    pDC->FillSolidRect(left, y - 3, right - left, 6, DRUM_BLACK);
}

} // namespace

// Picks the pair of anchors with the smallest horizontal distance; height plays no part, and on a
// tie the first pair stays. A name at x = 358 and a position with anchors at 168 and 291 are 190
// and 67 apart, so the line starts at 291. Anchors with a negative coordinate count as absent. If
// no pair is left the result is false and the two points are not written.
bool FindNearestAnchors(const CDrumField& first, const CDrumField& second, CPoint& ptFirst, CPoint& ptSecond)
{
    const int* firstAnchors[] = {first.anchorA, first.anchorB};
    const int* secondAnchors[] = {second.anchorA, second.anchorB};
    bool bFound = false;
    int nBest = 0;
    for (const int* a : firstAnchors) {
        if (a[0] < 0 || a[1] < 0)
            continue;
        for (const int* b : secondAnchors) {
            if (b[0] < 0 || b[1] < 0)
                continue;
            const int nDistance = std::abs(a[0] - b[0]);
            if (!bFound || nDistance < nBest) {
                bFound = true;
                nBest = nDistance;
                ptFirst = CPoint(a[0], a[1]);
                ptSecond = CPoint(b[0], b[1]);
            }
        }
    }
    return bFound;
}

CDrumStatic::CDrumStatic()
{
    DrumPreviewInstrument& shared = SharedDrumPreview();
    // The first control alive makes the instrument and later ones just raise the count, so each
    // constructor call needs its matching destructor call.
    if (!shared.pInstrument) {
        shared.pInstrument = std::make_unique<CMidiInstrument>(0);
        shared.pInstrument->SetPercussion(TRUE);
        shared.pInstrument->SetProgram(0);
        shared.pInstrument->SetTranspose(0);
    }
    ++shared.nReferences;
}

CDrumStatic::~CDrumStatic()
{
    // The filter's handler calls into this control, so it must not outlive it.
    delete m_pFocusFilter;
    DrumPreviewInstrument& shared = SharedDrumPreview();
    if (--shared.nReferences > 0)
        return;
    // A preview still sounding on the instrument ends before it goes.
    StopPreviewOfInstrument(shared.pInstrument.get());
    shared.pInstrument.reset();
}

CMidiInstrument* CDrumStatic::GetPreviewInstrument()
{
    // Null once the last control has been destroyed.
    return SharedDrumPreview().pInstrument.get();
}

void CDrumStatic::AttachControls()
{
    CStatic::AttachControls();
    if (m_hWnd == nullptr)
        return;
    FilterQtEvents({QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                    QEvent::MouseMove});
    // Without a focus policy a click could not focus the widget, and the FocusOut that ends a drag
    // would not come.
    m_hWnd->setFocusPolicy(Qt::ClickFocus);
    // Drops the filter of an earlier call; with two installed, one loss of focus would run
    // OnKillFocus twice.
    delete m_pFocusFilter;
    auto* pFocusFilter = new LambdaEventFilter(m_hWnd);
    pFocusFilter->AddHandler(QEvent::FocusOut, [this](QObject*, QEvent*) {
        OnKillFocus(nullptr);
        // False lets the event travel on to the widget after the drag has been ended.
        return false;
    });
    m_hWnd->installEventFilter(pFocusFilter);
    m_pFocusFilter = pFocusFilter;
}

// Keeps the pointer, not a copy: the map has to live as long as the control uses it, because each
// RebuildFields reads it again.
void CDrumStatic::SetMap(const PercussionMap* pMap, int nLines)
{
    m_pMap = pMap;
    m_nLines = nLines;
    // Names are stored by key minus FIRST_KEY, the same number RebuildFields gives a name field as
    // nIndex.
    for (int i = 0; i < NAME_COUNT; ++i)
        m_names[static_cast<size_t>(i)] = GetDrumName(FIRST_KEY + i, NAMING_SCHEME_GM_DRUMS);
    const int staffBox[4] = {162, 12, 297, 388};
    std::copy(std::begin(staffBox), std::end(staffBox), m_staffBox);
    m_crBackground = DRUM_WHITE;
    m_crLink = DRUM_BLACK;
    m_crName = DRUM_BLACK;
    // COLORREF holds blue in its high byte, so this is blue and not red.
    m_crHighlight = 0xFF0000;
    m_bDragging = false;
    m_bTargetSet = false;
    m_nSoundingKey = 0;
    RebuildFields();
}

// Overwrites m_workingRow from the map's row for the current line count, so edits not yet copied
// into the map are lost. Callers save the row first if they need it. Without a map each position
// starts unlinked, which is key 0.
void CDrumStatic::RebuildFields()
{
    m_instrumentFields.clear();
    m_positionFields.clear();
    m_keyIndex.clear();
    const int nRow = std::clamp(m_nLines, 1, PERCUSSION_MAP_ROWS) - 1;
    if (m_pMap != nullptr)
        std::copy(std::begin(m_pMap->keys[nRow]), std::end(m_pMap->keys[nRow]), m_workingRow.begin());
    else
        m_workingRow.fill(0);
    Repaint();

    // A name's box is 100 by 13 with its anchor at mid-height. The index goes into m_keyIndex
    // before the push, when size() still equals the slot the field is about to take; DrawLinks
    // finds names that way.
    const auto addInstrument = [this](int nKey, int left, int top, int anchorX) {
        CDrumField field;
        field.left = left;
        field.top = top;
        field.right = left + 100;
        field.bottom = top + 13;
        field.nKey = nKey;
        field.nIndex = nKey - FIRST_KEY;
        field.nKind = CDrumField::KIND_INSTRUMENT;
        field.anchorA[0] = anchorX;
        field.anchorA[1] = top + 6;
        m_keyIndex[nKey] = static_cast<int>(m_instrumentFields.size());
        m_instrumentFields.push_back(field);
    };
    // The right column is filled upward: key 35 has its top at 373, key 59 at 373 - 15 * 24 = 13.
    // The anchor is the left edge, which faces the staff.
    for (int j = 0; j < DRUM_RIGHT_COLUMN_NAMES; ++j)
        addInstrument(FIRST_KEY + j, 358, 373 - DRUM_POSITION_HEIGHT * j, 358);
    const int g = DrumStaffSpan(m_nLines);
    for (int i = 0; i < POSITION_COUNT; ++i) {
        CDrumField field;
        const bool bOnStaff = i >= 13 - g && i <= 11 + g;
        const int nCentre = 380 - DRUM_POSITION_HEIGHT * i;
        field.left = bOnStaff ? 168 : 208;
        field.top = nCentre - 7;
        field.right = 291;
        field.bottom = nCentre + 7;
        // The field keeps a second copy of the key: links are drawn from the field, while the
        // dialog reads the working row.
        field.nKey = m_workingRow[static_cast<size_t>(i)];
        field.nIndex = i;
        field.nKind = CDrumField::KIND_POSITION;
        field.anchorA[0] = field.left;
        field.anchorA[1] = nCentre;
        field.anchorB[0] = 291;
        field.anchorB[1] = nCentre;
        m_positionFields.push_back(field);
    }
    // The left column goes on with key 60 from the bottom up and has its anchors at x = 102, the
    // right edge of the boxes.
    for (int j = 0; j < NAME_COUNT - DRUM_RIGHT_COLUMN_NAMES; ++j)
        addInstrument(FIRST_KEY + DRUM_RIGHT_COLUMN_NAMES + j, 2, 351 - DRUM_POSITION_HEIGHT * j, 102);
}

// Names are tested before positions, and later fields before earlier ones. The result is a copy,
// so a drag keeps its source and target even when the field vectors change; a point in a gap
// between boxes gives no value.
std::optional<CDrumField> CDrumStatic::HitTest(int x, int y) const
{
    for (const auto* pFields : {&m_instrumentFields, &m_positionFields}) {
        for (auto it = pFields->rbegin(); it != pFields->rend(); ++it) {
            if (it->Contains(x, y))
                return *it;
        }
    }
    return std::nullopt;
}

BOOL CDrumStatic::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, since OnDraw fills the whole area itself; a separate erase
    // could flicker.
    return TRUE;
}

void CDrumStatic::OnDraw(CDC* pDC)
{
    // Made at the first paint, after SetMap has chosen the colours; the pens keep those colours
    // until OnDestroy clears the flag.
    if (!m_bGdiMade) {
        m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        m_linkPen.CreatePen(PS_SOLID, 1, m_crLink);
        m_dragPen.CreatePen(PS_SOLID, 1, m_crHighlight);
        m_bGdiMade = true;
    }
    pDC->FillSolidRect(0, 0, WIDTH, HEIGHT, m_crBackground);
    DrawStaff(pDC);
    for (auto it = m_instrumentFields.rbegin(); it != m_instrumentFields.rend(); ++it) {
        // The dragged name and its target are left out here and drawn highlighted after the links,
        // so that no link crosses them.
        if (m_bDragging && (it->IsSame(m_dragSource) || (m_bTargetSet && it->IsSame(m_dragTarget))))
            continue;
        DrawField(pDC, *it);
    }
    DrawLinks(pDC);
    if (!m_bDragging)
        return;
    DrawField(pDC, m_dragSource);
    if (!m_bTargetSet)
        return;
    DrawField(pDC, m_dragTarget);
    CPoint ptSource;
    CPoint ptTarget;
    // A line appears only once a target is set; before that the highlighted source alone shows the
    // drag.
    if (FindNearestAnchors(m_dragSource, m_dragTarget, ptSource, ptTarget)) {
        CPen* pOld = pDC->SelectPen(&m_dragPen);
        pDC->MoveTo(ptSource.x, ptSource.y);
        pDC->LineTo(ptTarget.x, ptTarget.y);
        pDC->SelectPen(pOld);
    }
}

void CDrumStatic::DrawStaff(CDC* pDC) const
{
    // h is the distance from the middle to the outermost staff line: 2 * 30 = 60 for 5 lines, 2 *
    // 30 - 15 = 45 for 4. d shifts the outer ends by half a gap for the even span, whose last
    // marks lie at 200 - 195 = 5 and 200 + 195 = 395 instead of 20 and 380.
    const int g = DrumStaffSpan(m_nLines);
    const int d = g == 4 ? 15 : 0;
    const int h = (g / 2) * DRUM_LINE_GAP - d;
    FillDrumBar(pDC, 193, 153, 205, 247, DRUM_WHITE, DRUM_BLACK);
    FillDrumBar(pDC, 168, DRUM_STAFF_MIDDLE - h, 181, DRUM_STAFF_MIDDLE + h, DRUM_BAR_FILL, DRUM_BAR_OUTLINE);
    FillDrumBar(pDC, 279, 20 - d, 292, 380 + d, DRUM_BAR_FILL, DRUM_BAR_OUTLINE);
    FillDrumBar(pDC, 208, 20 - d, 221, DRUM_STAFF_MIDDLE - h, DRUM_BAR_FILL, DRUM_BAR_OUTLINE);
    FillDrumBar(pDC, 208, 380 + d, 221, DRUM_STAFF_MIDDLE + h, DRUM_BAR_FILL, DRUM_BAR_OUTLINE);
    // Marks are counted outward from the middle: for an odd span the
    // middle line is mark 0 of both sides, for an even one the first marks
    // lie half a gap from it. The staff's own lines come first.
    const bool bOdd = g % 2 == 1;
    // The marks per side that belong to the staff: 5 lines give 3, at offsets 0, 30 and 60; 4
    // lines give 2, at 15 and 45. The remaining ones are drawn as shorter ledger marks.
    const int nStaffMarks = bOdd ? (g + 1) / 2 : g / 2;
    for (int k = 0; k < DRUM_MARKS_PER_SIDE; ++k) {
        const int nOffset = (bOdd ? 0 : DRUM_LINE_GAP / 2) + DRUM_LINE_GAP * k;
        const bool bStaffLine = k < nStaffMarks;
        // The 2-line staff leaves its middle line out.
        if (bStaffLine && m_nLines == 2 && nOffset == 0)
            continue;
        const int left = bStaffLine ? 168 : 208;
        DrawDrumLine(pDC, left, 292, DRUM_STAFF_MIDDLE - nOffset);
        // The middle line has offset 0 and would otherwise be drawn twice.
        if (nOffset != 0)
            DrawDrumLine(pDC, left, 292, DRUM_STAFF_MIDDLE + nOffset);
    }
}

bool CDrumStatic::IsHighlighted(const CDrumField& field) const
{
    return m_bDragging && (field.IsSame(m_dragSource) || (m_bTargetSet && field.IsSame(m_dragTarget)));
}

void CDrumStatic::DrawField(CDC* pDC, const CDrumField& field) const
{
    const bool bHighlighted = IsHighlighted(field);
    RECT rect = {field.left, field.top, field.right, field.bottom};
    if (field.nKind == CDrumField::KIND_POSITION) {
        // A position has no text of its own, so it is painted only while it is an end of the drag.
        if (bHighlighted)
            pDC->FillSolidRect(&rect, m_crHighlight);
        return;
    }
    if (field.nIndex < 0 || field.nIndex >= NAME_COUNT)
        return;
    CFont* pOldFont = pDC->SelectFont(const_cast<CFont*>(&m_font));
    pDC->SetBkColor(m_crBackground);
    pDC->SetTextColor(bHighlighted ? m_crHighlight : m_crName);
    // Text is aligned to the side of its anchor, so names sit against the staff: on the right 358
    // is below the box's middle of 408 and gives DT_LEFT, on the left 102 is above 52 and gives
    // DT_RIGHT.
    const bool bTowardLeft = field.anchorA[0] < (field.left + field.right) / 2;
    pDC->DrawTextString(m_names[static_cast<size_t>(field.nIndex)], &rect,
                        DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | (bTowardLeft ? DT_LEFT : DT_RIGHT));
    pDC->SelectFont(pOldFont);
}

void CDrumStatic::DrawLinks(CDC* pDC) const
{
    CPen* pOld = pDC->SelectPen(const_cast<CPen*>(&m_linkPen));
    for (auto it = m_positionFields.rbegin(); it != m_positionFields.rend(); ++it) {
        if (it->nKey == 0)
            continue;
        // A map may hold a key outside the named range; its link isn't drawn, but the key stays in
        // the working row.
        const auto found = m_keyIndex.find(it->nKey);
        if (found == m_keyIndex.end())
            continue;
        const CDrumField& instrument = m_instrumentFields[static_cast<size_t>(found->second)];
        // The drag line stands in for the link being redone.
        if (IsHighlighted(*it) && IsHighlighted(instrument))
            continue;
        CPoint ptInstrument;
        CPoint ptPosition;
        if (FindNearestAnchors(instrument, *it, ptInstrument, ptPosition)) {
            pDC->MoveTo(ptPosition.x, ptPosition.y);
            pDC->LineTo(ptInstrument.x, ptInstrument.y);
        }
    }
    pDC->SelectPen(pOld);
}

void CDrumStatic::OnDestroy()
{
    CStatic::OnDestroy();
    StopSounding();
    m_font.Detach();
    m_linkPen.Detach();
    m_dragPen.Detach();
    // With the flag cleared and the wrappers detached, the next OnDraw can create the font and
    // pens again.
    m_bGdiMade = false;
}

void CDrumStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Capture keeps moves and the release coming when the pointer leaves the control; focus makes
    // its later loss end the drag through OnKillFocus.
    SetCapture();
    SetFocus();
    SetQtEventHandled(TRUE);
    if ((nFlags & MK_SHIFT) != 0)
        SoundFieldAt(point);
    // A drag whose release never arrived is closed without a link before a new one starts.
    if (m_bDragging)
        EndDrag();
    m_bTargetSet = false;
    if (const std::optional<CDrumField> field = HitTest(point.x, point.y)) {
        m_dragSource = *field;
        m_bDragging = true;
        Repaint();
    }
}

void CDrumStatic::OnLButtonDblClk(UINT, CPoint)
{
    SetQtEventHandled(FALSE);
}

void CDrumStatic::OnMouseMove(UINT nFlags, CPoint point)
{
    SetQtEventHandled(TRUE);
    if (m_bDragging) {
        const std::optional<CDrumField> field = HitTest(point.x, point.y);
        // Only a field of the other kind can become the target, so a link always joins a name and
        // a position. Passing over a field of the source's own kind keeps the former target; empty
        // ground clears it.
        if (!field || field->nKind == m_dragSource.nKind) {
            if (!field && m_bTargetSet) {
                m_bTargetSet = false;
                Repaint();
            }
        } else if (!m_bTargetSet || !field->IsSame(m_dragTarget)) {
            m_dragTarget = *field;
            m_bTargetSet = true;
            Repaint();
        }
    }
    // With Shift held the pointer plays the fields it passes, alongside any drag in progress.
    if ((nFlags & MK_LBUTTON) != 0 && (nFlags & MK_SHIFT) != 0)
        SoundFieldAt(point);
}

void CDrumStatic::OnLButtonUp(UINT, CPoint)
{
    SetQtEventHandled(TRUE);
    if (m_bDragging) {
        // The link is made before EndDrag, which clears the target flag; a release without a
        // target changes nothing in the map.
        if (m_bTargetSet)
            DropLink();
        EndDrag();
    }
    StopSounding();
    if (GetCapture() == this)
        ReleaseCapture();
}

void CDrumStatic::OnRButtonDown(UINT, CPoint point)
{
    SetQtEventHandled(TRUE);
    // During a drag the right button only cancels it; the link under the pointer stays.
    if (m_bDragging) {
        EndDrag();
        return;
    }
    const std::optional<CDrumField> field = HitTest(point.x, point.y);
    if (!field || field->nKind != CDrumField::KIND_POSITION)
        return;
    // nIndex doubles as the slot in both containers because positions are added in order from 0.
    // Both copies of the key must be cleared, and before the notification, since the parent reads
    // the working row while handling it.
    m_positionFields[static_cast<size_t>(field->nIndex)].nKey = 0;
    m_workingRow[static_cast<size_t>(field->nIndex)] = 0;
    NotifyMapChanged();
    Repaint();
}

void CDrumStatic::OnKillFocus(CWnd* pNewWnd)
{
    CStatic::OnKillFocus(pNewWnd);
    if (GetCapture() == this)
        ReleaseCapture();
    // A drag interrupted by losing the focus is dropped without making a link.
    EndDrag();
    StopSounding();
}

void CDrumStatic::DropLink()
{
    const bool bFromPosition = m_dragSource.nKind == CDrumField::KIND_POSITION;
    // The drag may start at either end; the key comes from the name and the slot from the
    // position.
    const int nKey = bFromPosition ? m_dragTarget.nKey : m_dragSource.nKey;
    const int nPosition = bFromPosition ? m_dragSource.nIndex : m_dragTarget.nIndex;
    if (nPosition < 0 || nPosition >= POSITION_COUNT)
        return;
    // A drum stands at one position at most. Dragging key 38 to position 12 first clears 38
    // wherever it was, then replaces whatever key position 12 held.
    for (CDrumField& field : m_positionFields) {
        if (field.nKey == nKey) {
            field.nKey = 0;
            m_workingRow[static_cast<size_t>(field.nIndex)] = 0;
        }
    }
    m_positionFields[static_cast<size_t>(nPosition)].nKey = nKey;
    m_workingRow[static_cast<size_t>(nPosition)] = static_cast<BYTE>(nKey);
    NotifyMapChanged();
}

void CDrumStatic::EndDrag()
{
    m_bDragging = false;
    m_bTargetSet = false;
    Repaint();
}

void CDrumStatic::SoundFieldAt(CPoint point)
{
    const std::optional<CDrumField> field = HitTest(point.x, point.y);
    if (!field) {
        StopSounding();
        return;
    }
    // A key already sounding is not started again, so moving within one field doesn't repeat the
    // note.
    if (field->nKey == m_nSoundingKey)
        return;
    m_nSoundingKey = field->nKey;
    PlayPreviewNote(m_nSoundingKey, 0, GetPreviewInstrument(), true);
}

void CDrumStatic::StopSounding()
{
    // StopPreviewNote takes no key, so without this test it could end a preview that this control
    // did not start.
    if (m_nSoundingKey == 0)
        return;
    StopPreviewNote();
    m_nSoundingKey = 0;
}

void CDrumStatic::NotifyMapChanged()
{
    if (CWnd* pParent = GetParent()) {
        const auto nID = static_cast<WORD>(GetDlgCtrlID());
        // Sent as a direct call, so the parent has handled the change before this returns. ID 1088
        // with code 1 packs into 1 * 65536 + 1088 = 66624.
        pParent->WindowProc(WM_COMMAND, static_cast<WPARAM>(nID) | static_cast<WPARAM>(NOTIFY_MAP_CHANGED) << 16,
                            reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CDrumStatic::Repaint()
{
    // Fields can be rebuilt and drags ended while no window exists; there is nothing to invalidate
    // then.
    if (m_hWnd != nullptr)
        Invalidate();
}

} // namespace tv
