/*
 * Lays out a settings page row by row and declares its properties with an IPropertiesOwner. The
 * constructor opens the page, a Group call sets a frame and the top of its first row, and the row
 * methods then declare a property, add its controls at the current row and step down. Declaration
 * comes first because a control belongs to the property declared before it. The row top and the
 * next group's top are the state these calls share, so the order of calls decides the layout.
 */
#include "Settings/PropertyGrid.h"

#include "Mac/MacMFC/FontFamilyList.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"

#include <list>

namespace tv {

CPropertyGrid::CPropertyGrid(IPropertiesOwner& owner, UINT nPageId, bool bLoad) : m_owner(owner), m_bLoad(bLoad)
{
    owner.AddPage(nPageId);
}

// The frame is placed before its rows, so nRows must be known in advance, and nothing here
// compares it with the rows that follow. ChoiceUnderLabel takes two rows, Radio one for each
// entry, DoubleField nTextRows + 1, FontTable one more than its rows, Swatch and Hidden none.
void CPropertyGrid::Group(UINT nTitleId, int nRows)
{
    m_owner.AddGroup(nTitleId, NextGroupRect(nRows));
}

void CPropertyGrid::Group(const CString& strTitle, int nRows)
{
    m_owner.AddGroup(strTitle, NextGroupRect(nRows));
}

void CPropertyGrid::Choice(UINT nId, int nDefault, UINT nLabelId, const std::vector<UINT>& entries)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    // Binding 0 leaves the label a plain text, while binding 1 makes the combo the main control of
    // the item just declared.
    m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
    m_owner.AddCombo(entries, ControlRect(CONTROL_LEFT, CONTROL_WIDTH), 1);
    NextRow();
}

void CPropertyGrid::Choice(UINT nId, int nDefault, const CString& strLabel, const std::vector<CString>& entries)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    if (!strLabel.IsEmpty())
        m_owner.AddLabel(strLabel, LabelRect(), 0, 0, 0);
    m_owner.AddCombo(entries, ControlRect(CONTROL_LEFT, CONTROL_WIDTH), 1, 0);
    NextRow();
}

void CPropertyGrid::ChoiceUnderLabel(UINT nId, int nDefault, UINT nLabelId, const std::vector<UINT>& entries)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    m_owner.AddLabel(nLabelId, ControlRect(LABEL_LEFT, RIGHT - LABEL_LEFT - 20), 0, 0, 0);
    NextRow();
    m_owner.AddCombo(entries, ControlRect(CONTROL_LEFT, CONTROL_WIDTH), 1);
    NextRow();
}

void CPropertyGrid::Radio(UINT nId, int nDefault, const std::vector<UINT>& entries)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    int nIndex = 0;
    for (const UINT nTextId : entries) {
        // One int item serves the whole group, and its buttons take ids counted from nId: three
        // entries on nId 500 use 500, 501 and 502.
        m_owner.AddRadioButton(nTextId, ControlRect(LABEL_LEFT, CONTROL_LEFT - LABEL_LEFT - 10), 1, nIndex++);
        NextRow();
    }
}

void CPropertyGrid::Check(UINT nId, bool bDefault, UINT nTextId)
{
    Check(nId, bDefault, LoadStringResource(nTextId));
}

void CPropertyGrid::Check(UINT nId, bool bDefault, const CString& strText)
{
    m_owner.DeclareBool(nId, m_bLoad, bDefault);
    m_owner.AddCheckBox(strText, ControlRect(LABEL_LEFT, RIGHT - LABEL_LEFT - 20), 1);
    NextRow();
}

void CPropertyGrid::Spin(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax, UINT nUnitId)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    if (nLabelId != 0)
        m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
    m_owner.AddSpin(ControlRect(CONTROL_LEFT, 80), 1, nMin, nMax);
    if (nUnitId != 0)
        m_owner.AddLabel(nUnitId, ControlRect(CONTROL_LEFT + 90, 100), 0, 0, 0);
    NextRow();
}

void CPropertyGrid::SpinField(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    if (nLabelId != 0)
        m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
    m_owner.AddEdit(ControlRect(CONTROL_LEFT, 80), 1, PROPERTY_EDIT_WITH_SPIN, nMin, nMax, nullptr, 0);
    NextRow();
}

void CPropertyGrid::Field(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    if (nLabelId != 0)
        m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
    m_owner.AddEdit(ControlRect(CONTROL_LEFT, 80), 1, 0, nMin, nMax, nullptr, 0);
    NextRow();
}

