/*
 * Checks the page layout editor and its preview by acting on live widgets and then reading the
 * record, the fields and the preview. The fixture fills the record, creates the window without a
 * modal loop and shows it, so state can be read between two actions. Mouse tests turn page
 * positions into preview pixels through the preview's own scale and send Qt events to its frame.
 * The last tests leave the editor out and draw a preview into an image, whose pixels they examine.
 * Lengths are whole page units, 9144 to the inch.
 */
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "UI/PagePreviewWnd.h"
#include "UI/PageTemplateSettings.h"

#include "../App/AppTestSupport.h"
#include "../Score/ScorePageTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>

namespace tv {
namespace {

using PageEditor = CPageTemplateSettings;

// The editor made and shown without a modal run, so that each step can be
// checked between two user actions.
class PageTemplateSettingsTest : public testing::Test {
protected:
    // Unit 0 is inches; texts such as "8.5" and "1.5" in the tests rely on it.
    PageTemplateSettingsTest() { settings.SetInt(PROPERTY_PAGE_UNITS, 0); }
    ~PageTemplateSettingsTest() override
    {
        // A test may already have destroyed its window, as the one that opens several in turn
        // does.
        if (editor.m_hWnd != nullptr)
            editor.DestroyWindow();
    }

    // The record must be complete before CreateFromId, because the fields are filled from it.
    // SetPaperSize derives width and height from the paper and orientation just set. Processing
    // events after show lets the layout settle, so that the preview has its final size before a
    // test asks for its scale.
    void Open(int nPaper, int nOrientation)
    {
        editor.m_record.paperKind = nPaper;
        editor.m_record.orientation = nOrientation;
        editor.SetPaperSize();
        editor.m_record.name = "Mine";
        ASSERT_TRUE(editor.CreateFromId(PageEditor::IDD));
        editor.m_hWnd->show();
        QApplication::processEvents();
    }

    QLineEdit* Edit(const char* pszName) const { return editor.m_hWnd->findChild<QLineEdit*>(pszName); }
    QSpinBox* Spin(const char* pszName) const { return editor.m_hWnd->findChild<QSpinBox*>(pszName); }
    QComboBox* Combo(const char* pszName) const { return editor.m_hWnd->findChild<QComboBox*>(pszName); }
    QWidget* Preview() const { return editor.m_hWnd->findChild<QWidget*>("framePagePreview"); }

    // A page point as a point of the dialog, through the preview's scale.
    QPoint DialogPoint(CPoint ptPage) const
    {
        CRect client;
        editor.m_preview.GetClientRect(&client);
        CRect page;
        double dScale = 0;
        EXPECT_TRUE(editor.m_preview.GetPageRect(client, page, dScale));
        // Rounding up puts the pixel on the point or less than one pixel beyond it. One pixel is 1
        // / dScale page units, which is the tolerance the drag test allows.
        const QPoint ptClient(page.left + static_cast<int>(std::ceil(ptPage.x * dScale)),
                              page.top + static_cast<int>(std::ceil(ptPage.y * dScale)));
        return Preview()->mapTo(editor.m_hWnd, ptClient);
    }

    // A mouse event over the preview, as Qt delivers it: to the frame,
    // passed on to the dialog.
    void SendMouse(QEvent::Type type, CPoint ptPage, Qt::MouseButtons buttons)
    {
        const QPoint ptFrame = Preview()->mapFrom(editor.m_hWnd, DialogPoint(ptPage));
        // Qt names no causing button for a move; the buttons held down travel in the separate
        // argument. For a release that argument is already empty, since it describes the state
        // after the event.
        QMouseEvent event(type, ptFrame, Preview()->mapToGlobal(ptFrame),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Preview(), &event);
        QApplication::processEvents();
    }

