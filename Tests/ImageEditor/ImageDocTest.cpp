/*
 * Runs the image document through opening, editing and saving, mostly on real files that each test
 * writes into its own temporary folder. Save dialogs never appear: a hook records each request and
 * takes the next queued answer, while message boxes are captured as text for the checks. Modal
 * dialogs are worked by a driver that has to exist before the command that opens them, because
 * that command does not return until the dialog closes. Results are checked by comparing pixels,
 * page counts, undo state and the files read back. Tests that need no files or save answers build
 * their documents directly, without the fixture.
 */
#include "ImageEditor/ImageDoc.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "../Recognition/CapturedMessageBoxes.h"
#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "FakePdfConverter.h"
#include "ImageEditor/ImageInfoDlg.h"
#include "ImageEditor/RotateDlg.h"
#include "ImageEditor/ThresholdDlg.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// An image document over files of a temporary folder, with message boxes
// and save dialogs answered.
class ImageDocTest : public ::testing::Test {
protected:
    // The request is stored before the queue is looked at, so tests can count cancelled dialogs
    // too. An empty queue returns a default answer without files, which DoSave takes as a cancel.
    void SetUp() override
    {
        SetFileDialogHook([this](const FileDialogRequest& request) {
            m_requests.push_back(request);
            FileDialogAnswer answer;
            if (m_answers.empty())
                return answer;
            // The front pair is copied, not referenced, because the erase on the following line
            // would leave a reference pointing at a removed element.
            const auto [path, filter] = m_answers.front();
            m_answers.erase(m_answers.begin());
            answer.files = QStringList(Path(path));
            answer.strChosenFilter = BuildFileFilter(filter);
            return answer;
        });
    }
    // The hook captures this fixture, so it must be removed before the fixture is destroyed;
    // otherwise a later file dialog would call into a dead object.
    void TearDown() override { SetFileDialogHook({}); }

    QString Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)); }
    std::string PathOf(const std::string& name) const { return Path(name).toStdString(); }

    // Writes the pages as a file of the save type.
    std::string Write(const std::string& name, const std::vector<const DibImage*>& pages, int nType)
    {
        const std::string path = PathOf(name);
        // SaveImages returns 0 on success. EXPECT is used because the fatal ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_EQ(SaveImages(path.c_str(), pages.data(), static_cast<int>(pages.size()), nType), 0);
        return path;
    }

    QTemporaryDir m_dir;
    test::CapturedMessageBoxes m_messages;
    std::vector<FileDialogRequest> m_requests;
    std::vector<std::pair<std::string, int>> m_answers;   // file name, filter flag
};

// A page with ink in its top-left corner, so turns show.
test::ImagePtr CornerPage(int nKind, int nWidth = 40, int nHeight = 24)
{
    // The background is blank in both kinds: clear bits for bilevel, 255 for grey. The ink covers
    // x 0 to 9 and y 0 to 5, and later tests rely on exactly this block for their crop and pixel
    // positions.
    test::ImagePtr page = test::MakeImage(nKind, nWidth, nHeight, nKind == IMAGE_BILEVEL ? 0 : 255);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            if (nKind == IMAGE_BILEVEL)
                SetBilevelPixel(GetImageRow(page.get(), y), x, true);
            else
                GetImageRow(page.get(), y)[x] = 0;
        }
    }
    return page;
}

// Copies the whole buffer, stride times height, so any padding at the row ends takes part in the
// comparison. Two images are equal here only if they match byte for byte; TextOf is used where
// only the picture matters.
std::vector<BYTE> PixelsOf(const DibImage* pImage)
{
    const size_t nBytes = size_t(GetImageStride(pImage)) * size_t(GetImageHeight(pImage));
    return std::vector<BYTE>(pImage->pBits, pImage->pBits + nBytes);
}

