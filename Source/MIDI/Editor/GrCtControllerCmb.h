#pragma once
// The drop-down in a controller lane's header that chooses what the lane
// shows: note velocities (255), the tempo (254) or controller 1 to 127.

#include "Mac/MacMFC/Controls/ComboBox.h"

namespace tv {

class CGrCtControllerCmb : public CComboBox {
public:
    static constexpr int CHOICE_VELOCITY = 255;
    static constexpr int CHOICE_TEMPO = 254;

    CGrCtControllerCmb();
    ~CGrCtControllerCmb() override;

    // A child of the view, width wide and rowCount rows of 18 pixels tall,
    // filled with the choices, each carrying its value as item data.
    BOOL Create(CWnd* pView, int nWidth, int nRowCount);
    // Closed at the height the bottom leaves room for, along the bottom of
    // the parent from its left edge to nRight.
    void Place(int nRight, int nBottom);
    void MeasureItem(void* lpMeasureItemStruct) override;

    CWnd* GetView() const { return m_pView; }

private:
    CWnd* m_pView = nullptr;   // not owned
};

} // namespace tv
