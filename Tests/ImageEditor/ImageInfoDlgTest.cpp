/*
 * Checks the image info dialog by its stored fields, by the texts of its labels and by the pixels
 * of its thumbnail. A modal dialog blocks its caller, so the checks run inside a callback given to
 * a ModalDriver before the dialog opens, and that callback also has to end the dialog. The unit
 * choice lives in the application settings, which are swapped for a local set while a test runs,
 * so that one dialog can be seen to pass its unit on to the next.
 */
#include "ImageEditor/ImageInfoDlg.h"

#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Settings/PropertiesOwner.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "ImageEditorShots.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tv {
namespace {

TEST(ImageInfoDlg, TheFileNameSplitsIntoTitleTypeAndFolder)
{
    struct Case {
        const char* pszPath;
        const char* pszTitle;
        const char* pszType;
        const char* pszFolder;
    };
    // The last '/' ends the folder and the last dot after it starts the type, which is put in
    // capitals. So "/scans/a.b/Etude.v2.Tiff" gives "/scans/a.b", "Etude.v2" and "TIFF": the dot
    // in the folder and the first one in the name do not split. A dot that opens the name, as in
    // ".hidden", starts no type.
    const Case cases[] = {
        {"/scans/Etude.tif", "Etude", "TIF", "/scans"},
        {"/scans/Etude", "Etude", "", "/scans"},
        {"Etude.tif", "Etude", "TIF", ""},
        {"/scans/a.b/Etude.v2.Tiff", "Etude.v2", "TIFF", "/scans/a.b"},
        {"/scans/.hidden", ".hidden", "", "/scans"},
        {"/Etude.bmp", "/Etude", "BMP", ""},   // a '/' at 0 is no folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPath);
        // A new dialog for each path, so no field can keep a value from the case before.
        CImageInfoDlg dialog;
        dialog.SetFile(c.pszPath, 3);
        EXPECT_EQ(dialog.m_strTitle, c.pszTitle);
        EXPECT_EQ(dialog.m_strType, c.pszType);
        EXPECT_EQ(dialog.m_strFolder, c.pszFolder);
        EXPECT_EQ(dialog.m_nPage, 3);
    }
}

// The application's settings with the unit property, for one test.
class InfoUnitSettings {
public:
    InfoUnitSettings() : m_pPrevious(GetSettings())
    {
        m_owner.CreateInternalSet(false);
        m_owner.DeclareInt(CImageInfoDlg::PROPERTY_UNIT, false, 0);
        SetSettings(&m_owner);
    }
    // The body runs before the members are destroyed, so the global settings stop pointing at
    // m_owner while it still exists.
    ~InfoUnitSettings() { SetSettings(m_pPrevious); }