// A suffix that is not an image type stays part of the name: "scan.v2" becomes "scan.v2.tif",
// while "scan2.png" has its suffix replaced. A suffix that already fits the filter is left as
// typed, so ".tiff" and ".TIF" survive a TIFF filter but give way to ".bmp".
TEST(ImageSavePath, LooksAtTheLastSuffixOnly)
{
    const struct {
        const char* pszPath;
        int nFilter;
        const char* pszSaved;
    } cases[] = {
        {"/d/scan.v2.tif", CImageDoc::FILTER_TIFF_PACKBITS, "/d/scan.v2.tif"},
        {"/d/scan.v2", CImageDoc::FILTER_TIFF_UNCOMPRESSED, "/d/scan.v2.tif"},
        {"/d/scan2.png", CImageDoc::FILTER_TIFF_PACKBITS, "/d/scan2.tif"},
        {"/d/page.tiff", CImageDoc::FILTER_TIFF_G4, "/d/page.tiff"},
        {"/d/page.TIF", CImageDoc::FILTER_TIFF_G4, "/d/page.TIF"},
        {"/d/page.tiff", CImageDoc::FILTER_BMP, "/d/page.bmp"},
        {"/d/page", CImageDoc::FILTER_BMP, "/d/page.bmp"},
        {"/d/page.bmp", 1, "/d/page.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszPath);
        EXPECT_EQ(MakeImageSavePath(c.pszPath, c.nFilter), c.pszSaved);
    }
}

TEST_F(ImageDocTest, OpensBilevelAndGreyPagesAndRefusesOthersWithTheirMessage)
{
    test::ImagePtr bilevel = CornerPage(IMAGE_BILEVEL);
    test::ImagePtr grey = CornerPage(IMAGE_GREY);
    const std::string mixed = Write("mixed.tif", {bilevel.get(), grey.get()}, CImageDoc::KIND_TIFF_PACKBITS);
    CImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(mixed.c_str()));
    EXPECT_EQ(doc.GetPageCount(), 2);
    EXPECT_EQ(doc.GetFileKind(), CImageDoc::KIND_TIFF_PACKBITS);
    EXPECT_TRUE(doc.IsCurrentPageBilevel());
    // One grey page is enough to make this false, although the current page, page 0, is bilevel.
    EXPECT_FALSE(doc.AllPagesBilevel());
    EXPECT_EQ(PixelsOf(doc.GetPage(1)), PixelsOf(grey.get()));
    EXPECT_TRUE(m_messages.texts.empty());

    test::ImagePtr colour = test::MakeImage(IMAGE_RGB, 8, 8, 128);
    const std::string rgb = Write("colour.bmp", {colour.get()}, SAVE_TYPE_BMP);
    const std::string bmp = Write("grey.bmp", {grey.get()}, SAVE_TYPE_BMP);
    std::vector<BYTE> bytes = test::ReadFileBytes(bmp);
    // Offset 30 is the compression field of a BMP file: 14 bytes of file header, then 16 bytes
    // into the info header. Setting its low byte to 1 declares run-length encoding, and the pixels
    // need not match because the file is refused.
    bytes[30] = 1;
    const std::string rle = PathOf("rle.bmp");
    test::WriteFileBytes(rle, bytes);
    const struct {
        std::string path;
        const char* pszMessage;
    } refused[] = {
        {rgb, "Cannot open image. Note, that only black & white or greyscale images can be opened."},
        {rle, "Cannot open image. Tonvia does not support compressed bitmap files."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        // The captured texts pile up over the whole test, so they are cleared to let each case
        // expect exactly one message.
        m_messages.texts.clear();
        CImageDoc refusing;
        EXPECT_FALSE(refusing.OnOpenDocument(c.path.c_str()));
        EXPECT_EQ(refusing.GetPageCount(), 0);
        ASSERT_EQ(m_messages.texts.size(), 1u);
        EXPECT_EQ(m_messages.texts[0], c.pszMessage);
    }
}

TEST_F(ImageDocTest, KeepsTheFirst128PagesSaysSoAndSavesOnlyUnderANewName)
{
    std::vector<test::ImagePtr> pages;
    std::vector<const DibImage*> list;
    // Each page is filled with its own index, which fits a BYTE up to 199. Page 127 can therefore
    // be told from its neighbours when the last kept page is checked below.
    for (int i = 0; i < 200; ++i) {
        pages.push_back(test::MakeImage(IMAGE_BILEVEL, 16, 4, static_cast<BYTE>(i)));
        list.push_back(pages.back().get());
    }
    const std::string path = Write("long.tif", list, CImageDoc::KIND_TIFF_G4);
    const std::vector<BYTE> before = test::ReadFileBytes(path);
    CImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    doc.SetPathName(path.c_str(), FALSE);
    EXPECT_EQ(doc.GetPageCount(), CImageDoc::MAX_PAGES);
    // 200 pages in the file less the 128 kept leaves 72, the number the message has to name as
    // well.
    EXPECT_EQ(doc.GetPagesLeftOut(), 72);
    EXPECT_EQ(test::TextOf(doc.GetPage(127)), test::TextOf(pages[127].get()));
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts[0].contains("72 pages")) << m_messages.texts[0].toStdString();

    // Save asks for a name; cancelling leaves the file whole.
    EXPECT_FALSE(doc.DoSave(path.c_str()));
    // DoSave was given a path, yet it asked for a name: writing back to the same file would lose
    // the 72 pages that were not loaded. No answer was queued, so the request counts as cancelled.
    EXPECT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(path), before);
    m_answers = {{"kept.tif", CImageDoc::FILTER_TIFF_G4}};
    EXPECT_TRUE(doc.DoSave(path.c_str()));
    int nCount = 0;
    // The count is read from the new file itself. It holds the 128 loaded pages, and the long
    // original is still unchanged byte for byte.
    EXPECT_EQ(GetImageFilePageCount(PathOf("kept.tif").c_str(), &nCount), 0);
    EXPECT_EQ(nCount, 128);
    EXPECT_EQ(test::ReadFileBytes(path), before);
}