    page_test::SettingsScope settings;
    CPageTemplateSettings editor;
};

TEST_F(PageTemplateSettingsTest, LengthsShowInTheUnitWithTheirSpinsInTenthsAndStandardSizesLocked)
{
    struct Case {
        int nUnits;
        int nPaper;
        int nOrientation;
        const char* lpszWidth;
        const char* lpszHeight;
        int nSpinWidth;
        int nSpinHeight;
        const char* lpszUnit;
        int nSizeMaximum;
    };
    // Spins count tenths of the unit: 29.7 cm is 297 and 8.5 in is 85. Their limits are therefore
    // 40.0 cm and 16.0 in. Landscape exchanges the two sides.
    const Case cases[] = {
        {1, PAPER_A4, ORIENTATION_PORTRAIT, "21.0", "29.7", 210, 297, "cm", 400},
        {0, PAPER_LETTER, ORIENTATION_PORTRAIT, "8.5", "11.0", 85, 110, "inches", 160},
        {0, PAPER_LETTER, ORIENTATION_LANDSCAPE, "11.0", "8.5", 110, 85, "inches", 160},
        {0, PAPER_LEGAL, ORIENTATION_PORTRAIT, "8.5", "14.0", 85, 140, "inches", 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWidth + std::string(" x ") + c.lpszHeight);
        // The unit has to be set before Open, and each window is destroyed at the end of its round
        // so that the next one starts from new settings.
        settings.SetInt(PROPERTY_PAGE_UNITS, c.nUnits);
        Open(c.nPaper, c.nOrientation);
        EXPECT_EQ(Edit("lineEditPageWidth")->text(), c.lpszWidth);
        EXPECT_EQ(Edit("lineEditPageHeight")->text(), c.lpszHeight);
        EXPECT_EQ(Spin("spinBoxPageWidth")->value(), c.nSpinWidth);
        EXPECT_EQ(Spin("spinBoxPageHeight")->value(), c.nSpinHeight);
        EXPECT_EQ(Spin("spinBoxPageWidth")->maximum(), c.nSizeMaximum);
        EXPECT_EQ(editor.m_hWnd->findChild<QLabel*>("labelUnitTopMargin")->text(), c.lpszUnit);
        EXPECT_FALSE(Edit("lineEditPageWidth")->isEnabled());
        EXPECT_FALSE(Spin("spinBoxPageHeight")->isEnabled());
        EXPECT_EQ(Combo("comboBoxType")->currentIndex(), c.nPaper);
        editor.DestroyWindow();
    }
}

TEST_F(PageTemplateSettingsTest, PaperAndOrientationChangesSizeTheRecordAndKeepATypedName)
{
    Open(PAPER_LETTER, ORIENTATION_PORTRAIT);
    Combo("comboBoxOrientation")->setCurrentIndex(ORIENTATION_LANDSCAPE);
    EXPECT_EQ(Edit("lineEditPageWidth")->text(), "11.0");
    EXPECT_EQ(Edit("lineEditPageHeight")->text(), "8.5");

    // Custom keeps the size and opens the size fields; 9 x 12 in typed.
    Combo("comboBoxOrientation")->setCurrentIndex(ORIENTATION_PORTRAIT);
    Combo("comboBoxType")->setCurrentIndex(PAPER_CUSTOM);
    EXPECT_TRUE(Edit("lineEditPageWidth")->isEnabled());
    // Still the 8.5 in side, because portrait was restored before the change to Custom. From
    // landscape the kept width would be the 11 in side.
    EXPECT_EQ(editor.m_record.width, LETTER_WIDTH);
    // setText sends textChanged but not textEdited, so the record has to follow the former for
    // these lines to reach it. 9.0 in becomes 82296 units and 12.0 in 109728.
    Edit("lineEditPageWidth")->setText("9.0");
    Edit("lineEditPageHeight")->setText("12.0");
    EXPECT_EQ(editor.m_record.width, 9 * UNITS_PER_INCH);
    EXPECT_EQ(editor.m_record.height, 12 * UNITS_PER_INCH);
    EXPECT_EQ(Spin("spinBoxPageWidth")->value(), 90);

    Edit("lineEditName")->setText("Typed");
    Combo("comboBoxType")->setCurrentIndex(PAPER_A4);
    EXPECT_EQ(editor.m_record.width, A4_WIDTH);
    EXPECT_EQ(editor.m_record.height, A4_HEIGHT);
    EXPECT_FALSE(Edit("lineEditPageWidth")->isEnabled());
    Combo("comboBoxOrientation")->setCurrentIndex(ORIENTATION_LANDSCAPE);
    EXPECT_EQ(editor.m_record.width, A4_HEIGHT);
    EXPECT_EQ(editor.m_record.height, A4_WIDTH);
    EXPECT_EQ(Edit("lineEditName")->text(), "Typed") << "a name not yet confirmed survives";
}

TEST_F(PageTemplateSettingsTest, TypedTextAndSpinStepsReachTheRecord)
{
    Open(PAPER_LETTER, ORIENTATION_PORTRAIT);
    Edit("lineEditTopMargin")->setText("1.5");
    // 1.5 x 9144 = 13716. The text also moves the spin to 15 tenths, and that change must not come
    // back and reformat the field while the user is typing.
    EXPECT_EQ(editor.m_record.topMargin, 13716);
    EXPECT_EQ(Spin("spinBoxTopMargin")->value(), 15);
    EXPECT_EQ(Edit("lineEditTopMargin")->text(), "1.5") << "the spin does not rewrite what is typed";

    // In this direction the spin does write the field: 16 tenths give "1.6", and 1.6 x 9144 =
    // 14630.4 is stored as 14630.
    Spin("spinBoxTopMargin")->stepBy(1);
    EXPECT_EQ(Edit("lineEditTopMargin")->text(), "1.6");
    EXPECT_EQ(editor.m_record.topMargin, 14630);

    // Up and Down over the edit step its spin box.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // The key goes to the edit field, yet the step is the spin's: 16 becomes 17 tenths.
    QApplication::sendEvent(Edit("lineEditTopMargin"), &up);
    EXPECT_EQ(Edit("lineEditTopMargin")->text(), "1.7");

    // Text that is no number counts as 0, and the preview takes the new margin at once, without
    // waiting for OK.
    Edit("lineEditLeftMargin")->setText("abc");
    EXPECT_EQ(editor.m_record.leftMargin, 0);
    EXPECT_EQ(editor.m_preview.GetMargins().left, 0);
}

TEST_F(PageTemplateSettingsTest, HoverBandsReachAnEighthOfThePageWidthAroundEachMarginLine)
{
    Open(PAPER_LETTER, ORIENTATION_PORTRAIT);
    // 77724 / 8 is 9715.5, cut to 9715 by integer division. The horizontal lines use this same
    // reach, taken from the width and not from the height.
    const int t = LETTER_WIDTH / 8;
    ASSERT_EQ(t, 9715);
    const int m = 4572;                          // every margin
    const int nRightLine = LETTER_WIDTH - m;
    const int nBottomLine = LETTER_HEIGHT - m;
    const int nMiddleY = LETTER_HEIGHT / 2;
    const int nMiddleX = LETTER_WIDTH / 2;
    struct Case {
        int x;
        int y;
        int nFlags;
    };
    // A band runs from its line minus t, included, to its line plus t, excluded. For the left line
    // at 4572 that is -5143 to 14286, so it extends past the page's edge, and 14287 is outside.
    // Where two bands cross, both flags are set. At x = -5144 even the top line's height gives 0,
    // so the top band ends sideways where the left band does.
    const Case cases[] = {
        {m - t, nMiddleY, PageEditor::HOVER_LEFT},          // left edge inside
        {m + t - 1, nMiddleY, PageEditor::HOVER_LEFT},
        {m + t, nMiddleY, 0},                      // right edge outside
        {nRightLine + t - 1, nMiddleY, PageEditor::HOVER_RIGHT},
        {nMiddleX, m - t, PageEditor::HOVER_TOP},
        {nMiddleX, nBottomLine + t, 0},
        {nMiddleX, nBottomLine + t - 1, PageEditor::HOVER_BOTTOM},
        {m, m, PageEditor::HOVER_TOP | PageEditor::HOVER_LEFT},
        {nRightLine, nBottomLine, PageEditor::HOVER_BOTTOM | PageEditor::HOVER_RIGHT},
        {m - t, nBottomLine + t - 1, PageEditor::HOVER_LEFT | PageEditor::HOVER_BOTTOM},
        {m - t - 1, m, 0},   // left of every band
        {nMiddleX, nMiddleY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(editor.HoverFlagsAt(CPoint(c.x, c.y)), c.nFlags);
    }
}

TEST_F(PageTemplateSettingsTest, DraggingTheCornerMovesTopAndLeftTogetherAndStaysOnThePage)
{
    Open(PAPER_LETTER, ORIENTATION_PORTRAIT);
    // Moving with no button held sets the hover flags; the drag that follows moves exactly the
    // margins they name.
    SendMouse(QEvent::MouseMove, CPoint(4572, 4572), Qt::NoButton);
    EXPECT_EQ(editor.GetHoverFlags(), PageEditor::HOVER_TOP | PageEditor::HOVER_LEFT);
    QApplication::processEvents();
    EXPECT_EQ(editor.m_hWnd->cursor().shape(), Qt::SizeFDiagCursor);

    SendMouse(QEvent::MouseButtonPress, CPoint(4572, 4572), Qt::LeftButton);
    // Left is asked to go to 1 in and top to 2 in by one move, while right and bottom must keep
    // their half inch.
    SendMouse(QEvent::MouseMove, CPoint(9144, 18288), Qt::LeftButton);
    // The margins land within a preview pixel of the point.
    CRect client;
    editor.m_preview.GetClientRect(&client);
    CRect page;
    double dScale = 0;
    ASSERT_TRUE(editor.m_preview.GetPageRect(client, page, dScale));
    EXPECT_NEAR(editor.m_record.leftMargin, 9144, 1 / dScale);
    EXPECT_NEAR(editor.m_record.topMargin, 18288, 1 / dScale);
    EXPECT_EQ(editor.m_record.rightMargin, 4572);
    EXPECT_EQ(editor.m_record.bottomMargin, 4572);
    // The expected text is worked out from the stored margin, not from 9144, because the margin
    // may be off by up to a pixel.
    EXPECT_EQ(Edit("lineEditLeftMargin")->text(), QString::asprintf("%.1f", editor.m_record.leftMargin / 9144.0));

    // In the preview but past the page's corner: the lines stop at its edges.
    SendMouse(QEvent::MouseMove, CPoint(static_cast<int>(-1 / dScale), static_cast<int>(-1 / dScale)), Qt::LeftButton);
    EXPECT_EQ(editor.m_record.leftMargin, 0);
    EXPECT_EQ(editor.m_record.topMargin, 0);
    SendMouse(QEvent::MouseButtonRelease, CPoint(0, 0), Qt::NoButton);
    // After the release no window may hold the capture, or later mouse events would still go to
    // the drag.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(PageTemplateSettingsTest, OKRefusesMarginsThatAreNegativeOrLeaveNoRoomToPrint)
{
    apptest::ScriptedMessageBoxes boxes;
    Open(PAPER_LETTER, ORIENTATION_PORTRAIT);
    struct Case {
        const char* lpszEdit;
        const char* lpszText;
        bool bRefused;
    };
    const Case cases[] = {
        {"lineEditLeftMargin", "-0.5", true},
        {"lineEditLeftMargin", "4.0", false},
        {"lineEditRightMargin", "4.5", true},   // 4.0 + 4.5 = 8.5: no width left
        {"lineEditRightMargin", "4.4", false},
        {"lineEditBottomMargin", "10.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lpszEdit) + " " + c.lpszText);
        Edit(c.lpszEdit)->setText(c.lpszText);
        // Counted before OnOK, so that a box from an earlier round is not taken for this one.
        const size_t nShown = boxes.Texts().size();
        editor.OnOK();
        EXPECT_EQ(boxes.Texts().size(), nShown + (c.bRefused ? 1 : 0));
        EXPECT_EQ(static_cast<TVQtDialog*>(editor.m_hWnd)->HasEnded(), !c.bRefused);
        if (!c.bRefused)
            break;
    }
    EXPECT_EQ(editor.m_strName, CString("Mine"));
}

// The preview alone, drawn into an image of the client size.
QImage DrawPagePreview(const CPagePreviewWnd& preview, int cx, int cy)
{
    QImage image(cx, cy, QImage::Format_RGB32);
    // Black marks whatever the preview leaves undrawn, which the tests can then tell from the
    // white page.
    image.fill(Qt::black);
    CDC dc;
    dc.Attach(new QPainter(&image));
    preview.DrawPage(&dc, CRect(0, 0, cx, cy));
    // The painter works on this local image, so the DC is finished before the image is returned
    // and read.
    dc.DeleteDC();
    return image;
}

// Returns the smallest rectangle around all pure white pixels. Uniting with a null QRect yields
// the other rectangle, so the first hit needs no special case, and an image without white gives an
// empty box.
QRect PagePreviewWhiteBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(PagePreviewWnd, ThePageKeepsItsProportionsInAnyClientAndLeavesFivePercentFree)
{
    CPagePreviewWnd preview;
    preview.SetPage(CSize(LETTER_WIDTH, LETTER_HEIGHT), CRect(4572, 22860, 4572, 4572), 1);
    for (const QSize client : {QSize(400, 300), QSize(200, 600)}) {
        SCOPED_TRACE(client.width());
        const QImage image = DrawPagePreview(preview, client.width(), client.height());
        const QRect box = PagePreviewWhiteBox(image);
        ASSERT_FALSE(box.isEmpty());
        // The tighter side decides. In 400 x 300 the height does: 300 / 100584 x 0.95 is about
        // 0.00283, a page of some 220 x 285 pixels. In 200 x 600 the width does, giving about 190
        // x 246.
        const double dScale = std::min(double(client.width()) / LETTER_WIDTH, double(client.height()) / LETTER_HEIGHT) * 0.95;
        // The white inside of the outlined page: two pixels less each way.
        EXPECT_NEAR(box.width() + 2, LETTER_WIDTH * dScale, 1.5);
        EXPECT_NEAR(box.height() + 2, LETTER_HEIGHT * dScale, 1.5);
        EXPECT_NEAR(box.center().x(), client.width() / 2.0, 1.5);
        EXPECT_NEAR(box.center().y(), client.height() / 2.0, 1.5);
        // The top margin line sits 2.5 in below the page's top edge.
        const int nTopLine = box.top() - 1 + static_cast<int>(22860 * dScale);
        // The outline lies one pixel above the white box, so the line is counted from there: 22860
        // units come to 64 pixels in the first client. Two pixels further down the page must be
        // white again.
        EXPECT_NE(image.pixel(box.center().x(), nTopLine), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(box.center().x(), nTopLine + 2), qRgb(255, 255, 255));
        // The shadow shows below and right of the page.
        EXPECT_EQ(image.pixel(box.right() + 3, box.bottom() + 3), GetSysColor(COLOR_BTNSHADOW) | 0xFF000000u);
    }
}

TEST(PagePreviewWnd, APageWithoutWidthOrHeightDrawsNothing)
{
    CPagePreviewWnd preview;
    // One side of zero or below is enough to leave the page without a usable scale. Nothing is
    // painted then, and ClientToPage answers with the origin for a point it cannot convert.
    for (const CSize size : {CSize(0, LETTER_HEIGHT), CSize(LETTER_WIDTH, 0), CSize(-5, 100)}) {
        preview.SetPage(size, CRect(4572, 4572, 4572, 4572), 1);
        const QImage image = DrawPagePreview(preview, 300, 300);
        EXPECT_TRUE(PagePreviewWhiteBox(image).isEmpty());
        EXPECT_EQ(image.pixel(150, 150), qRgb(0, 0, 0));
        EXPECT_EQ(preview.ClientToPage(CPoint(10, 10)), CPoint(0, 0));
    }
}

} // namespace
} // namespace tv
