#pragma once
// Scroll bars and sliders: window objects that turn the Qt slider actions
// of their widget into Win32 scroll codes and emit them as a Qt signal,
// which owners connect to their OnHScroll and OnVScroll.

#include "Mac/MacMFC/Wnd.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <vector>

class QAbstractSlider;

namespace tv {

// Scroll codes.
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;
// Bars.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;
// The scroll code of a QAbstractSlider action; SB_ENDSCROLL for none.
UINT ScrollCodeOfAction(int action);

// Scroll-bar style: vertical.
constexpr DWORD SBS_VERT = 0x1;

// SCROLLINFO fields to read or write; SIF_LINE is this system's own.
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_LINE = 0x20;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Win32's record with one field more: the line step.
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
    int nLine = 0;
};
using LPSCROLLINFO = SCROLLINFO*;

// The slider style sheet of the theme from its five values. The themes
// above the framework install the builder; without one the sheet is empty.
using SliderStyleBuilder = QString (*)(int, int, int, int, int);
void SetSliderStyleBuilder(SliderStyleBuilder pfnBuilder);

class CScrollBar : public QObject, public CWnd {
    Q_OBJECT
    DECLARE_DYNAMIC(CScrollBar)
public:
    // Stands for scroll bars ('Scrl') until it is bound; page 0.
    CScrollBar();
    ~CScrollBar() override;

    // A "SCROLLBAR" child window.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // A QScrollBar, vertical with SBS_VERT, 15 pixels across and at least
    // 30 long; connected, with page 100.
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID) override;
    // Connects the widget (how a bound bar gets connected), then the base.
    void InitOnce() override;

    // The fields of the mask; nMax is the range's maximum plus page - 1. 1.
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    // Page first, then line step, range (nMin, nMax - page + 1) and
    // position; silent. 1.
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    int GetScrollPos() const;
    // Silent; 1.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    // Fills the bounds asked for.
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    // Silent.
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    // A QSlider widget takes the theme's sheet; any other an empty one.
    void SetSliderStyle(int nGroove1, int nGroove2, int nHandle1, int nHandle2, int nHandle3);

Q_SIGNALS:
    void scrollActionTriggered(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

public Q_SLOTS:
    void sliderActionHandler(int action);

private:
    // Drops the old connections and connects the widget's actions and thumb
    // release; a missing widget stays unconnected.
    void ConnectWidget(QAbstractSlider* pSlider);
    // A scroll area around the bar shows or hides its bars for a new range.
    void RefreshScrollArea();

    int m_nPage = 0;
    std::vector<QMetaObject::Connection> m_connections;
};

// The command that makes a slider report its value to its parent.
constexpr UINT ID_SLIDER_REPORT = 11028;

class CSliderCtrl : public QObject, public CWnd {
    Q_OBJECT
    DECLARE_DYNAMIC(CSliderCtrl)
    DECLARE_MESSAGE_MAP()
public:
    // Stands for sliders ('Slid') until it is bound.
    CSliderCtrl();
    ~CSliderCtrl() override;

    // A "msctls_trackbar32" child window.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Create, then the extended style bits; Create's result.
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // A vertical QSlider of range 0 to 100 at 50, connected.
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR lpszWindowName, UINT nID) override;
    // Connects the widget, then the base.
    void InitOnce() override;

    int GetPos() const;
    // Silent.
    void SetPos(int nPos);
    int GetRangeMin() const;
    int GetRangeMax() const;
    // Silent; nothing without a widget.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    // Silent; 1.
    BOOL SetPageSize(int nSize);
    // As the scroll bar's.
    void SetSliderStyle(int nGroove1, int nGroove2, int nHandle1, int nHandle2, int nHandle3);

Q_SIGNALS:
    void sliderActionTriggered(UINT nSBCode, UINT nPos, CSliderCtrl* pSliderCtrl);

public Q_SLOTS:
    // Sets the value to the slider position first, so GetPos is current
    // inside the handlers.
    void sliderActionHandler(int action);

protected:
    // The parent's OnVScroll for a vertical slider, else its OnHScroll,
    // with code 0 and the value.
    void OnReportValue();

private:
    void ConnectWidget(QAbstractSlider* pSlider);

    QMetaObject::Connection m_connection;
};

} // namespace tv