TEST_F(ImageDocTest, OpensAPdfAsTheTiffItIsConvertedTo)
{
    struct Host : IImageEditorHost {
        void SetModeForView(int) override {}
        void OpenDocumentFile(const char* pszPath) override { opened.push_back(pszPath); }
        void StartRecognition() override {}
        std::vector<std::string> opened;
    } host;
    SetImageEditorHost(&host);
    // The script body copies the valid TIFF to its sixth argument, the place where the converter
    // is expected to write its result. The converter folder is a global setting that this object
    // resets when it is destroyed.
    FakeConverter converter("cp \"$TIFF\" \"$6\"");
    NoProgressDialogRun noDialog;
    // The upper-case suffix shows that a PDF is recognised whatever the case of its extension. The
    // four bytes of content suffice because the fake converter does not read them.
    const std::string pdf = PathOf("score.PDF");
    test::WriteFileBytes(pdf, {'%', 'P', 'D', 'F'});
    CImageDoc doc;
    // False does not mean that the conversion failed. The document stays empty and passes the
    // converted file to the host, which opens it as a document of its own.
    EXPECT_FALSE(doc.OnOpenDocument(pdf.c_str()));
    // The host is a local object, so it is unregistered before the first ASSERT, which could leave
    // the test early and keep a dangling pointer registered.
    SetImageEditorHost(nullptr);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], PathOf("score.tif"));
    EXPECT_EQ(doc.GetPageCount(), 0);
}

TEST_F(ImageDocTest, SavesEachKindThatFitsAndAsksAgainForOneThatDoesNot)
{
    test::ImagePtr bilevel = CornerPage(IMAGE_BILEVEL);
    test::ImagePtr grey = CornerPage(IMAGE_GREY);
    const std::string path = Write("two.tif", {bilevel.get(), grey.get()}, CImageDoc::KIND_TIFF_UNCOMPRESSED);
    CImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));

    // G4 refuses the grey page and BMP the second page; PackBits fits.
    m_answers = {{"g4.tif", CImageDoc::FILTER_TIFF_G4},
                 {"one.bmp", CImageDoc::FILTER_BMP},
                 {"packed.png", CImageDoc::FILTER_TIFF_PACKBITS}};
    ASSERT_TRUE(doc.DoSave(nullptr));
    // Three requests against two messages: each refusal shows one message and asks again within
    // the same DoSave call, until a type fits or the user cancels.
    ASSERT_EQ(m_requests.size(), 3u);
    EXPECT_EQ(m_requests[0].strSelectedFilter, "Tiff Packbits (*.tif *.tiff)");
    ASSERT_EQ(m_messages.texts.size(), 2u);
    EXPECT_EQ(m_messages.texts[0], "Cannot save grey image as a TIFF CCITT G4 file. Please select other file format.");
    EXPECT_EQ(m_messages.texts[1], "Cannot save multi-page image as a bitmap file. Please select other file format.");
    // The answer named "packed.png", but the path the document takes on carries the suffix that
    // MakeImageSavePath put in its place.
    EXPECT_EQ(doc.GetPathName().GetString(), PathOf("packed.tif"));
    EXPECT_FALSE(doc.IsModified());
    test::ShellPtr shell(LoadImageFile(PathOf("packed.tif").c_str(), nullptr));
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(GetShellCount(shell.get()), 2);
    EXPECT_EQ(PixelsOf(GetShellImage(shell.get(), 1)), PixelsOf(grey.get()));

    // Each kind a one-page bilevel document fits, read back.
    const struct {
        int nFilter;
        const char* pszName;
    } kinds[] = {{CImageDoc::FILTER_TIFF_UNCOMPRESSED, "u.tif"},
                 {CImageDoc::FILTER_TIFF_PACKBITS, "p.tif"},
                 {CImageDoc::FILTER_TIFF_G4, "g.tif"},
                 {CImageDoc::FILTER_BMP, "b.bmp"}};
    const std::string single = Write("single.tif", {bilevel.get()}, CImageDoc::KIND_TIFF_LZW);
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.pszName);
        CImageDoc one;
        ASSERT_TRUE(one.OnOpenDocument(single.c_str()));
        m_requests.clear();
        m_answers = {{c.pszName, c.nFilter}};
        ASSERT_TRUE(one.DoSave(nullptr));
        test::ShellPtr read(LoadImageFile(PathOf(c.pszName).c_str(), nullptr));
        ASSERT_NE(read, nullptr);
        // TextOf compares the picture rather than the raw buffer, since these files are written
        // and read back through different formats.
        EXPECT_EQ(test::TextOf(GetShellImage(read.get(), 0)), test::TextOf(bilevel.get()));
    }

    // A writer that fails says so and keeps the document modified.
    doc.SetModifiedFlag();
    m_messages.texts.clear();
    m_answers = {{"missing/folder/x.tif", CImageDoc::FILTER_TIFF_UNCOMPRESSED}};
    // The folder in the answer does not exist, so the writer fails after the dialog was accepted.
    // The document must then keep both its modified flag, set above because the last save had
    // cleared it, and its previous path.
    EXPECT_FALSE(doc.DoSave(nullptr));
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], "Warning: File save failed\n");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName().GetString(), PathOf("packed.tif"));

    // Plain Save of an LZW file proposes G4 for bilevel pages.
    CImageDoc lzw;
    ASSERT_TRUE(lzw.OnOpenDocument(single.c_str()));
    m_requests.clear();
    // A path is given, but LZW is not among the types offered for saving, so the dialog opens
    // instead of the file being overwritten. With no answer queued, it is cancelled.
    EXPECT_FALSE(lzw.DoSave(single.c_str()));
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].strSelectedFilter, "Tiff CCITT G4 (*.tif *.tiff)");
}

