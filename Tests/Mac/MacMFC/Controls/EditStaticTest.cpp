/*
 * Exercises edit, static and colour swatch controls and reads most results back from the Qt
 * widgets behind them. Apart from the test that creates its edits, each test makes a Qt child of a
 * form, registers it under a numeric ID and then reaches it through a control object. Registration
 * has to come first, because the binding looks the child up by that ID.
 */
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/Static.h"

#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include "FormWindow.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Edit, CreateMakesAOneLineEditAlignedByStyle)
{
    FormWindow parent;
    struct Case {
        DWORD dwStyle;
        Qt::Alignment horizontal;
    };
    const Case cases[] = {
        {0x0, Qt::AlignLeft},
        {0x1, Qt::AlignHCenter},
        {0x2, Qt::AlignRight},
        {0x4 | 0x1000, Qt::AlignLeft},   // multi-line and want-return: still one line, default alignment
    };
    UINT nID = 40;
    for (const Case& c : cases) {
        CEdit edit;
        // The incremented ID gives the four edits 41 to 44, so no two controls of the form share
        // one.
        ASSERT_TRUE(edit.Create(c.dwStyle, CRect(0, 0, 80, 20), &parent.wnd, ++nID));
        auto* pEdit = qobject_cast<QLineEdit*>(edit.m_hWnd);
        ASSERT_NE(pEdit, nullptr) << c.dwStyle;
        // The mask drops the vertical alignment bits, which this test does not fix.
        EXPECT_EQ(pEdit->alignment() & Qt::AlignHorizontal_Mask, c.horizontal) << c.dwStyle;
        EXPECT_EQ(ReadControlID(pEdit)->nKind, CONTROL_KIND_EDIT);
    }
}

TEST(Edit, SetSelTakesWin32StartAndEndSilently)
{
    FormWindow parent;
    auto* pEdit = new QLineEdit("hello world", &parent.widget);
    RegisterDialogItem(pEdit, 50, CONTROL_KIND_EDIT);
    // The cast is unchecked: it depends on GetDlgItem giving a CEdit for an ID registered with the
    // edit kind.
    auto* pItem = static_cast<CEdit*>(parent.wnd.GetDlgItem(50));
    QSignalSpy selection(pEdit, &QLineEdit::selectionChanged);
    struct Case {
        int nStart;
        int nEnd;
        const char* pszSelected;
    };
    // An end of -1 means the end of the text, and an end past it is clipped: 6 to 99 selects
    // "world". A start of -1 clears the selection.
    const Case cases[] = {
        {0, -1, "hello world"},
        {1, 3, "el"},
        {6, -1, "world"},
        {6, 99, "world"},
        {-1, 4, ""},
        {3, 3, ""},
    };
    for (const Case& c : cases) {
        // Selecting everything first makes the empty cases meaningful, since a call that did
        // nothing would leave "hello world" selected.
        pItem->SetSel(0, -1);
        pItem->SetSel(c.nStart, c.nEnd);
        EXPECT_EQ(pEdit->selectedText(), c.pszSelected) << c.nStart << ", " << c.nEnd;
    }
    EXPECT_EQ(selection.count(), 0);
}

// Records the mouse presses that reach a widget.
class PressRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonPress)
            ++m_nPresses;
        // False lets the event travel on, so counting does not alter delivery.
        return false;
    }
    int m_nPresses = 0;
};

TEST(Static, OnlyTheNotifyStyleKeepsAClickFromQt)
{
    for (const DWORD dwStyle : {DWORD{0}, SS_NOTIFY}) {
        FormWindow parent;
        auto* pLabel = new QLabel("label", &parent.widget);
        pLabel->setGeometry(10, 10, 60, 20);
        RegisterDialogItem(pLabel, 60, CONTROL_KIND_STATIC);
        PressRecorder recorder;
        // The filter sits on the form, not the label. Qt passes a press that the label does not
        // accept up to its parent, so a count of 1 means that the control let it through.
        parent.widget.installEventFilter(&recorder);
        CStatic label;
        ASSERT_TRUE(label.SubclassDlgItem(60, &parent.wnd));
        SetWindowLongA(pLabel, GWL_STYLE, static_cast<LONG>(dwStyle));
        label.FilterQtEvents({QEvent::MouseButtonPress});
        parent.widget.show();
        QTest::mousePress(pLabel, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(recorder.m_nPresses, dwStyle == SS_NOTIFY ? 0 : 1) << "style " << dwStyle;
        // Ends the press before this form is destroyed, so that no button stays down into the next
        // pass.
        QTest::mouseRelease(pLabel, Qt::LeftButton, {}, QPoint(5, 5));
    }
}

TEST(Static, BlackFrameStyleDrawsItsFrame)
{
    for (const DWORD dwStyle : {DWORD{0}, SS_BLACKFRAME}) {
        FormWindow parent;
        auto* pFrame = new TVQtPaintFrame(&parent.widget);
        pFrame->setGeometry(0, 0, 40, 30);
        RegisterDialogItem(pFrame, 70, CONTROL_KIND_STATIC);
        CStatic frame;
        ASSERT_TRUE(frame.SubclassDlgItem(70, &parent.wnd));
        pFrame->SetOwner(&frame);
        SetWindowLongA(pFrame, GWL_STYLE, static_cast<LONG>(dwStyle));
        // The image is exactly the size of the frame, so (0, 0) and (39, 29) are opposite corners,
        // and (20, 15) shows that the inside is not painted black.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        pFrame->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const bool bBlackEdge = image.pixel(0, 0) == qRgb(0, 0, 0) && image.pixel(39, 29) == qRgb(0, 0, 0);
        EXPECT_EQ(bBlackEdge, dwStyle == SS_BLACKFRAME) << "style " << dwStyle;
        EXPECT_NE(image.pixel(20, 15), qRgb(0, 0, 0));
        // The control object is destroyed before the form and its child widget, so the widget must
        // let go of its owner here or it would keep a pointer to a dead object.
        pFrame->SetOwner(nullptr);
    }
}

TEST(StaticColor, SetColorFillsTheBackground)
{
    FormWindow parent;
    auto* pSwatch = new QFrame(&parent.widget);
    RegisterDialogItem(pSwatch, 80, CONTROL_KIND_COLOR);
    CStaticColor swatch;
    ASSERT_TRUE(swatch.SubclassDlgItem(80, &parent.wnd));
    swatch.SetColor(0x00FF8040);   // blue FF, green 80, red 40
    // Qt paints a child's Window palette colour as its background only when this flag is on, so
    // the colour alone would not show.
    EXPECT_TRUE(pSwatch->autoFillBackground());
    EXPECT_EQ(pSwatch->palette().color(QPalette::Window), QColor(0x40, 0x80, 0xFF));
}

} // namespace
} // namespace tv
