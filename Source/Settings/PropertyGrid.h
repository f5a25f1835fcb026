#pragma once
// One page of the settings dialog laid out in rows: group boxes stacked
// downwards, in each row a label on the left and a control on the right.
// Each row declares its property, then the property's controls, so the
// declarations and the layout read as one table.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class IPropertiesOwner;

// A text kind of a table of fonts: its label, its font and whether it is
// bold and italic by default.
struct tagFontTableRow {
    UINT nLabelId;
    UINT nFontId;
    const char* lpszFont;
    bool bBold;
    bool bItalic;
};

class CPropertyGrid {
public:
    static constexpr int LEFT = 10;
    static constexpr int RIGHT = 640;
    static constexpr int ROW_HEIGHT = 26;
    static constexpr int LABEL_LEFT = 20;
    static constexpr int CONTROL_LEFT = 230;
    static constexpr int CONTROL_WIDTH = 220;

    // Starts the page of that name; bLoad is the load flag of every
    // property declared through the grid.
    CPropertyGrid(IPropertiesOwner& owner, UINT nPageId, bool bLoad);

    // A group box for the rows that follow, under the previous one.
    void Group(UINT nTitleId, int nRows);
    void Group(const CString& strTitle, int nRows);

    // A choice list whose value is the position of the chosen entry; the
    // entries are string-table texts or texts translated already. An empty
    // label shows none.
    void Choice(UINT nId, int nDefault, UINT nLabelId, const std::vector<UINT>& entries);
    void Choice(UINT nId, int nDefault, const CString& strLabel, const std::vector<CString>& entries);
    // A choice list on the row under its label, for a label too long to
    // stand beside it.
    void ChoiceUnderLabel(UINT nId, int nDefault, UINT nLabelId, const std::vector<UINT>& entries);
    // Radio buttons, one row each; the value is the position of the chosen one.
    void Radio(UINT nId, int nDefault, const std::vector<UINT>& entries);
    void Check(UINT nId, bool bDefault, UINT nTextId);
    void Check(UINT nId, bool bDefault, const CString& strText);
    // A number field with limits; the label stands on the left, the unit
    // (0: none) on the right.
    void Spin(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax, UINT nUnitId = 0);
    // A number typed in a spin box and exchanged as the text of the line
    // edit it steps: the edit takes the id, the spin box the id + 1.
    void SpinField(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax);
    // A number typed in a line edit of its own, with limits.
    void Field(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax);
    // A text field for a double under a text of nTextRows rows.
    void DoubleField(UINT nId, double dDefault, UINT nTextId, int nTextRows, double dMin, double dMax);
    // A range whose value shows beside it as a percentage.
    void Percent(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax);
    // A fractional number in a spin box with limits. An empty label shows
    // none.
    void DoubleSpin(UINT nId, double dDefault, const CString& strLabel, double dMin, double dMax);
    // The value is the chosen family's name.
    void Font(UINT nId, const char* lpszDefault, UINT nLabelId);
    // A colour: its label, the button that changes it and a swatch.
    void Colour(UINT nId, DWORD dwDefault, UINT nLabelId);
    void Colour(UINT nId, DWORD dwDefault, const CString& strLabel);
    // A colour shown only as a swatch, beside the colour of the row above.
    void Swatch(UINT nId, DWORD dwDefault);
    // A button that runs the command.
    void Command(UINT nId, UINT nCommandId, UINT nTextId);
    // A property the page keeps without showing it.
    void Hidden(UINT nId, bool bDefault);

    // The "Text symbols" table: column heads, then one row per text kind
    // with its font, bold, italic, underline and size in % (typed in a spin
    // box at the size's id + 1).
    void FontTable(const std::vector<tagFontTableRow>& rows);

    // Rectangles of the current row, for tables a caller lays out itself.
    CRect LabelRect() const;
    CRect ControlRect(int nLeft, int nWidth) const;
    int GetRowTop() const { return m_nRowTop; }
    void NextRow() { m_nRowTop += ROW_HEIGHT; }
    IPropertiesOwner& GetOwner() const { return m_owner; }
    bool GetLoadFlag() const { return m_bLoad; }

private:
    // A range whose value shows beside it in the format.
    void IntSlider(UINT nId, int nDefault, const CString& strLabel, int nMin, int nMax, const char* lpszFormat);
    CRect NextGroupRect(int nRows);
    // The families a font list offers, read once per page.
    const std::vector<CString>& FontFamilies();

    IPropertiesOwner& m_owner;
    bool m_bLoad;
    int m_nGroupTop = 10;
    int m_nRowTop = 34;
    std::vector<CString> m_families;
};

} // namespace tv