TEST_F(ImageDocTest, QuarterTurnsUndoEachOtherExactlyAndKeepSizeKeepsTheCentre)
{
    for (int nKind : {IMAGE_BILEVEL, IMAGE_GREY}) {
        SCOPED_TRACE(nKind);
        test::ImagePtr page = CornerPage(nKind);
        const std::string path = Write("turn.tif", {page.get()}, CImageDoc::KIND_TIFF_UNCOMPRESSED);
        CImageDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        // The 40 by 24 page becomes 24 by 40. Ink from x 0 to 9 and y 0 to 5 moves to rows 30 to
        // 39 and columns 0 to 5, so the last row has to start with ink.
        doc.OnRotate(ID_IMAGE_ROTATE_LEFT);
        // Counter-clockwise: the top-left ink goes to the bottom-left.
        ASSERT_EQ(GetImageWidth(doc.GetCurrentImage()), 24);
        ASSERT_EQ(GetImageHeight(doc.GetCurrentImage()), 40);
        EXPECT_EQ(test::TextOf(doc.GetCurrentImage()).back()[0], '#');
        EXPECT_TRUE(doc.IsModified());
        doc.OnRotate(ID_IMAGE_ROTATE_RIGHT);
        EXPECT_EQ(PixelsOf(doc.GetCurrentImage()), PixelsOf(page.get()));

        // A canvas grown to hold the whole page at 30 degrees would be about 47 by 41, so 40 by 24
        // shows that the size was kept. Turning back would not restore the lost corners; undo has
        // to.
        ASSERT_TRUE(doc.Rotate(30.0, false, true));
        EXPECT_EQ(GetImageWidth(doc.GetCurrentImage()), 40);
        EXPECT_EQ(GetImageHeight(doc.GetCurrentImage()), 24);
        doc.OnEditUndo();
        EXPECT_EQ(PixelsOf(doc.GetCurrentImage()), PixelsOf(page.get()));
    }
}

TEST(ImageDocDeskew, AngleLevelsAFallingLineAndIgnoresAxisLines)
{
    // The line falls 10 over a run of 200, and atan(10 / 200) is 2.862 degrees. Dragging it from
    // the other end must give the same angle, not one turned by 180 degrees.
    EXPECT_NEAR(CImageDoc::DeskewAngle({100, 100}, {300, 110}), 2.862, 0.001);
    EXPECT_NEAR(CImageDoc::DeskewAngle({300, 110}, {100, 100}), 2.862, 0.001);
    EXPECT_EQ(CImageDoc::DeskewAngle({100, 100}, {100, 300}), 0.0);
    EXPECT_EQ(CImageDoc::DeskewAngle({100, 100}, {300, 100}), 0.0);
    CImageDoc doc;
    EXPECT_FALSE(doc.Deskew({100, 100}, {300, 100}));
    EXPECT_FALSE(doc.HasUndo());
}

