#pragma once
// Owner-drawn swatch controls of the MIDI editor: a drop-down list and a
// list box whose items are a colour swatch and a text.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/String.h"

#include <memory>
#include <vector>

namespace tv {

// A combo item that inserts itself with a swatch icon, so that the swatch
// keeps its colour whatever style the combo takes.
class ColorComboItem : public TVQtComboBoxItem {
public:
    ColorComboItem(COLORREF color, const CString& text) : m_color(color), m_text(text) {}
    void Insert(QComboBox* pCombo, int nIndex) override;

    COLORREF m_color;
    CString m_text;
};

class CColorCombo : public CComboBox {
public:
    CColorCombo();
    ~CColorCombo() override;

    // The new item's index, or CB_ERR.
    int AddColorItem(COLORREF color, const CString& text);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

private:
    std::vector<std::unique_ptr<ColorComboItem>> m_items;
};

class CColorListBox : public CListBox {
public:
    struct ColorItem {
        COLORREF color;
        CString text;
    };

    CColorListBox();
    ~CColorListBox() override;

    // The new row's index, or LB_ERR. The row's data is its ColorItem.
    int AddColorItem(COLORREF color, const CString& text);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The text is drawn in "Arial" at the text rectangle's height.
    BYTE m_bLargeText = 0;

private:
    std::vector<std::unique_ptr<ColorItem>> m_items;
};

} // namespace tv
