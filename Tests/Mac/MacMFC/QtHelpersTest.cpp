/*
 * Exercises the Qt widgets and free functions behind the MFC layer: painting, spin boxes, file
 * dialogs, window tiling, splitters, activation by the pointer, wheel scrolling and drawing into a
 * raw buffer. The tests build real widgets, drive them by direct calls or hand-made events and
 * read the resulting state back, so a QApplication must already exist. They are independent of one
 * another, but the file dialog hook is installed through a free function, and the test that sets
 * it has to clear it again.
 */
#include "Mac/MacMFC/AutoSizeScrollArea.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/ImagePainter.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Mac/MacMFC/MdiWidget.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/SplitterHelpers.h"
#include "Mac/MacMFC/Wnd.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace tv {
namespace {

// Plays the owner of a paint frame: it counts its OnDraw calls and leaves a red square behind. The
// colour 0x0000FF is red because a COLORREF keeps red in its lowest byte.
class CFillingWnd : public CWnd {
public:
    void OnDraw(CDC* pDC) override
    {
        ++nDraws;
        pDC->FillSolidRect(0, 0, 10, 10, 0x0000FF);
    }
    int nDraws = 0;
};

TEST(PaintFrame, TheOwnerDrawsThroughAPaintTimeDeviceContext)
{
    CFillingWnd owner;
    TVQtPaintFrame frame(nullptr, &owner);
    frame.resize(10, 10);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // With empty render flags Qt draws neither the window background nor child widgets, so a red
    // pixel can only come from the owner's OnDraw.
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(owner.nDraws, 1);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));

    // Without an owner nothing is painted.
    frame.SetOwner(nullptr);
    image.fill(Qt::white);
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

TEST(SpinBox, InvertedStepsGoTheOtherWay)
{
    TVQtSpinBox box;
    box.setRange(0, 10);
    box.setValue(5);
    box.stepBy(1);
    EXPECT_EQ(box.value(), 6);
    box.SetInverted(true);
    box.stepBy(1);
    EXPECT_EQ(box.value(), 5);

    // Expected step buttons of an inverted box with the range 0 to 10. Inversion swaps the ends:
    // at 10 only the up step is enabled, because it now lowers the value. Wrapping enables both
    // directions even at an end, and read-only disables both.
    struct Case {
        int nValue;
        bool bReadOnly;
        bool bWrapping;
        QAbstractSpinBox::StepEnabled enabled;
    };
    using E = QAbstractSpinBox::StepEnabledFlag;
    const Case cases[] = {
        {0, false, false, E::StepDownEnabled},   // at the minimum only the raising step
        {10, false, false, E::StepUpEnabled},
        {5, false, false, E::StepUpEnabled | E::StepDownEnabled},
        {0, false, true, E::StepUpEnabled | E::StepDownEnabled},
        {5, true, false, E::StepNone},
    };
    // stepEnabled is protected in the Qt base class; the using-declaration makes it callable here.
    struct Probe : TVQtSpinBox {
        using TVQtSpinBox::stepEnabled;
    };
    for (const Case& c : cases) {
        Probe probe;
        probe.setRange(0, 10);
        probe.SetInverted(true);
        probe.setValue(c.nValue);
        probe.setReadOnly(c.bReadOnly);
        probe.setWrapping(c.bWrapping);
        EXPECT_EQ(probe.stepEnabled(), c.enabled) << c.nValue << c.bReadOnly << c.bWrapping;
    }
}

TEST(SpinBox, TheHiddenEditMirrorsTheTextAndIsNotBlocked)
{
    TVQtSpinBox box;
    box.setRange(0, 100);
    box.setValue(42);
    EXPECT_EQ(box.GetLineEdit()->text(), "42");
    {
        // The blocker is handed both objects but blocks just the box. The edit's signals must keep
        // flowing because they carry its text into the value: the 17 set inside the scope is the
        // box's value afterwards.
        const TVQtSignalBlocker blocker({&box, box.GetLineEdit()});
        EXPECT_TRUE(box.signalsBlocked());
        EXPECT_FALSE(box.GetLineEdit()->signalsBlocked()) << "a spin box's part keeps talking to it";
        box.GetLineEdit()->setText("17");
    }
    EXPECT_FALSE(box.signalsBlocked());
    EXPECT_EQ(box.value(), 17);
}

