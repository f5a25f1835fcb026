/*
 * Fills a drop-down with the values a controller lane can show and keeps it at the lane's bottom
 * edge. Each row carries its value as item data, so a choice can be read without parsing the name
 * or counting rows.
 */
#include "MIDI/Editor/GrCtControllerCmb.h"

#include "MIDI/MidiParamCombo.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"

#include <QComboBox>

namespace tv {

namespace {

constexpr int CONTROLLER_CHOOSER_ROW_HEIGHT = 18;
constexpr DWORD CONTROLLER_CHOOSER_STYLE = WS_CHILD | WS_VISIBLE | WS_VSCROLL | 0x0003 | 0x0010;

} // namespace

CGrCtControllerCmb::CGrCtControllerCmb() = default;

CGrCtControllerCmb::~CGrCtControllerCmb() = default;

BOOL CGrCtControllerCmb::Create(CWnd* pView, int nWidth, int nRowCount)
{
    const RECT rect{0, 0, nWidth, nRowCount * CONTROLLER_CHOOSER_ROW_HEIGHT};
    if (pView == nullptr || !CComboBox::Create(CONTROLLER_CHOOSER_STYLE, rect, pView, IDC_CONTROLLER_CHOOSER))
        return FALSE;
    // Kept only after the window was made, so a first Create that fails leaves GetView null and
    // MeasureItem at its smaller size.
    m_pView = pView;
    if (m_hWnd != nullptr)
        m_hWnd->setCursor(Qt::ArrowCursor);
    // The data goes to the index AddString returns, so name and value stay together wherever the
    // row lands.
    const auto add = [this](int nValue) {
        const int nIndex = AddString(ControllerChoiceName(nValue));
        SetItemData(nIndex, static_cast<DWORD_PTR>(nValue));
    };
    add(CHOICE_VELOCITY);
    add(CHOICE_TEMPO);
    // Controller 0 is not offered; with the two special choices this makes 129 rows.
    for (int n = 1; n <= 127; ++n)
        add(n);
    return TRUE;
}

void CGrCtControllerCmb::Place(int nRight, int nBottom)
{
    // The closed heights follow the bottom as the colour editor's field
    // heights follow the font.
    const int nHeight = CMidiColorParamCombo::FieldHeightForFont(nBottom);
    // The left edge is 0, so nRight is also the width. With a height of 20 and a bottom of 60 the
    // box starts at 40.
    MoveWindow(0, nBottom - nHeight, nRight, nHeight, TRUE);
}

void CGrCtControllerCmb::MeasureItem(void* lpMeasureItemStruct)
{
    auto* pMeasure = static_cast<MEASUREITEMSTRUCT*>(lpMeasureItemStruct);
    if (pMeasure == nullptr)
        return;
    pMeasure->itemWidth = m_pView != nullptr ? 167 : 64;
    pMeasure->itemHeight = m_pView != nullptr ? 15 : 12;
}

} // namespace tv