TEST_F(ImageDocTest, TheRotateDialogsAngleIsCutToWholeDegrees)
{
    test::ImagePtr page = CornerPage(IMAGE_BILEVEL);
    const std::string path = Write("dialog.tif", {page.get()}, CImageDoc::KIND_TIFF_UNCOMPRESSED);
    CImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ModalFailSafe failSafe;
    // The driver is set up before OnRotate, which blocks in the modal dialog until the driver has
    // clicked its button.
    ModalDriver driver([](TVQtDialog* pDialog) {
        qobject_cast<QLineEdit*>(tv::GetDlgItem(pDialog, CRotateDlg::IDC_ANGLE))->setText("0.9");
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    // 0.9 is cut to 0, so there is nothing to turn and neither an undo step nor a modified flag
    // may appear. Rounding would give 1 degree and change the page.
    doc.OnRotate(ID_IMAGE_ROTATE_ANY);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.HasUndo());
}

// Answers the threshold dialogs in turn: a level (or -1 to leave it), the
// apply-to-all choice and the button.
struct ThresholdAnswer {
    int nLevel;
    bool bAll;
    QDialogButtonBox::StandardButton button;
};

// Runs the action while a driver answers the threshold dialogs in list order. The final checks
// fail both when a dialog is left unanswered and when fewer dialogs open than there are answers.
void AnswerThresholdDialogs(const std::vector<ThresholdAnswer>& answers, const std::function<void()>& run)
{
    size_t nNext = 0;
    ModalFailSafe failSafe;
    ModalDriverOf<TVQtDialog> driver([&](TVQtDialog* pDialog) {
        // Returning false leaves the driver waiting, so other dialogs, and a threshold dialog that
        // is not visible yet, use up no answer.
        if (pDialog->objectName() != "CThresholdDlg" || nNext >= answers.size() || !pDialog->isVisible())
            return false;
        // The index moves on before the button is clicked. If the click leads to another dialog
        // and the driver runs again, it takes the next answer instead of repeating this one.
        const ThresholdAnswer& answer = answers[nNext++];
        if (answer.nLevel >= 0)
            qobject_cast<QSlider*>(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_SLIDER))->setValue(answer.nLevel);
        qobject_cast<QCheckBox*>(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_APPLY_TO_ALL))->setChecked(answer.bAll);
        pDialog->buttonBox()->button(answer.button)->click();
        return nNext == answers.size();
    });
    run();
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_EQ(nNext, answers.size());
}

TEST_F(ImageDocTest, ConvertingToBlackAndWhiteOverAllPagesUndoesTheCurrentOnly)
{
    test::ImagePtr grey = CornerPage(IMAGE_GREY);
    test::ImagePtr bilevel = CornerPage(IMAGE_BILEVEL);
    const std::string path =
        Write("grey.tif", {grey.get(), bilevel.get(), grey.get()}, CImageDoc::KIND_TIFF_UNCOMPRESSED);
    CImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    const std::vector<BYTE> bilevelBefore = PixelsOf(doc.GetPage(1));

    // A preview shows the converted page; the next pass restores it first.
    AnswerThresholdDialogs({{100, true, QDialogButtonBox::Apply}, {-1, true, QDialogButtonBox::Ok}},
                           [&] { doc.OnConvertToBW(); });
    // The grey pages hold only 0 and 255, so a level of 100 turns them into exactly the bilevel
    // corner page. Page 1 was bilevel already and must come through untouched.
    for (int i : {0, 2})
        EXPECT_EQ(test::TextOf(doc.GetPage(i)), test::TextOf(bilevel.get())) << i;
    EXPECT_EQ(PixelsOf(doc.GetPage(1)), bilevelBefore);
    EXPECT_TRUE(doc.IsModified());
    doc.OnEditUndo();
    // Apply-to-all changed pages 0 and 2, but undo brings back only the current page 0; page 2
    // stays at 1 bit.
    EXPECT_EQ(PixelsOf(doc.GetPage(0)), PixelsOf(grey.get()));
    EXPECT_EQ(GetImageBitCount(doc.GetPage(2)), 1);
}

