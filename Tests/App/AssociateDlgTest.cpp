/*
 * Drives the image association dialog through its own widgets and checks what its records, or the
 * score, hold afterwards. The AssociateDialog tests fill m_imageList by hand and give RunOver a
 * step, which runs while the modal dialog is up: it reads the table and the list, clicks buttons
 * and must end the dialog itself. The ImageAssociationRun tests start from a score and go through
 * RunImageAssociation, so they also cover how score pages become rows and how Ok writes them back.
 * The converter folder, the page decoder and the preview setting outlive a test, so whoever
 * changes them sets them again at the end.
 */
#include "AppTestSupport.h"

#include "AssociateDlg.h"
#include "ImageEditor/PdfConversionRun.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"
#include "Score/PageImage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "../ImageEditor/TestPdfFile.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../Recognition/ImageToolkit/BlankTiffPages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

// The texts of one column from top to bottom. Without the table the result is empty, so the
// caller's comparison fails instead of the program crashing; each cell of the column must hold an
// item, though, an empty one included.
QStringList AssociateTableColumn(TVQtDialog* pDialog, int nColumn)
{
    QStringList cells;
    const auto* pTable = pDialog->findChild<QTableWidget*>("tableWidget1");
    for (int nRow = 0; pTable != nullptr && nRow < pTable->rowCount(); ++nRow)
        cells << pTable->item(nRow, nColumn)->text();
    return cells;
}

// The image pages still on offer, in list order; empty when the list widget isn't found, as above.
QStringList AssociateListRows(TVQtDialog* pDialog)
{
    QStringList rows;
    const auto* pList = pDialog->findChild<QListWidget*>("listWidget1");
    for (int nRow = 0; pList != nullptr && nRow < pList->count(); ++nRow)
        rows << pList->item(nRow)->text();
    return rows;
}

// Row of the first selected cell, or -1 with no selection. Column and selection mode don't matter,
// as only the row is taken.
int AssociateSelectedTableRow(TVQtDialog* pDialog)
{
    const auto* pTable = pDialog->findChild<QTableWidget*>("tableWidget1");
    const QList<QTableWidgetItem*> selected = pTable->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->row();
}

// click() runs the connected slots before it returns, so a step can check the result on its next
// line. Qt ignores click() on a disabled button, so a test that expects no change passes whether
// the button is disabled or its handler does nothing.
void ClickAssociateButton(TVQtDialog* pDialog, const char* pszName)
{
    pDialog->findChild<QPushButton*>(pszName)->click();
}

// Ends the modal loop the way a user does, through the button box, so that the dialog's own Ok or
// Cancel handling runs. The button asked for must be in the box.
void EndAssociateDialog(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    pDialog->buttonBox()->button(button)->click();
}

// Image files in a folder of their own, the PDF converter within reach.
class AssociateDialog : public ::testing::Test {
protected:
    AssociateDialog()
    {
        apptest::MainWindow();
        // The PDF test needs the converter. The folder is set through a static call and would last
        // beyond the fixture, hence the destructor's call.
        CPdfConversionRun::SetConverterFolder(TV_PDF_CONVERTER_DIR);
    }
    ~AssociateDialog() override { CPdfConversionRun::SetConverterFolder(QString()); }

    QString Path(const char* pszName) const { return m_folder.filePath(pszName); }

    // The dialog over records of score pages, run until the step ends it.
    static int RunOver(CAssociateDlg& dialog, const std::function<void(TVQtDialog*)>& step)
    {
        return RunModalDialog(dialog, "CAssociateDlg", step);
    }

    // Made anew for each test and deleted with its contents when the fixture goes, including any
    // file the dialog writes next to the test's own.
    QTemporaryDir m_folder;
};