void CPropertyGrid::DoubleField(UINT nId, double dDefault, UINT nTextId, int nTextRows, double dMin, double dMax)
{
    m_owner.DeclareDouble(nId, m_bLoad, dDefault);
    // The text is nTextRows high less a gap of 6, and the row top is then moved past it by hand:
    // with 2 text rows the edit starts 2 * ROW_HEIGHT below the top of the text.
    const CRect textRect(LABEL_LEFT, m_nRowTop, RIGHT - 20, m_nRowTop + nTextRows * ROW_HEIGHT - 6);
    m_owner.AddLabel(nTextId, textRect, 0, 0, 0);
    m_nRowTop += nTextRows * ROW_HEIGHT;
    m_owner.AddEdit(ControlRect(LABEL_LEFT, 100), 1, 0, static_cast<int>(dMin), static_cast<int>(dMax), nullptr, 0);
    NextRow();
}

void CPropertyGrid::Percent(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax)
{
    // The doubled percent sign prints as one, so a value of 75 shows as 75%.
    IntSlider(nId, nDefault, LoadStringResource(nLabelId), nMin, nMax, "%d%%");
}

void CPropertyGrid::IntSlider(UINT nId, int nDefault, const CString& strLabel, int nMin, int nMax,
                              const char* lpszFormat)
{
    m_owner.DeclareInt(nId, m_bLoad, nDefault);
    if (!strLabel.IsEmpty())
        m_owner.AddLabel(strLabel, LabelRect(), 0, 0, 0);
    const CRect valueRect = ControlRect(CONTROL_LEFT + CONTROL_WIDTH + 10, 60);
    m_owner.AddSlider(ControlRect(CONTROL_LEFT, CONTROL_WIDTH), nMin, nMax, 1, PROPERTY_SLIDER_WITH_LABEL, &valueRect,
                      lpszFormat);
    NextRow();
}

void CPropertyGrid::DoubleSpin(UINT nId, double dDefault, const CString& strLabel, double dMin, double dMax)
{
    m_owner.DeclareDouble(nId, m_bLoad, dDefault);
    if (!strLabel.IsEmpty())
        m_owner.AddLabel(strLabel, LabelRect(), 0, 0, 0);
    m_owner.AddDoubleSpin(ControlRect(CONTROL_LEFT, 80), 1, dMin, dMax);
    NextRow();
}

void CPropertyGrid::Font(UINT nId, const char* lpszDefault, UINT nLabelId)
{
    m_owner.DeclareStringProperty(nId, m_bLoad, CString(lpszDefault), false);
    m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
    m_owner.AddCombo(FontFamilies(), ControlRect(CONTROL_LEFT, CONTROL_WIDTH), 1, 0);
    NextRow();
}

void CPropertyGrid::Colour(UINT nId, DWORD dwDefault, UINT nLabelId)
{
    Colour(nId, dwDefault, LoadStringResource(nLabelId));
}

void CPropertyGrid::Colour(UINT nId, DWORD dwDefault, const CString& strLabel)
{
    m_owner.DeclareDword(nId, m_bLoad, dwDefault);
    m_owner.AddLabel(strLabel, LabelRect(), 0, 0, 0);
    m_owner.AddButton(IDS_CHANGE_COLOR, ControlRect(CONTROL_LEFT, 90), 1);
    // Binding 2 makes this empty label the secondary control, with id nId + 0x4000, beside the
    // button that is the main one.
    m_owner.AddLabel(CString(), ControlRect(CONTROL_LEFT + 100, 40), 2, 0, 0);
    NextRow();
}

void CPropertyGrid::Swatch(UINT nId, DWORD dwDefault)
{
    m_owner.DeclareDword(nId, m_bLoad, dwDefault);
    // Goes back into the row just finished, so a row has to come before it, and leaves the row top
    // as it is. The left edge at CONTROL_LEFT + 150 clears the secondary label of a Colour row,
    // which ends at CONTROL_LEFT + 140.
    const int nTop = m_nRowTop - ROW_HEIGHT;
    m_owner.AddLabel(CString(), CRect(CONTROL_LEFT + 150, nTop, CONTROL_LEFT + 190, nTop + 20), 2, 0, 0);
}

void CPropertyGrid::Command(UINT nId, UINT nCommandId, UINT nTextId)
{
    m_owner.DeclareCommand(nId, nCommandId);
    m_owner.AddButton(nTextId, ControlRect(RIGHT - 130, 120), 1);
    NextRow();
}