TEST_F(ImageDocTest, PreviewThenCancelLeavesThePageAsItWas)
{
    test::ImagePtr grey = CornerPage(IMAGE_GREY);
    const std::string path = Write("cancel.tif", {grey.get()}, CImageDoc::KIND_TIFF_UNCOMPRESSED);
    CImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    const DibImage* pBefore = doc.GetCurrentImage();
    AnswerThresholdDialogs({{200, false, QDialogButtonBox::Apply}, {-1, false, QDialogButtonBox::Cancel}},
                           [&] { doc.OnConvertToBW(); });
    // The pointer is compared as well as the pixels: cancelling must put the original image object
    // back, not an equal copy.
    EXPECT_EQ(doc.GetCurrentImage(), pBefore);
    EXPECT_EQ(PixelsOf(doc.GetCurrentImage()), PixelsOf(grey.get()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.HasUndo());
}

TEST_F(ImageDocTest, PagesAreDeletedAndWalkedWithTheUndoDropped)
{
    std::vector<test::ImagePtr> pages;
    // Widths of 8, 16 and 24 identify the pages, so the checks after the deletions can tell which
    // ones are left.
    for (int i = 0; i < 3; ++i)
        pages.push_back(test::MakeImage(IMAGE_BILEVEL, 8 + 8 * i, 4));
    const std::string path =
        Write("three.tif", {pages[0].get(), pages[1].get(), pages[2].get()}, CImageDoc::KIND_TIFF_G4);
    CImageDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    doc.OnPrevPage();
    EXPECT_EQ(doc.GetCurrentPage(), 0);
    doc.OnInvert();
    EXPECT_TRUE(doc.HasUndo());
    doc.OnEditUndo();
    EXPECT_TRUE(doc.HasRedo());
    doc.OnEditRedo();
    // The page starts blank, so inverting sets every bit. A fraction of 1.0 after undo and redo
    // shows that redo applied the inversion again.
    EXPECT_EQ(GetSetBitFraction(doc.GetCurrentImage()), 1.0);
    // Three steps from page 0 stop at page 2, the last one. Leaving the page drops both undo and
    // redo, since they belong to the page that was edited.
    doc.OnNextPage();
    doc.OnNextPage();
    doc.OnNextPage();
    EXPECT_EQ(doc.GetCurrentPage(), 2);
    EXPECT_FALSE(doc.HasUndo());
    EXPECT_FALSE(doc.HasRedo());

    // Deleting the current last page makes page 0 current.
    doc.OnInvert();
    doc.OnDeletePage();
    EXPECT_EQ(doc.GetPageCount(), 2);
    EXPECT_EQ(doc.GetCurrentPage(), 0);
    EXPECT_FALSE(doc.HasUndo());
    EXPECT_EQ(GetImageWidth(doc.GetPage(1)), 16);
    // The first call removes the 8-wide page 0 and leaves the 16-wide page. The second call is
    // refused because a document that has pages must keep at least one.
    doc.OnDeletePage();
    doc.OnDeletePage();
    EXPECT_EQ(doc.GetPageCount(), 1) << "the last page stays";
    EXPECT_EQ(GetImageWidth(doc.GetCurrentImage()), 16);
}

TEST(ImageDocTools, TemporaryToolsEndAndLineWidthsFollowTheirCommands)
{
    CImageDoc doc;
    const struct {
        int nTool;
        int nAfter;
    } tools[] = {{CImageDoc::TOOL_DESKEW, CImageDoc::TOOL_SELECTION},
                 {CImageDoc::TOOL_ZOOM, CImageDoc::TOOL_BRUSH},
                 {CImageDoc::TOOL_LINE, CImageDoc::TOOL_LINE}};
    for (const auto& c : tools) {
        doc.SetTool(c.nTool);
        // Choosing a line width ends a temporary tool: deskew falls back to the selection and zoom
        // to the brush, while the line tool stays.
        doc.OnLineWidth(ID_IMAGE_LINE_WIDTH_FIRST + 10);
        EXPECT_EQ(doc.GetTool(), c.nAfter);
    }
    EXPECT_EQ(doc.GetPenWidth(), 50);
    doc.OnLineWidth(ID_IMAGE_LINE_WIDTH_FIRST + 5);
    EXPECT_EQ(doc.GetPenWidth(), 7);
    // Entry 11 lies past the last width, which is entry 10 with 50, so the command is ignored and
    // the pen keeps the 7 set by entry 5.
    doc.OnLineWidth(ID_IMAGE_LINE_WIDTH_FIRST + 11);
    EXPECT_EQ(doc.GetPenWidth(), 7);
}

TEST(ImageDocTools, ToolPenAndModeCarryToTheNextDocument)
{
    IPropertiesOwner settings;
    settings.CreateInternalSet(false);
    settings.DeclareInt(SETTING_IMAGE_TOOL, false, CImageDoc::TOOL_SELECTION);
    settings.DeclareInt(SETTING_IMAGE_PEN_WIDTH, false, 1);
    settings.DeclareDword(SETTING_IMAGE_PEN_COLOR, false, 0);
    settings.DeclareDword(SETTING_IMAGE_RASTER_OP, false, CImageDoc::ROP_OPAQUE);
    // The settings are global, and they are the only link between the two documents: the choices
    // made in the first reach the second through them.
    SetSettings(&settings);
    {
        CImageDoc first;
        EXPECT_EQ(first.GetTool(), CImageDoc::TOOL_SELECTION);
        EXPECT_EQ(first.GetRasterOp(), CImageDoc::ROP_OPAQUE);
        first.SetTool(CImageDoc::TOOL_LINE);
        first.SetPenWidth(15);
        first.SetPenColor(0xFFFFFF);
        first.SetRasterOp(CImageDoc::ROP_TRANSPARENT);
    }
    CImageDoc next;
    // The second document has read its values on construction, so the settings can be detached
    // before the checks, and before the local object they point to goes away.
    SetSettings(nullptr);
    EXPECT_EQ(next.GetTool(), CImageDoc::TOOL_LINE);
    EXPECT_EQ(next.GetPenWidth(), 15);
    EXPECT_EQ(next.GetPenColor(), 0xFFFFFFu);
    EXPECT_EQ(next.GetRasterOp(), CImageDoc::ROP_TRANSPARENT);
}

TEST(ImageDocPages, AddPageStopsAt128)
{
    CImageDoc doc;
    EXPECT_FALSE(doc.AddPage(nullptr));
    for (int i = 0; i < CImageDoc::MAX_PAGES; ++i)
        ASSERT_TRUE(doc.AddPage(NewBilevelImage(2, 8)));
    // AddPage takes ownership only when it succeeds. This page is expected to be refused, so the
    // smart pointer keeps it and only a plain pointer is passed.
    test::ImagePtr extra(NewBilevelImage(2, 8));
    EXPECT_FALSE(doc.AddPage(extra.get()));
    EXPECT_EQ(doc.GetPageCount(), CImageDoc::MAX_PAGES);
}

TEST(ImageDocPages, ImageInfoShowsAGreyPageThresholdedWithTheGreyDepth)
{
    CImageDoc doc;
    test::ImagePtr grey = CornerPage(IMAGE_GREY);
    ASSERT_TRUE(doc.AddPage(grey.release()));
    int nShownBits = 0;
    int nDepth = 0;
    bool bDarkCorner = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        // A dialog whose owner is not the image info dialog is left alone by returning false. The
        // values are copied out while the dialog is open and checked after it has closed.
        auto* pInfo = dynamic_cast<CImageInfoDlg*>(pDialog->GetOwner());
        if (pInfo == nullptr)
            return false;
        nShownBits = GetImageBitCount(pInfo->m_pImage);
        bDarkCorner = GetBilevelPixel(GetImageRow(pInfo->m_pImage, 0), 0);
        nDepth = pInfo->m_nBitDepth;
        pInfo->EndDialog(IDOK);
        return true;
    });
    ModalFailSafe failSafe;
    doc.OnImageInfo();
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_EQ(nShownBits, 1);
    EXPECT_TRUE(bDarkCorner);
    EXPECT_EQ(nDepth, 8);
    EXPECT_EQ(GetImageBitCount(doc.GetPage(0)), 8) << "the page itself stays grey";
}