    // Public so that a test can read the stored unit and plant a bad one.
    IPropertiesOwner m_owner;

private:
    // Filled before the constructor's body calls SetSettings; read any later, it would hold
    // m_owner itself.
    IPropertiesOwner* m_pPrevious;
};

QString InfoLabelText(QWidget* pDialog, int nID)
{
    // qobject_cast gives null for a null pointer or another widget class, so a missing label shows
    // up as "(none)" in a failed comparison instead of crashing the test.
    auto* pLabel = qobject_cast<QLabel*>(GetDlgItem(pDialog, nID));
    return pLabel != nullptr ? pLabel->text() : QString("(none)");
}

// The value and unit labels, in the order of the form's grid.
QStringList InfoPageValues(QWidget* pDialog)
{
    QStringList values;
    for (int nID : {CImageInfoDlg::IDC_BITS_PER_PIXEL, CImageInfoDlg::IDC_WIDTH, CImageInfoDlg::IDC_WIDTH_UNIT,
                    CImageInfoDlg::IDC_HEIGHT, CImageInfoDlg::IDC_HEIGHT_UNIT, CImageInfoDlg::IDC_HORIZONTAL_RESOLUTION,
                    CImageInfoDlg::IDC_HORIZONTAL_RESOLUTION_UNIT, CImageInfoDlg::IDC_VERTICAL_RESOLUTION,
                    CImageInfoDlg::IDC_VERTICAL_RESOLUTION_UNIT})
        values << InfoLabelText(pDialog, nID);
    return values;
}

QRadioButton* UnitButton(QWidget* pDialog, const char* pszName)
{
    // Looks the button up by its Qt object name, so the string must match the name in the form
    // exactly.
    return pDialog->findChild<QRadioButton*>(pszName);
}

// Runs the dialog on the page; the step sees the open dialog and ends it.
void RunInfoDialog(const DibImage* pPage, int nBitDepth, const std::function<void(TVQtDialog*)>& step)
{
    CImageInfoDlg dialog;
    dialog.SetImage(pPage);
    dialog.m_nBitDepth = nBitDepth;
    dialog.SetFile("/scans/Etude.tif", 3);
    ModalFailSafe failSafe;
    // The expectations sit in the step, so if the dialog never opened they would be skipped
    // without a failure; this flag turns that into one.
    bool bSeen = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        bSeen = true;
        step(pDialog);
        return true;
    });
    dialog.DoModal();
    EXPECT_TRUE(bSeen);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(ImageInfoDlg, ValuesFollowTheChosenUnit)
{
    // Outlives all three dialogs below, which is how the unit stored by one reaches the next.
    InfoUnitSettings settings;
    test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 2550, 3300, 0);
    // As every page the toolkit reads or converts: whole dpi, kept as dpi x 39.
    SetXResolution(page.get(), 300);
    SetYResolution(page.get(), 300);
    RunInfoDialog(page.get(), 0, [](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Image Info");
        EXPECT_EQ(InfoLabelText(pDialog, CImageInfoDlg::IDC_TITLE), "Etude");
        EXPECT_EQ(InfoLabelText(pDialog, CImageInfoDlg::IDC_PAGE), "3");
        EXPECT_EQ(InfoLabelText(pDialog, CImageInfoDlg::IDC_TYPE), "TIF");
        EXPECT_EQ(InfoLabelText(pDialog, CImageInfoDlg::IDC_FOLDER), "/scans");
        EXPECT_EQ(InfoPageValues(pDialog), QStringList({"1", "2550", "pixels", "3300", "pixels", "300", "dpi", "300", "dpi"}));
        SaveShotIfAsked(pDialog, "image-info-pixels");
        UnitButton(pDialog, "radioButtonMilimeter")->click();
        // 2550 / 300 x 25.4 = 215.9, shown as 216, and 300 / 25.4 = 11.8, shown as 12. Taking the
        // stored 11700 pixels per metre literally would give 217.9 mm, so the size has to come
        // from the whole dpi.
        EXPECT_EQ(InfoPageValues(pDialog), QStringList({"1", "216", "mm", "279", "mm", "12", "dpmm", "12", "dpmm"}));
        UnitButton(pDialog, "radioButtonInch")->click();
        EXPECT_EQ(InfoPageValues(pDialog), QStringList({"1", "8.5", "inches", "11.0", "inches", "300", "dpi", "300", "dpi"}));
        SaveShotIfAsked(pDialog, "image-info-inches");
        // The thumbnail paints the preview frame.
        auto* pFrame = dynamic_cast<TVQtPaintFrame*>(GetDlgItem(pDialog, CImageInfoDlg::IDC_PREVIEW));
        // ASSERT returns from this lambda only; it keeps the next line from using a null frame.
        ASSERT_NE(pFrame, nullptr);
        EXPECT_NE(pFrame->GetOwner(), nullptr);
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    // OK keeps the unit: the next dialog starts in inches.
    EXPECT_EQ(settings.m_owner.GetInt(CImageInfoDlg::PROPERTY_UNIT), CImageInfoDlg::unitInches);
    RunInfoDialog(page.get(), 0, [](TVQtDialog* pDialog) {
        EXPECT_TRUE(UnitButton(pDialog, "radioButtonInch")->isChecked());
        EXPECT_EQ(InfoLabelText(pDialog, CImageInfoDlg::IDC_WIDTH), "8.5");
        // Closing the window keeps the stored unit.
        UnitButton(pDialog, "radioButtonMilimeter")->click();
        pDialog->close();
    });
    EXPECT_EQ(settings.m_owner.GetInt(CImageInfoDlg::PROPERTY_UNIT), CImageInfoDlg::unitInches);

    // A stored value out of range reads as pixels.
    settings.m_owner.SetInt(CImageInfoDlg::PROPERTY_UNIT, 7);
    RunInfoDialog(page.get(), 8, [](TVQtDialog* pDialog) {
        EXPECT_TRUE(UnitButton(pDialog, "radioButtonPixel")->isChecked());
        EXPECT_EQ(InfoPageValues(pDialog), QStringList({"8", "2550", "pixels", "3300", "pixels", "300", "dpi", "300", "dpi"}));
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    // OK also replaces the invalid 7 with the unit that was on show.
    EXPECT_EQ(settings.m_owner.GetInt(CImageInfoDlg::PROPERTY_UNIT), CImageInfoDlg::unitPixels);
}

// Sizes in inches and millimetres divide by the resolution, so zero needs its own result: 0, with
// the pixel counts unaffected.
TEST(ImageInfoDlg, AResolutionOfZeroShowsZeroInEveryUnit)
{
    InfoUnitSettings settings;
    test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 640, 480, 0);
    SetXPelsPerMeter(page.get(), 0);
    SetYPelsPerMeter(page.get(), 0);
    RunInfoDialog(page.get(), 0, [](TVQtDialog* pDialog) {
        EXPECT_EQ(InfoPageValues(pDialog), QStringList({"1", "640", "pixels", "480", "pixels", "0", "dpi", "0", "dpi"}));
        UnitButton(pDialog, "radioButtonInch")->click();
        EXPECT_EQ(InfoPageValues(pDialog), QStringList({"1", "0.0", "inches", "0.0", "inches", "0", "dpi", "0", "dpi"}));
        UnitButton(pDialog, "radioButtonMilimeter")->click();
        EXPECT_EQ(InfoPageValues(pDialog), QStringList({"1", "0", "mm", "0", "mm", "0", "dpmm", "0", "dpmm"}));
        pDialog->close();
    });
}

TEST(ImageInfoDlg, AFilePageIsShownWithItsOwnDepthOrNotAtAll)
{
    InfoUnitSettings settings;
    QTemporaryDir dir;
    const QString path = dir.filePath("Etude.tif");
    // Two grey pages at 300 dpi; the second has a dark half.
    test::ImagePtr first = test::MakeImage(IMAGE_GREY, 300, 200, 255);
    test::ImagePtr second = test::MakeImage(IMAGE_GREY, 300, 200, 255);
    // Only the left 150 of 300 columns turn dark, alike in every row, so row order does not
    // matter.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x)
            GetImageRow(second.get(), y)[x] = 20;
    for (DibImage* pPage : {first.get(), second.get()}) {
        SetXResolution(pPage, 300);
        SetYResolution(pPage, 300);
    }
    const DibImage* pages[] = {first.get(), second.get()};
    ASSERT_EQ(SaveImages(path.toUtf8().constData(), pages, 2, 1), 0);

    int nShown = 0;
    // The texts are copied out because the dialog has ended by the time ShowImageInfoForFile
    // returns.
    std::map<int, QString> shown;
    ModalFailSafe failSafe;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        ++nShown;
        shown[CImageInfoDlg::IDC_PAGE] = InfoLabelText(pDialog, CImageInfoDlg::IDC_PAGE);
        shown[CImageInfoDlg::IDC_BITS_PER_PIXEL] = InfoLabelText(pDialog, CImageInfoDlg::IDC_BITS_PER_PIXEL);
        shown[CImageInfoDlg::IDC_TYPE] = InfoLabelText(pDialog, CImageInfoDlg::IDC_TYPE);
        shown[CImageInfoDlg::IDC_HORIZONTAL_RESOLUTION] = InfoLabelText(pDialog, CImageInfoDlg::IDC_HORIZONTAL_RESOLUTION);
        // The thumbnail comes from the binarised copy: the dark half black.
        const QImage shot = pDialog->grab().toImage();
        SaveShotIfAsked(shot, "image-info-file-page");
        auto* pFrame = GetDlgItem(pDialog, CImageInfoDlg::IDC_PREVIEW);
        // The shot covers the whole dialog, so the frame's centre is mapped to dialog coordinates
        // first. The halves meet there, and 50 pixels to either side lands in one of them.
        const QPoint centre = pFrame->mapTo(pDialog, pFrame->rect().center());
        // The page holds grey 20 here; 0 shows that the thumbnail is not painted from the grey
        // page, though the depth label still says 8.
        EXPECT_EQ(qGray(shot.pixel(centre + QPoint(-50, 0))), 0);
        EXPECT_EQ(qGray(shot.pixel(centre + QPoint(50, 0))), 255);
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    // The page argument counts from 0 and the label from 1, so 1 opens the second page and shows
    // "2".
    ShowImageInfoForFile(path.toUtf8().constData(), 1);
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(shown[CImageInfoDlg::IDC_PAGE], "2");
    EXPECT_EQ(shown[CImageInfoDlg::IDC_BITS_PER_PIXEL], "8");
    EXPECT_EQ(shown[CImageInfoDlg::IDC_TYPE], "TIF");
    // The page read back keeps its 300 dpi (not 297).
    EXPECT_EQ(shown[CImageInfoDlg::IDC_HORIZONTAL_RESOLUTION], "300");

    // A page past the end, a missing file and no path show nothing.
    ShowImageInfoForFile(path.toUtf8().constData(), 2);
    ShowImageInfoForFile(dir.filePath("missing.tif").toUtf8().constData(), 0);
    ShowImageInfoForFile("", 0);
    ShowImageInfoForFile(nullptr, 0);
    // The driver is still in place for these four calls, so a dialog it met would have raised the
    // count.
    EXPECT_EQ(nShown, 1);
    EXPECT_FALSE(failSafe.Fired());
}

} // namespace
} // namespace tv