TEST_F(AssociateDialog, RowsNameTheScorePagesAndTheirImages)
{
    struct Case {
        int nPartCount;
        QStringList pages;
    };
    // With one part the rows name the page alone; from two parts on they name the part too.
    const Case cases[] = {
        {1, {"page 1", "page 2", "page 3"}},
        {2, {"part 1, page 1", "part 1, page 2", "part 2, page 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPartCount);
        CAssociateDlg dialog;
        dialog.m_nPartCount = c.nPartCount;
        // The arguments are path, image page, page count of the file, part and page. The image
        // page counts from 1, part and page from 0: this is page 2 of a 3-page file, given to the
        // first page of the first part.
        dialog.m_imageList.Add("/scans/scan.tif", 2, 3, 0, 0);
        dialog.m_imageList.Add("/scans/cover.tif", 1, 1, 0, 1);
        // The third record has no image. For one part it is part 0, page 2, shown as "page 3"; for
        // two parts it is part 1, page 0, shown as "part 2, page 1".
        dialog.m_imageList.Add("", 0, 0, c.nPartCount - 1, c.nPartCount == 1 ? 2 : 0);
        RunOver(dialog, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle(), "Associate Image Files");
            EXPECT_EQ(AssociateTableColumn(pDialog, 0), c.pages);
            // The page number appears only for a file of several pages, so cover.tif with its
            // single page stands alone, and a record without a path gives an empty cell.
            EXPECT_EQ(AssociateTableColumn(pDialog, 1), (QStringList{"scan.tif, p. 2", "cover.tif", ""}));
            EXPECT_EQ(AssociateSelectedTableRow(pDialog), 0);
            EndAssociateDialog(pDialog, QDialogButtonBox::Cancel);
        });
    }
}

TEST_F(AssociateDialog, LoadedFilesListEveryPageAPdfThroughItsTiff)
{
    test::WriteBlankPages(Path("scan.tif"), 3, 200);
    test::WriteBlankPages(Path("single.tif"), 1, 200);
    // The upper-case extension checks that a PDF is recognised whatever the case of its suffix.
    test::WriteTestPdf(Path("Doc.PDF"), 2);
    apptest::ScriptedFileDialogs files([&](const FileDialogRequest&) {
        return FileDialogAnswer{{Path("scan.tif"), Path("single.tif"), Path("Doc.PDF")}, {}};
    });
    CAssociateDlg dialog;
    dialog.m_nPartCount = 1;
    dialog.m_imageList.Add("", 0, 0, 0, 0);
    RunOver(dialog, [&](TVQtDialog* pDialog) {
        ClickAssociateButton(pDialog, "pushButton1");
        // Files keep the order of the dialog's answer, and each contributes its pages in turn: 3 +
        // 1 + 2 rows. The PDF's pages carry the name of the TIFF made from it.
        EXPECT_EQ(AssociateListRows(pDialog), (QStringList{"scan.tif, p. 1", "scan.tif, p. 2", "scan.tif, p. 3",
                                                           "single.tif", "Doc.tif, p. 1", "Doc.tif, p. 2"}));
        EXPECT_EQ(pDialog->findChild<QListWidget*>("listWidget1")->currentRow(), 0);
        EndAssociateDialog(pDialog, QDialogButtonBox::Cancel);
    });
    // Fatal on failure, because the next lines read element 0.
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].mode, FileDialogRequest::Mode::OpenMany);
    EXPECT_EQ(files.Requests()[0].strFilter, "Image Files (*.tif *.tiff *.pdf *.bmp);;All Files (*.*, *)");
    // The converted TIFF lies beside the PDF and remains after Cancel.
    EXPECT_TRUE(QFileInfo::exists(Path("Doc.tif")));
}

// Each click gives the current image page to the selected score page and
// moves both on, so that repeated clicks pair them in order.
TEST_F(AssociateDialog, AssociateGivesConsecutiveImagePagesToConsecutiveScorePages)
{
    test::WriteBlankPages(Path("scan.tif"), 3, 200);
    apptest::ScriptedFileDialogs files(
        [&](const FileDialogRequest&) { return FileDialogAnswer{{Path("scan.tif")}, {}}; });
    CAssociateDlg dialog;
    dialog.m_nPartCount = 1;
    for (int nPage = 0; nPage < 3; ++nPage)
        dialog.m_imageList.Add("", 0, 0, 0, nPage);
    RunOver(dialog, [&](TVQtDialog* pDialog) {
        ClickAssociateButton(pDialog, "pushButton1");
        ClickAssociateButton(pDialog, "pushButton2");
        EXPECT_EQ(AssociateTableColumn(pDialog, 1), (QStringList{"scan.tif, p. 1", "", ""}));
        // The page given away leaves the list and the rest move up, so the current row is 0 again
        // but now means page 2. In the table the selection moves down instead, from row 0 to row
        // 1.
        EXPECT_EQ(AssociateListRows(pDialog), (QStringList{"scan.tif, p. 2", "scan.tif, p. 3"}));
        EXPECT_EQ(pDialog->findChild<QListWidget*>("listWidget1")->currentRow(), 0);
        EXPECT_EQ(AssociateSelectedTableRow(pDialog), 1);
        ClickAssociateButton(pDialog, "pushButton2");
        EXPECT_EQ(AssociateTableColumn(pDialog, 1), (QStringList{"scan.tif, p. 1", "scan.tif, p. 2", ""}));
        EXPECT_EQ(AssociateSelectedTableRow(pDialog), 2);
        EndAssociateDialog(pDialog, QDialogButtonBox::Ok);
    });
    // Head and tail are score pages 1 and 3: the first got an image, the last was never reached by
    // the two clicks. The middle one was checked through the table.
    const std::vector<CImgListItem*> records = {dialog.m_imageList.GetHead(), dialog.m_imageList.GetTail()};
    // The record keeps the full path, while the table shows only the file name.
    EXPECT_EQ(records[0]->strPath.ToQString(), Path("scan.tif"));
    EXPECT_EQ(records[0]->nImagePage, 1);
    EXPECT_EQ(records[0]->nPageCount, 3);
    EXPECT_EQ(records[0]->nPageIndex, 0);
    EXPECT_EQ(records[1]->nPageCount, 0);
}