TEST(FileDialog, FiltersFollowTheTableOrder)
{
    EXPECT_EQ(BuildFileFilter(0), "");
    EXPECT_EQ(BuildFileFilter(0x1 | 0x2), "Tonvia Files (*.zuz);;All Files (*.*, *)");
    EXPECT_EQ(FileFilterTable().size(), 19u);
}

TEST(FileDialog, TheHookAnswersAndTheChosenFilterGivesTheType)
{
    FileDialogRequest asked;
    QString strChoose = "MIDI Format 1 (*.mid)";
    // The hook answers in place of a dialog. It captures two locals by reference, storing the
    // request in asked and reading strChoose at call time, so a later change to strChoose changes
    // the next answer.
    SetFileDialogHook([&](const FileDialogRequest& request) {
        asked = request;
        return FileDialogAnswer{{"/tmp/a.mid"}, strChoose};
    });
    int nType = 0;
    // The mask offers two filters and 0x200 preselects the second; nType receives the bit of the
    // table row whose filter the answer names.
    EXPECT_EQ(TVQtFileDialog::GetSaveFileName(0x100 | 0x200, 0x200, "/tmp", &nType), "/tmp/a.mid");
    EXPECT_EQ(asked.strCaption, "Save as");
    EXPECT_EQ(asked.strFilter, "MIDI Format 0 (*.mid);;MIDI Format 1 (*.mid)");
    EXPECT_EQ(asked.strSelectedFilter, "MIDI Format 1 (*.mid)");
    EXPECT_EQ(asked.mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(nType, 0x200);
    strChoose = "Something else (*.x)";
    TVQtFileDialog::GetSaveFileName(0x100, 0, "/tmp", &nType);
    EXPECT_EQ(nType, 1) << "no table row has the filter";

    EXPECT_EQ(TVQtFileDialog::GetOpenFileName(0x2, 0, "/tmp"), "/tmp/a.mid");
    EXPECT_EQ(asked.strCaption, "Open");
    EXPECT_EQ(TVQtFileDialog::GetOpenFileNames(0x2, 0, "/tmp"), QStringList{"/tmp/a.mid"});
    EXPECT_EQ(asked.mode, FileDialogRequest::Mode::OpenMany);

    // A folder that has gone: the dialog opens in the nearest one left,
    // not with the missing folder's name as a file to open.
    const QTemporaryDir home;
    // The temporary folder has no Documents inside, so the open dialog has to climb past two
    // missing levels to reach it.
    TVQtFileDialog::GetOpenFileNames(0x2, 0, home.path() + "/Documents/Scores");
    EXPECT_EQ(asked.strStartPath, home.path());
    TVQtFileDialog::GetOpenFileName(0x2, 0, home.path() + "/Documents/");
    EXPECT_EQ(asked.strStartPath, home.path());
    TVQtFileDialog::GetSaveFileName(0x2, 0, home.path() + "/Documents/new.zuz", nullptr);
    EXPECT_EQ(asked.strStartPath, home.path() + "/Documents/new.zuz") << "a save names its file";
    // The hook refers to locals of this test, so it must be gone before they are.
    SetFileDialogHook({});
}

TEST(MdiArrangement, StackedAndSideBySideDivideWithIntegers)
{
    TVQtMdiArea area;
    area.resize(300, 300);
    area.show();
    for (int i = 0; i < 3; ++i)
        area.addSubWindow(new QWidget)->show();
    const int nHeight = area.viewport()->height();
    const int nWidth = area.viewport()->width();
    TileStacked(&area);
    const QList<QMdiSubWindow*> windows = area.subWindowList();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(windows[i]->geometry(), QRect(0, i * (nHeight / 3), nWidth, nHeight / 3)) << i;

    // 100 does not divide by 3: the strips are 33 pixels each, starting at 0, 33 and 66, and the
    // last pixel stays uncovered.
    area.viewport()->resize(100, 100);
    TileStacked(&area);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(windows[i]->geometry(), QRect(0, i * 33, 100, 33)) << i;
    TileSideBySide(&area);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(windows[i]->geometry(), QRect(i * 33, 0, 33, 100)) << i;

    // A tabbed area is not arranged.
    SetTabbedView(&area, true);
    EXPECT_TRUE(IsTabbedView(&area));
    EXPECT_FALSE(HasTiledSubWindows(&area));
}

TEST(Splitter, RatioAndOrientation)
{
    QSplitter splitter(Qt::Horizontal);
    auto* pFirst = new QWidget;
    auto* pSecond = new QWidget;
    splitter.addWidget(pFirst);
    splitter.addWidget(pSecond);
    // The handle takes its width out of the splitter, so adding it leaves exactly 400 for the
    // panes: 300 of 400 is the ratio 0.75, and a ratio of 0.25 gives 100 and 300.
    splitter.resize(400 + splitter.handleWidth(), 100);
    splitter.show();
    splitter.setSizes({300, 100});
    EXPECT_FLOAT_EQ(GetSplitRatio(&splitter), 0.75f);
    SetSplitRatio(&splitter, 0.25f);
    EXPECT_EQ(splitter.sizes(), (QList<int>{100, 300}));

    SetSplitOrientation(&splitter, 2);
    EXPECT_EQ(splitter.widget(0), pFirst) << "same orientation: the panes stay";
    // Turning the splitter also swaps its panes, so the second widget comes first afterwards.
    SetSplitOrientation(&splitter, 1);
    EXPECT_EQ(splitter.orientation(), Qt::Vertical);
    EXPECT_EQ(splitter.widget(0), pSecond);
    EXPECT_EQ(splitter.widget(1), pFirst);
}

TEST(MdiWidget, ThePointerEnteringActivatesItsWindow)
{
    QWidget other;
    QWidget window;
    auto* pWidget = new TVQtMdiWidget(0.5, 0.5, &window);
    other.show();
    window.show();
    // Another window is made active first, so that the change caused by the enter event can be
    // seen. Activation may need the event loop, hence the wait at the end.
    QApplication::setActiveWindow(&other);
    ASSERT_EQ(QApplication::activeWindow(), &other);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(pWidget, &enter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

TEST(AutoSizeScrollArea, AsksForItsContentAndShrinksAlongItsDirection)
{
    struct Case {
        Qt::Orientation orientation;
        QPoint wheel;   // the wheel turn sent to the area
    };
    for (const Case& c : {Case{Qt::Vertical, QPoint(0, -120)}, Case{Qt::Horizontal, QPoint(-120, 0)}}) {
        TVQtAutoSizeScrollArea area(c.orientation);
        auto* pContent = new QWidget;
        pContent->setMinimumSize(400, 400);
        area.setWidget(pContent);
        area.resize(100, 100);
        area.show();
        EXPECT_EQ(area.sizeHint(), pContent->sizeHint());
        const QSize minimum = area.minimumSizeHint();
        EXPECT_EQ(c.orientation == Qt::Vertical ? minimum.height() : minimum.width(), 0);

        QScrollBar* pBar = c.orientation == Qt::Vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
        QScrollBar* pOther = c.orientation == Qt::Vertical ? area.horizontalScrollBar() : area.verticalScrollBar();
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), c.wheel, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // A negative turn scrolls towards the end, and 400 pixels of content in a 100 pixel area
        // leave room for it. Only the bar of the area's own direction may move.
        QApplication::sendEvent(area.viewport(), &wheel);
        EXPECT_GT(pBar->value(), 0) << c.orientation;
        EXPECT_EQ(pOther->value(), 0) << c.orientation;
    }
}

TEST(ImagePainter, PaintsIntoTheCallersBuffer)
{
    // Four pixels make a row, so pixel (x, y) is at index y * 4 + x. The 2 by 1 rectangle at (1,
    // 1) covers indexes 5 and 6; index 9, right below it, has to stay zero.
    std::array<uint32_t, 4 * 3> pixels{};
    QPainter* pPainter = BeginImagePainter(reinterpret_cast<unsigned char*>(pixels.data()), 4, 3);
    ASSERT_NE(pPainter, nullptr);
    pPainter->fillRect(1, 1, 2, 1, QColor(255, 0, 0));
    EndImagePainter(pPainter);
    EXPECT_EQ(pixels[1 * 4 + 1], 0xFFFF0000u);
    EXPECT_EQ(pixels[1 * 4 + 2], 0xFFFF0000u);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[2 * 4 + 1], 0u);

    // A null buffer yields no painter, and ending a null painter is accepted, so the two calls can
    // be paired without a check between them.
    EXPECT_EQ(BeginImagePainter(nullptr, 4, 3), nullptr);
    EndImagePainter(nullptr);
}

} // namespace
} // namespace tv
