/*
 * Paints one chord's fretboard diagram into a static control and turns points of that control back
 * into strings and fret rows. OnDraw passes two position arrays to the drawer and HitTest reads
 * them back, so a point can be resolved only after a paint with a chord set. Without a chord the
 * control shows its own text and an optional fallback widget. The remaining functions move a
 * diagram between a chord and one shared holder, or wipe its string words, and leave the chord's
 * label alone.
 */
#include "UI/GuchCtrl.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"
#include "Score/Pagging/PaintContext.h"
#include "Settings/PropertiesOwner.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

namespace tv {

namespace {

// The chord name's settings of the chord's document.
constexpr UINT GUCH_PROPERTY_COLOR = 8193;
constexpr UINT GUCH_PROPERTY_FACE = 8197;
constexpr UINT GUCH_PROPERTY_ITALIC = 8198;
constexpr UINT GUCH_PROPERTY_BOLD = 8200;
constexpr UINT GUCH_PROPERTY_SIZE = 8201;
constexpr const char* GUCH_DEFAULT_FACE = "Times New Roman";
constexpr COLORREF GUCH_BACKGROUND = 0xFFFFFF;

LOGFONT GuchNameFont(const IPropertiesOwner* pProperties)
{
    LOGFONT font;
    std::memset(&font, 0, sizeof(font));
    const int nSize = pProperties != nullptr ? pProperties->GetVisibleIntOr(GUCH_PROPERTY_SIZE, 100) : 100;
    // The size is a percentage of a height of 8: 100 gives -8, 150 gives -12, and 90 gives -7
    // because the division drops the fraction. A negative height asks GDI for the character
    // height, not the cell height.
    font.lfHeight = nSize * -8 / 100;
    const CString strFace = pProperties != nullptr ? pProperties->GetVisibleString(GUCH_PROPERTY_FACE) : CString();
    // strncpy adds no terminator to a name that fills the limit; the last byte stays zero from the
    // memset above.
    std::strncpy(font.lfFaceName, strFace.IsEmpty() ? GUCH_DEFAULT_FACE : strFace.GetString(), LF_FACESIZE - 1);
    if (pProperties != nullptr) {
        font.lfWeight = pProperties->GetVisibleBool(GUCH_PROPERTY_BOLD) ? FW_BOLD : 0;
        font.lfItalic = pProperties->GetVisibleBool(GUCH_PROPERTY_ITALIC) ? 1 : 0;
    }
    return font;
}

} // namespace

CGuchCtrl::CGuchCtrl() = default;

CGuchCtrl::~CGuchCtrl() = default;

void CGuchCtrl::SetChord(CGuitarChordChunk* pChord)
{
    if (m_hWnd != nullptr) {
        // Saved only when no chord was shown before. When one chord replaces another, the window
        // text is already the blank, and saving it would lose the real text.
        if (m_pChord == nullptr)
            GetWindowText(m_strSavedText);
        SetWindowText(pChord != nullptr ? " " : m_strSavedText.GetString());
    }
    m_pChord = pChord;
    UpdateEmptyWidget();
    if (m_hWnd != nullptr)
        Invalidate();
}

void CGuchCtrl::SetEmptyWidget(QWidget* pWidget)
{
    m_pEmptyWidget = pWidget;
    UpdateEmptyWidget();
}

void CGuchCtrl::SetColors(COLORREF crMarker, COLORREF crDiagram)
{
    m_crMarker = crMarker;
    m_crDiagram = crDiagram;
}

void CGuchCtrl::UpdateEmptyWidget()
{
    // The QPointer turns null when Qt destroys the widget, so this test also covers a fallback
    // that is already gone.
    if (m_pEmptyWidget != nullptr)
        m_pEmptyWidget->setVisible(m_pChord == nullptr);
}

void CGuchCtrl::OnDraw(CDC* pDC)
{
    if (m_pChord == nullptr) {
        CStatic::OnDraw(pDC);
        return;
    }
    CRect rect;
    GetClientRect(&rect);
    const IPropertiesOwner* pProperties = m_pChord->GetDocumentProperties();
    const LOGFONT font = GuchNameFont(pProperties);
    const COLORREF crName = pProperties != nullptr ? pProperties->GetVisibleDword(GUCH_PROPERTY_COLOR) : 0;
    pDC->FillSolidRect(&rect, GUCH_BACKGROUND);
    pDC->SetViewportOrg(rect.left, rect.top);
    // A copy: the drawer gives a chord without a grid one, and painting
    // changes nothing.
    CGuitarChunkData data = m_pChord->GetData();
    CGuitarChordChunkDrawer drawer(&data, CString(), &font, crName);
    drawer.SetScaleMode(CGuitarChordChunkDrawer::SCALE_DIALOG);
    // The cast cuts the fraction off: a chord scale of 75 gives 52, not 52.5.
    const int nScale = static_cast<int>(m_pChord->GetScale() * 0.7);
    if (data.GetFirstFret() > 1)
        drawer.DrawLeftAligned(pDC, nullptr, LEFT_MARGIN, rect.Height() / 2, nScale, DIALOG_SIZE, m_stringXs, m_rowYs,
                               m_crDiagram, m_crMarker, CPaintContext::COLOR_FULL);
    else
        drawer.DrawCentred(pDC, nullptr, rect.Width() / 2, rect.Height() / 2, nScale, DIALOG_SIZE, m_stringXs,
                           m_rowYs, m_crDiagram, m_crMarker, CPaintContext::COLOR_FULL);
    m_bPainted = true;
}

BOOL CGuchCtrl::HitTest(CPoint point, int& nString, int& nRow) const
{
    if (m_pChord == nullptr || !m_bPainted)
        return FALSE;
    CRect rect;
    GetClientRect(&rect);
    if (!rect.PtInRect(point))
        return FALSE;
    // Both counts are capped at the size of the position arrays, so the loops below cannot index
    // past them.
    const int nStrings = std::min(m_pChord->GetData().GetStringCount(), MAX_POSITIONS);
    const int nRows = std::min(m_pChord->GetData().GetFretCount(), MAX_POSITIONS);
    int s = 0;
    // With strings at 10, 20 and 30 the midpoints are 15 and 25: x = 17 gives string 1, and x = 15
    // already counts as string 1.
    while (s + 1 < nStrings && point.x >= (m_stringXs[static_cast<size_t>(s)] + m_stringXs[static_cast<size_t>(s + 1)]) / 2)
        ++s;
    int r = 0;
    // With lines at 10, 30 and 50, y = 5 gives row 0, y = 10 row 1 and y = 35 row 2; y = 60 gives
    // 3, which the clamp below brings back to 2.
    while (r < nRows && m_rowYs[static_cast<size_t>(r)] <= point.y)
        ++r;
    // The inner max keeps the upper bound at 0 for an empty grid, since std::clamp needs a lower
    // bound no greater than the upper one.
    nString = std::clamp(s, 0, std::max(nStrings - 1, 0));
    nRow = std::clamp(r, 0, std::max(nRows - 1, 0));
    return TRUE;
}

int CGuchCtrl::GetStringX(int nIndex) const
{
    return nIndex >= 0 && nIndex < MAX_POSITIONS ? m_stringXs[static_cast<size_t>(nIndex)] : 0;
}

int CGuchCtrl::GetRowY(int nIndex) const
{
    return nIndex >= 0 && nIndex < MAX_POSITIONS ? m_rowYs[static_cast<size_t>(nIndex)] : 0;
}

CGuchClipboard::CGuchClipboard() : CGuitarChordChunk(-1)
{
}

CGuchClipboard& CGuchClipboard::Instance()
{
    // Built on the first call and kept until the program ends, so a diagram copied in one dialog
    // can be pasted in a later one.
    static CGuchClipboard clipboard;
    return clipboard;
}

namespace {

// Grid, position and string words: bytes 22 to 55 of the record.
void CopyGuchDiagram(const CGuitarChunkData& source, CGuitarChunkData& target)
{
    target.shape = source.shape;
    target.position = source.position;
    std::copy(std::begin(source.strings), std::end(source.strings), std::begin(target.strings));
}

} // namespace

BOOL CGuchClipboard::CopyDiagram(const CGuitarChordChunk* pSource)
{
    if (pSource == nullptr)
        return FALSE;
    CopyGuchDiagram(pSource->GetData(), Data());
    return TRUE;
}

BOOL CGuchClipboard::PasteDiagram(CGuitarChordChunk* pTarget) const
{
    if (pTarget == nullptr)
        return FALSE;
    CopyGuchDiagram(GetData(), pTarget->Data());
    return TRUE;
}

BOOL ClearChordDiagram(CGuitarChordChunk* pChord)
{
    if (pChord == nullptr)
        return FALSE;
    std::fill(std::begin(pChord->Data().strings), std::end(pChord->Data().strings), WORD(0));
    return TRUE;
}

} // namespace tv