// Without a current image page or a selected score page nothing moves.
TEST_F(AssociateDialog, AssociateWithoutAnImagePageChangesNothing)
{
    // No file is loaded here, so the image list is empty while score page 1 is selected and
    // already has an image, which the click must not clear or replace.
    CAssociateDlg dialog;
    dialog.m_nPartCount = 1;
    dialog.m_imageList.Add("/scans/old.tif", 1, 1, 0, 0);
    RunOver(dialog, [&](TVQtDialog* pDialog) {
        ClickAssociateButton(pDialog, "pushButton2");
        EXPECT_EQ(AssociateTableColumn(pDialog, 1), QStringList{"old.tif"});
        EXPECT_EQ(AssociateSelectedTableRow(pDialog), 0);
        EndAssociateDialog(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(dialog.m_imageList.GetHead()->strPath.ToQString(), "/scans/old.tif");
}

TEST_F(AssociateDialog, ThePreviewChoiceIsKeptOnlyOnOk)
{
    CTonvia4App& app = apptest::PreparedApp();
    app.SetBool(CAssociateDlg::PROPERTY_ASSOCIATE_PREVIEW, true);
    // Cancel has to come first: it leaves the setting true, so the Ok round also starts with a
    // checked box. The other way round, Ok would store false and the next dialog would open
    // unchecked.
    for (const auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        CAssociateDlg dialog;
        dialog.m_imageList.Add("", 0, 0, 0, 0);
        RunOver(dialog, [&](TVQtDialog* pDialog) {
            auto* pPreview = pDialog->findChild<QCheckBox*>("checkBox1");
            EXPECT_TRUE(pPreview->isChecked());
            pPreview->setChecked(false);
            EndAssociateDialog(pDialog, button);
        });
        // Expected true after Cancel, where the unchecked box is dropped, and false after Ok,
        // where it is stored.
        EXPECT_EQ(app.GetBool(CAssociateDlg::PROPERTY_ASSOCIATE_PREVIEW), button == QDialogButtonBox::Cancel);
    }
    // The setting belongs to the application all tests share, so the Ok round's false must not
    // reach later ones.
    app.SetBool(CAssociateDlg::PROPERTY_ASSOCIATE_PREVIEW, true);
}

// A score of two parts whose pages have images; the association runs over
// it as the score view's command does.
class ImageAssociationRun : public AssociateDialog {
protected:
    ImageAssociationRun()
    {
        SetPageImageDecoder(&m_decoder);
        test::WriteBlankPages(Path("scan.tif"), 3, 200);
        m_score.AddPart(std::make_unique<CPart>(1));
        m_score.AddPart(std::make_unique<CPart>(2));
        // The arguments are part, page, path and image page, the first two counted from 0 and the
        // last from 1. The score stores the image page from 0, so the 1 given here reads back as
        // 0.
        m_score.SetPageImage(0, 0, CString(Path("scan.tif")), 1);
        m_score.SetPageImage(0, 1, CString(Path("scan.tif")), 2);
        m_score.SetPageImage(1, 0, CString(Path("scan.tif")), 3);
        // An image that has gone since.
        m_score.SetPageImage(1, 1, CString(Path("gone.tif")), 2);
    }
    // Runs before the members are destroyed, so the registered pointer is withdrawn while
    // m_decoder still exists.
    ~ImageAssociationRun() override { SetPageImageDecoder(nullptr); }

    // The dialog's step, run under the score's association.
    bool Run(const std::function<void(TVQtDialog*)>& step)
    {
        bool bRan = false;
        // Driver and fail-safe must exist before RunImageAssociation, which doesn't return until
        // the dialog has ended. False tells the driver that a dialog isn't the one awaited.
        ModalDriver driver([&](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CAssociateDlg")
                return false;
            bRan = true;
            step(pDialog);
            return true;
        });
        ModalFailSafe failSafe;
        const bool bWritten = RunImageAssociation(m_score);
        // Without this check a run that never showed the dialog would skip the step, and its
        // expectations with it, unnoticed.
        EXPECT_TRUE(bRan);
        EXPECT_FALSE(failSafe.Fired());
        return bWritten;
    }

    // Null for a page without an image.
    const tagPageImage* Image(int nPart, int nPage) const { return m_score.GetPart(nPart)->GetPageImage(nPage); }

    CToolkitPageDecoder m_decoder;
    CScore m_score;
};

TEST_F(ImageAssociationRun, DisassociateAndOkLeaveEveryPageWithoutAnImage)
{
    EXPECT_TRUE(Run([&](TVQtDialog* pDialog) {
        EXPECT_EQ(AssociateTableColumn(pDialog, 0),
                  (QStringList{"part 1, page 1", "part 1, page 2", "part 2, page 1", "part 2, page 2"}));
        // The missing gone.tif is listed like the others, with its page number.
        EXPECT_EQ(AssociateTableColumn(pDialog, 1),
                  (QStringList{"scan.tif, p. 1", "scan.tif, p. 2", "scan.tif, p. 3", "gone.tif, p. 2"}));
        // One click, with no row chosen first, takes the images off all four rows.
        ClickAssociateButton(pDialog, "pushButton3");
        EndAssociateDialog(pDialog, QDialogButtonBox::Ok);
    }));
    // Empty slots: no entry of an empty path and page -1 is left behind.
    for (const auto& [nPart, nPage] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << nPart << ", " << nPage);
        EXPECT_EQ(Image(nPart, nPage), nullptr);
    }
}

TEST_F(ImageAssociationRun, CancelLeavesTheImagesAsTheyWere)
{
    EXPECT_FALSE(Run([&](TVQtDialog* pDialog) {
        // The rows are cleared before Cancel, so the test shows that the dialog's changes reach
        // the score only through Ok.
        ClickAssociateButton(pDialog, "pushButton3");
        EndAssociateDialog(pDialog, QDialogButtonBox::Cancel);
    }));
    // The last number is the stored image page, counted from 0: pages 1, 2 and 3 of scan.tif read
    // back as 0, 1 and 2.
    for (const auto& [nPart, nPage, nImagePage] : {std::tuple{0, 0, 0}, std::tuple{0, 1, 1}, std::tuple{1, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << nPart << ", " << nPage);
        const tagPageImage* pImage = Image(nPart, nPage);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(QString::fromStdString(pImage->path), Path("scan.tif"));
        EXPECT_EQ(pImage->page, nImagePage);
    }
}

// A page without an image keeps its own part and page: associating it
// writes the image there and nowhere else.
TEST_F(ImageAssociationRun, AnImageGivenToAPageWithoutOneLandsOnThatPage)
{
    // An empty path takes the image off part 2, page 1.
    m_score.SetPageImage(1, 0, CString(), 0);
    apptest::ScriptedFileDialogs files(
        [&](const FileDialogRequest&) { return FileDialogAnswer{{Path("scan.tif")}, {}}; });
    EXPECT_TRUE(Run([&](TVQtDialog* pDialog) {
        auto* pTable = pDialog->findChild<QTableWidget*>("tableWidget1");
        // Rows run part by part, so row 2 is part 2, page 1, after the two pages of part 1. The
        // dialog opens with row 0 selected, and without this line the image would go to part 1,
        // page 1.
        pTable->selectRow(2);
        ClickAssociateButton(pDialog, "pushButton1");
        ClickAssociateButton(pDialog, "pushButton2");
        EndAssociateDialog(pDialog, QDialogButtonBox::Ok);
    }));
    ASSERT_NE(Image(1, 0), nullptr);
    EXPECT_EQ(Image(1, 0)->page, 0);
    // The pages of part 1 still have their own images, pages 1 and 2 of the file, stored as 0 and
    // 1.
    EXPECT_EQ(Image(0, 0)->page, 0);
    EXPECT_EQ(Image(0, 1)->page, 1);
}

} // namespace
} // namespace tv