TEST(ImageDocSelection, LiftAndCropTakeThePartOfTheRectangleOnThePage)
{
    CImageDoc empty;
    EXPECT_FALSE(empty.LiftSelection(CRect(0, 0, 4, 4)));
    EXPECT_FALSE(empty.Crop(CRect(0, 0, 4, 4), true));

    CImageDoc doc;
    ASSERT_TRUE(doc.AddPage(CornerPage(IMAGE_BILEVEL).release()));
    const std::vector<BYTE> before = PixelsOf(doc.GetCurrentImage());
    // Beyond every edge: the whole page floats, its last column and row too.
    ASSERT_TRUE(doc.LiftSelection(CRect(-5, -5, 45, 30)));
    const DibImage* pFloating = doc.GetFloatingImage();
    ASSERT_NE(pFloating, nullptr);
    EXPECT_EQ(GetImageWidth(pFloating), 40);
    EXPECT_EQ(GetImageHeight(pFloating), 24);
    EXPECT_EQ(PixelsOf(pFloating), before);
    EXPECT_TRUE(doc.HasUndo());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(PixelsOf(doc.GetCurrentImage()), before) << "lifting alone leaves the page";
    // This rectangle misses the page completely. The call fails, and the image floating from the
    // previous lift is dropped as well.
    EXPECT_FALSE(doc.LiftSelection(CRect(50, 50, 60, 60)));
    EXPECT_EQ(doc.GetFloatingImage(), nullptr);

    // Crop: the rectangle becomes the page, undoably.
    EXPECT_FALSE(doc.Crop(CRect(5, 5, 5, 20), true)) << "no width";
    // The rectangle fits the ink block exactly, so the pixel at x 9, y 5 is its last corner and
    // would be blank if the crop were shifted right or down.
    ASSERT_TRUE(doc.Crop(CRect(0, 0, 10, 6), true));
    EXPECT_EQ(GetImageWidth(doc.GetCurrentImage()), 10);
    EXPECT_EQ(GetImageHeight(doc.GetCurrentImage()), 6);
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(doc.GetCurrentImage(), 5), 9));
    doc.OnEditUndo();
    EXPECT_EQ(PixelsOf(doc.GetCurrentImage()), before);

    // With a floating image, that image becomes the page.
    ASSERT_TRUE(doc.LiftSelection(CRect(30, 10, 35, 15)));
    // The rectangle passed here is ignored in favour of the 5-wide floating piece. That piece
    // comes from a blank area, so a blank top-left pixel rules out a crop of the inked corner.
    ASSERT_TRUE(doc.Crop(CRect(0, 0, 20, 20), false));
    EXPECT_EQ(GetImageWidth(doc.GetCurrentImage()), 5);
    EXPECT_FALSE(GetBilevelPixel(GetImageRow(doc.GetCurrentImage(), 0), 0));
    EXPECT_EQ(doc.GetFloatingImage(), nullptr);
}