void CPropertyGrid::Hidden(UINT nId, bool bDefault)
{
    // The item gets no control and no row, but can still be read and set by its id.
    m_owner.DeclareBool(nId, m_bLoad, bDefault);
}

// Each row uses five ids counted from nFontId: font, bold, italic, underline and size. With
// nFontId 700 they are 700 to 704, so the next row's nFontId must lie outside that range.
void CPropertyGrid::FontTable(const std::vector<tagFontTableRow>& rows)
{
    static constexpr int FONT_LEFT = 180;
    static constexpr int CHECK_LEFTS[] = {370, 430, 495};
    static constexpr int SIZE_LEFT = 560;
    // Remembers the head line, which is filled inside the loop after the first item is declared.
    // With no rows the line stays empty but still takes its space.
    const int nHeadTop = m_nRowTop;
    NextRow();
    bool bHeads = true;
    for (const tagFontTableRow& row : rows) {
        m_owner.DeclareStringProperty(row.nFontId, m_bLoad, CString(row.lpszFont), false);
        if (bHeads) {
            // The heads go with the first item: a control needs an item to
            // stand on the page.
            m_owner.AddLabel(IDS_FONT_NAME, CRect(FONT_LEFT, nHeadTop, FONT_LEFT + 160, nHeadTop + 20), 0, 0, 0);
            const UINT heads[] = {IDS_FONT_BOLD, IDS_FONT_ITALIC, IDS_FONT_UNDERLINE};
            for (size_t i = 0; i < 3; ++i)
                m_owner.AddLabel(heads[i], CRect(CHECK_LEFTS[i] - 10, nHeadTop, CHECK_LEFTS[i] + 50, nHeadTop + 20), 0,
                                 0, 0);
            m_owner.AddLabel(IDS_SIZE_PERCENT, CRect(SIZE_LEFT, nHeadTop, RIGHT, nHeadTop + 20), 0, 0, 0);
            bHeads = false;
        }
        m_owner.AddLabel(row.nLabelId, CRect(LABEL_LEFT, m_nRowTop, FONT_LEFT - 10, m_nRowTop + 20), 0, 0, 0);
        m_owner.AddCombo(FontFamilies(), ControlRect(FONT_LEFT, 160), 1, 0);
        const bool defaults[] = {row.bBold, row.bItalic, false};
        for (size_t i = 0; i < 3; ++i) {
            m_owner.DeclareBool(row.nFontId + 1 + static_cast<UINT>(i), m_bLoad, defaults[i]);
            m_owner.AddCheckBox(CString(), ControlRect(CHECK_LEFTS[i], 20), 1);
        }
        // The size defaults to 100 percent within 10 to 300. It is declared after the check boxes
        // so that the edit belongs to it and not to the underline item.
        m_owner.DeclareInt(row.nFontId + 4, m_bLoad, 100);
        m_owner.AddEdit(ControlRect(SIZE_LEFT, 60), 1, PROPERTY_EDIT_WITH_SPIN, 10, 300, nullptr, 0);
        NextRow();
    }
}

CRect CPropertyGrid::LabelRect() const
{
    return CRect(LABEL_LEFT, m_nRowTop, CONTROL_LEFT - 10, m_nRowTop + 20);
}

CRect CPropertyGrid::ControlRect(int nLeft, int nWidth) const
{
    return CRect(nLeft, m_nRowTop, nLeft + nWidth, m_nRowTop + 20);
}

CRect CPropertyGrid::NextGroupRect(int nRows)
{
    // With 3 rows and a top of T, the frame ends at T + 30 + 3 * ROW_HEIGHT, the first row starts
    // at T + 24 and the next group at T + 40 + 3 * ROW_HEIGHT. That leaves 6 below the last row
    // and 10 between frames.
    const CRect rect(LEFT, m_nGroupTop, RIGHT, m_nGroupTop + 30 + nRows * ROW_HEIGHT);
    m_nGroupTop = rect.bottom + 10;
    m_nRowTop = rect.top + 24;
    return rect;
}

const std::vector<CString>& CPropertyGrid::FontFamilies()
{
    // The list is fetched on first use and kept for later combos; an empty result is asked for
    // again at the next call. AddCombo takes a vector, hence the copy out of the std::list.
    if (m_families.empty()) {
        std::list<CString> families;
        FillFontFamilyList(families);
        m_families.assign(families.begin(), families.end());
    }
    return m_families;
}

} // namespace tv