TEST(ImageDocSelection, ClipboardPicturesComeBackInThePagesDepth)
{
    CImageDoc empty;
    CDC dc;
    EXPECT_FALSE(empty.CopyToClipboard(CRect(0, 0, 4, 4)));

    CImageDoc doc;
    ASSERT_TRUE(doc.AddPage(CornerPage(IMAGE_GREY).release()));
    EXPECT_FALSE(doc.CopyToClipboard(CRect(3, 3, 3, 9))) << "no width";
    ASSERT_TRUE(doc.CopyToClipboard(CRect(0, 0, 20, 12)));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(doc.PasteFromClipboard(nullptr));

    // Another tool is chosen first, so that the switch to the selection tool made by pasting can
    // be seen.
    doc.SetTool(CImageDoc::TOOL_LINE);
    ASSERT_TRUE(doc.PasteFromClipboard(&dc));
    EXPECT_EQ(doc.GetTool(), CImageDoc::TOOL_SELECTION);
    const DibImage* pFloating = doc.GetFloatingImage();
    ASSERT_NE(pFloating, nullptr);
    EXPECT_EQ(GetImageBitCount(pFloating), 8);
    EXPECT_EQ(GetImageWidth(pFloating), 20);
    EXPECT_EQ(GetImageHeight(pFloating), 12);
    // Column 9 of row 5 is the last ink pixel, and column 19 of row 11 is the last pixel of the 20
    // by 12 copy. Together they catch a picture that comes back shifted or flipped.
    EXPECT_EQ(GetImageRow(pFloating, 5)[9], 0) << "the corner's ink";
    EXPECT_EQ(GetImageRow(pFloating, 11)[19], 255);

    // A floating image is what is copied, whatever the rectangle.
    ASSERT_TRUE(doc.CopyToClipboard(CRect(30, 20, 31, 21)));
    ASSERT_TRUE(doc.PasteFromClipboard(&dc));
    EXPECT_EQ(GetImageWidth(doc.GetFloatingImage()), 20);

    // With nothing on the clipboard the paste fails, but the earlier floating image is still
    // discarded, so a failed paste does not leave the selection as it was.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(doc.PasteFromClipboard(&dc));
    EXPECT_EQ(doc.GetFloatingImage(), nullptr) << "the old floating image is gone";
}

} // namespace
} // namespace tv
