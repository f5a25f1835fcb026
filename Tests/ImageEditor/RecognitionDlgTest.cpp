/*
 * Drives the recognition start dialog and two small question dialogs through their own modal loops
 * and checks rows, buttons, messages, stored settings and the job list handed over. A test builds
 * a script of steps, and RunRecognitionScript plays each step when the dialog it names is the
 * active one. Fixture objects replace the global settings owner and the file dialog hook for their
 * lifetime, so they are created before the dialog runs. Image files are generated in temporary
 * folders, with a different number of ink rows per page so that page order can be read back. The
 * last recognition test also runs the real job on a worker thread and compares the written scores.
 */
#include "ImageEditor/RecognitionDlg.h"

#include "ImageEditor/ImageAssociateNotFoundDlg.h"
#include "ImageEditor/PartNameDlg.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Controls/ProgressDlg.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogJob.h"
#include "Recognition/RecogList.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "../Recognition/CapturedMessageBoxes.h"
#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "../IO/ZuzTestBytes.h"
#include "../Score/GridTestSupport.h"
#include "../TestData.h"
#include "../TestWinApp.h"
#include "FakePdfConverter.h"
#include "ImageEditorShots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tv {
namespace {

// The internal settings of the dialog and its questions as the application
// declares them: the options are not loaded from the store, so every start
// begins at their defaults; the staff option starts from the visible default.
void DeclareDialogSettings(CPropertySet& set, bool bNonstandardStaves, const CString& strSampleFolder)
{
    constexpr bool NOT_LOADED = false;
    for (const auto& [nId, nValue] : {std::pair{SETTING_FRETBOARD_STRINGS, 6}, std::pair{SETTING_JOIN_OFFSET_VOICES, 1},
                                      std::pair{SETTING_OCR_DICTIONARY, 0}, std::pair{PROPERTY_OCR_ENGINE, 0},
                                      std::pair{SETTING_PART_LINKING, 0}})
        DeclareProperty<CPropertyItem_int>(set, nId, nValue, NOT_LOADED);
    // The last entry takes the caller's value, so the internal staff option and its visible
    // default start out equal. Tests that need them to differ change one of them afterwards.
    const std::pair<UINT, bool> bools[] = {
        {SETTING_RECOGNIZE_TEXT, true},        {SETTING_LYRICS_OUTSIDE_SYSTEMS, false},
        {SETTING_SUPPRESS_LYRICS, false},      {SETTING_SUPPRESS_FINGERINGS, false},
        {SETTING_SUPPRESS_CHORD_SYMBOLS, false}, {SETTING_RECOGNIZE_TUPLETS, true},
        {SETTING_LIMIT_TO_TRIPLETS, true},     {PROPERTY_FEW_LINES_AS_PERCUSSION, false},
        {SETTING_RECOGNIZE_PEDALS, false},     {SETTING_HYMNAL_FONTS, false},
        {SETTING_RECOGNIZE_BOWINGS, false},    {SETTING_RECOGNIZE_OSSIAS, false},
        {SETTING_NONSTANDARD_STAVES, bNonstandardStaves},
    };
    for (const auto& [nId, bValue] : bools)
        DeclareProperty<CPropertyItem_bool>(set, nId, bValue, NOT_LOADED);
    // These last three leave out the NOT_LOADED argument and so take the declaration's own default
    // for it, unlike the options above.
    DeclareProperty<CPropertyItem_bool>(set, SETTING_OPEN_CONVERTED_PDF, false);
    DeclareProperty<CPropertyItem_bool>(set, SETTING_ASK_OPEN_CONVERTED_PDF, true);
    DeclareProperty<CPropertyItem_string>(set, SETTING_RECOGNITION_FOLDER, strSampleFolder);
}

// The application's recognition settings as the program declares them,
// for one test.
class RecognitionSettings {
public:
    // The owner in force is remembered in the initializer list, before the body installs this
    // object's own. Fixtures must therefore end in the reverse order of their creation, as locals
    // of one scope do.
    explicit RecognitionSettings(bool bNonstandardDefault = false) : m_pPrevious(GetSettings())
    {
        // Each set has to be created before a property is declared in it, because the set pointer
        // is dereferenced right after. SetSettings comes last, so the rest of the program sees the
        // owner only once it is filled.
        m_owner.CreateVisibleSet(false);
        DeclareProperty<CPropertyItem_bool>(*m_owner.GetVisibleSet(), SETTING_NONSTANDARD_STAVES_DEFAULT, bNonstandardDefault);
        m_owner.CreateInternalSet(false);
        DeclareDialogSettings(*m_owner.GetInternalSet(), bNonstandardDefault, "/samples");
        SetSettings(&m_owner);
    }
    // The destructor body runs before m_owner is destroyed, so the global pointer has left this
    // owner by the time its sets go away.
    ~RecognitionSettings() { SetSettings(m_pPrevious); }

    // Tests reach in here to change a setting before the dialog opens and to read what it stored
    // after it closed.
    IPropertiesOwner m_owner;

private:
    IPropertiesOwner* m_pPrevious;
};

// Answers the file dialogs in turn; a request beyond the answers is
// cancelled.
class ScriptedRecognitionFiles {
public:
    // The hook holds this pointer, so the object must stay where it was built while file dialogs
    // may be requested. The request is recorded before the answers are looked at, so a cancelled
    // one is counted too.
    ScriptedRecognitionFiles()
    {
        SetFileDialogHook([this](const FileDialogRequest& request) {
            requests.push_back(request);
            if (answers.empty())
                return FileDialogAnswer{};
            FileDialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    // Installs an empty hook instead of the one that was there before, so two of these objects
    // must not overlap.
    ~ScriptedRecognitionFiles() { SetFileDialogHook({}); }

    // Filled by the test before the script runs and used up from the front: the first request gets
    // the first answer pushed.
    std::deque<FileDialogAnswer> answers;
    std::vector<FileDialogRequest> requests;
};

// A 1-bit TIFF of bilevel pages; page i has (i + seed) ink rows at its top.
void WriteRecognitionTiff(const QString& path, int nPages, int nSeed)
{
    // The images are owned here, and the second vector only borrows their addresses for
    // SaveImages, so it must not outlive the first.
    std::vector<test::ImagePtr> pages;
    std::vector<const DibImage*> pointers;
    for (int i = 0; i < nPages; ++i) {
        pages.push_back(test::MakeImage(IMAGE_BILEVEL, 64, 48, 0));
        // Page i gets i + nSeed + 1 rows of ink. With seed 0 three pages hold 1, 2 and 3 rows;
        // with seed 5 a single page holds 6. The last page fills nPages + nSeed rows, which must
        // not exceed the height of 48. Eight bytes of 0xFF cover the full width, since 64 pixels
        // of one bit take 8 bytes.
        for (int y = 0; y < i + nSeed + 1; ++y)
            for (int x = 0; x < 8; ++x)
                GetImageRow(pages.back().get(), y)[x] = 0xFF;
        pointers.push_back(pages.back().get());
    }
    // A fatal assertion leaves only this helper, not the test that called it. The test goes on
    // with a failure recorded and the file possibly absent.
    ASSERT_EQ(SaveImages(path.toUtf8().constData(), pointers.data(), nPages, 4), 0);
}

// The pages of a TIFF as text pictures.
std::vector<std::vector<std::string>> RecognitionTiffPages(const QString& path)
{
    std::vector<std::vector<std::string>> pages;
    // A file that does not load gives an empty list and no failure of its own, so the caller
    // notices it only by comparing with pages it knows.
    ImageShell* pShell = LoadImageFile(path.toUtf8().constData(), nullptr);
    if (pShell == nullptr)
        return pages;
    for (int i = 0; i < GetShellCount(pShell); ++i)
        pages.push_back(test::TextOf(GetShellImage(pShell, i)));
    // The shell can go now because the pages were already turned into strings of their own.
    FreeShell(pShell);
    return pages;
}

// Gives null when the control is absent or is not a list widget. PageRows copes with that and
// returns no rows; SelectRows does not check and needs the list to be there.
QListWidget* PageList(QWidget* pDialog)
{
    return qobject_cast<QListWidget*>(GetDlgItem(pDialog, CRecognitionDlg::IDC_PAGE_LIST));
}

QStringList PageRows(QWidget* pDialog)
{
    QStringList rows;
    QListWidget* pList = PageList(pDialog);
    for (int i = 0; pList != nullptr && i < pList->count(); ++i)
        rows << pList->item(i)->text();
    return rows;
}

// The old selection is cleared first, so afterwards exactly the given rows are selected. Rows
// count from 0 and must exist, because the item is used without a check.
void SelectRows(QWidget* pDialog, std::initializer_list<int> rows)
{
    QListWidget* pList = PageList(pDialog);
    pList->clearSelection();
    for (int nRow : rows)
        pList->item(nRow)->setSelected(true);
}

QAbstractButton* RecognitionButton(QWidget* pDialog, int nID)
{
    return qobject_cast<QAbstractButton*>(GetDlgItem(pDialog, nID));
}

// A missing control counts as disabled, so a false result alone does not prove that the button
// exists.
bool ButtonEnabled(QWidget* pDialog, int nID)
{
    QAbstractButton* pButton = RecognitionButton(pDialog, nID);
    return pButton != nullptr && pButton->isEnabled();
}

// Clicks from the event loop, so that a dialog the click opens runs while
// the driver goes on.
void ClickLater(QAbstractButton* pButton)
{
    // A direct click would not return until the dialog it opens is closed, and the step would hang
    // in it. The zero timer fires once control is back in the event loop. The button is also the
    // timer's context, so nothing is clicked if it is destroyed first.
    QTimer::singleShot(0, pButton, &QAbstractButton::click);
}

// "name page sublist" per item of the list, the sub-list shown as
// "[n]" with its item count, or "-" without one.
QStringList DumpRecogList(const CRecogList& list)
{
    QStringList lines;
    // GetNext hands back the current item and moves pos on, and pos becomes null after the tail.
    // The base class version is named explicitly, and its untyped pointer is cast to the item
    // type.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const CRecogItem* pItem = static_cast<const CRecogItem*>(list.CPtrList::GetNext(pos));
        QString sub = pItem->m_pSubList ? QString("[%1]").arg(pItem->m_pSubList->GetCount()) : QString("-");
        // Only the text after the last slash is kept, so the temporary folder does not show up in
        // expectations. An item for page 1 of Sonata.tif without a sub-list reads "Sonata.tif 1
        // -", and a part item with an empty one reads "Sonata 0 [0]".
        lines << QString("%1 %2 %3").arg(QString(pItem->m_strFileName.GetString()).section('/', -1)).arg(pItem->m_nPage).arg(sub);
    }
    return lines;
}

// One step of a script: the object name of the dialog it acts on, and the
// action.
using RecognitionStep = std::pair<QString, std::function<void(TVQtDialog*)>>;

// Runs the dialog through the steps, each on the active dialog whose
// object name it names, in order; the result of DoModal.
int RunRecognitionScript(CDialog& dialog, std::vector<RecognitionStep> steps)
{
    size_t nNext = 0;
    // Guards against a script that waits for a dialog which never comes: without it DoModal would
    // not return and the whole test program would hang.
    ModalFailSafe failSafe(10000);
    ModalDriver driver([&](TVQtDialog* pActive) {
        // When another dialog is active the step simply waits for a later call. The index moves on
        // before the step's body runs, so a driver call made from inside that step would look at
        // the next step and not repeat this one.
        if (nNext < steps.size() && pActive->objectName() == steps[nNext].first)
            steps[nNext++].second(pActive);
        return nNext == steps.size();
    });
    const int nResult = static_cast<int>(dialog.DoModal());
    // Catches a dialog that closed too early: the expectations inside the skipped steps would
    // otherwise go unchecked without a sign.
    EXPECT_EQ(nNext, steps.size()) << "steps left undone";
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// A folder with a three-page "Sonata.tif" and a one-page "Etude.tif".
class RecognitionFiles {
public:
    // Sonata's pages carry 1, 2 and 3 ink rows and Etude's page carries 6, so all four pages
    // differ and a wrong order in a saved file shows up.
    RecognitionFiles()
    {
        WriteRecognitionTiff(Path("Sonata.tif"), 3, 0);
        WriteRecognitionTiff(Path("Etude.tif"), 1, 5);
    }
    QString Path(const char* pszName) const { return m_dir.filePath(pszName); }
    // The names are taken by value and given the folder in place. They may hold a subfolder, such
    // as "my.scores/Book", and the file need not exist yet.
    FileDialogAnswer Answer(QStringList names, const QString& filter = QString()) const
    {
        for (QString& name : names)
            name = Path(name.toUtf8().constData());
        return FileDialogAnswer{names, filter};
    }

    // Deletes the folder and what the test wrote into it when the fixture ends.
    QTemporaryDir m_dir;
};

// A step for the main form matches this object name; steps for the questions use the names of
// their own dialogs.
constexpr const char* RECOGNITION_FORM = "CRecognitionDlg";

// Goes through the add button, not AddFile, so the file dialog's caption, filter and start folder
// are checked along with the rows. The two queued answers serve the two clicks in order.
TEST(RecognitionDlg, AddedFilesListTheirPagesInSortedOrder)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    ScriptedRecognitionFiles fileDialogs;
    fileDialogs.answers.push_back(files.Answer({"Sonata.tif"}));
    fileDialogs.answers.push_back(files.Answer({"Etude.tif"}));
    CRecognitionDlg dialog;
    const int nResult = RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [](TVQtDialog* p) {
             EXPECT_EQ(p->windowTitle(), "Begin Recognition");
             EXPECT_FALSE(ButtonEnabled(p, IDOK));
             EXPECT_FALSE(ButtonEnabled(p, CRecognitionDlg::IDC_SAVE_AS));
             // The hook answers at once without opening a window, so a direct click is fine here
             // and the rows can be checked as soon as it returns.
             RecognitionButton(p, CRecognitionDlg::IDC_ADD_FILES)->click();
             RecognitionButton(p, CRecognitionDlg::IDC_ADD_FILES)->click();
             // The one-page file sorts before the three pages added first.
             EXPECT_EQ(PageRows(p), QStringList({"Etude.tif", "Sonata.tif p   1", "Sonata.tif p   2", "Sonata.tif p   3"}));
             EXPECT_TRUE(ButtonEnabled(p, IDOK));
             EXPECT_TRUE(ButtonEnabled(p, CRecognitionDlg::IDC_SAVE_AS));
             EXPECT_FALSE(ButtonEnabled(p, CRecognitionDlg::IDC_REMOVE_FILES));
             p->buttonBox()->button(QDialogButtonBox::Cancel)->click();
         }},
    });
    EXPECT_EQ(nResult, IDCANCEL);
    // Fatal, because the lines below index both requests.
    ASSERT_EQ(fileDialogs.requests.size(), 2u);
    EXPECT_EQ(fileDialogs.requests[0].strCaption, "Select one or more files to open");
    // The start folder comes from the setting that RecognitionSettings declared. After the first
    // answer the setting holds the folder of the chosen file, which the second request shows.
    EXPECT_EQ(fileDialogs.requests[0].strStartPath, "/samples");
    EXPECT_EQ(fileDialogs.requests[0].strFilter, "Image Files (*.tif *.tiff *.pdf *.bmp);;All Files (*.*, *)");
    EXPECT_EQ(fileDialogs.requests[0].strSelectedFilter, "Image Files (*.tif *.tiff *.pdf *.bmp)");
    // The folder of the files is the next start.
    EXPECT_EQ(fileDialogs.requests[1].strStartPath, files.m_dir.path());
    EXPECT_EQ(settings.m_owner.GetString(SETTING_RECOGNITION_FOLDER), CString(files.m_dir.path()));
}

// Feeds nine kinds of bad input to one open dialog. Each must return 0, leave the list empty and
// raise one message box, so message i belongs to case i.
TEST(RecognitionDlg, AFileThatDoesNotReadIsReportedWithWhatIsWrongAndAddsNothing)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    // Returns the path it wrote to, so that the table below can create a file and name it in one
    // expression.
    const auto write = [&files](const char* pszName, const std::vector<BYTE>& bytes) {
        test::WriteFileBytes(files.Path(pszName).toStdString(), bytes);
        return files.Path(pszName);
    };
    // A grey BMP, then the same with its header saying run-length compression.
    test::ImagePtr grey = test::MakeImage(IMAGE_GREY, 8, 8, 128);
    const DibImage* greyPages[] = {grey.get()};
    ASSERT_EQ(SaveImages(files.Path("grey.bmp").toUtf8().constData(), greyPages, 1, SAVE_TYPE_BMP), 0);
    const std::vector<BYTE> greyBmp = test::ReadFileBytes(files.Path("grey.bmp").toStdString());
    // Copies the good BMP and overwrites four bytes from nAt on, lowest byte first as BMP headers
    // store numbers. For example, patched(22, 16) puts 16, 0, 0, 0 at offsets 22 to 25 and turns
    // the height of 8 into 16. The offsets used below are 10 for the start of the pixels, 18 for
    // the width, 22 for the height and 30 for the compression.
    const auto patched = [&greyBmp](size_t nAt, DWORD value) {
        std::vector<BYTE> bytes = greyBmp;
        for (int i = 0; i < 4; ++i)
            bytes[nAt + i] = BYTE(value >> (8 * i));
        return bytes;
    };
    test::ImagePtr colour = test::MakeImage(IMAGE_RGB, 8, 8, 200);
    const DibImage* colourPages[] = {colour.get()};
    ASSERT_EQ(SaveImages(files.Path("colour.bmp").toUtf8().constData(), colourPages, 1, SAVE_TYPE_BMP), 0);
    const std::vector<BYTE> sonata = test::ReadFileBytes(files.Path("Sonata.tif").toStdString());
    // Only the signature and the beginning of the first chunk: enough to show the kind of file,
    // with no picture behind it.
    const std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const QString strUnsupported = "It appears you are trying to recognize an image in unsupported format.\n"
                                   "Please convert the image to grayscale TIFF and try again.";
    const struct {
        const char* name;
        QString strPath;
        QString strText;
    } cases[] = {
        // Real images of kinds the readers do not take keep the advice to convert.
        {"a colour BMP", files.Path("colour.bmp"), strUnsupported},
        {"a PNG", write("scan.png", png), strUnsupported},
        {"a compressed BMP", write("packed.bmp", patched(30, 1)),
         "Cannot open image. Tonvia does not support compressed bitmap files."},
        {"a text file named .tif", write("notes.tif", {'n', 'o', 't', 'e', 's', '\n'}),
         "\"notes.tif\" is not an image file: it holds neither a TIFF nor a BMP image."},
        {"a cut TIFF", write("cut.tif", std::vector<BYTE>(sonata.begin(), sonata.begin() + sonata.size() / 2)),
         "The image file \"cut.tif\" is cut short: it ends before the image data its header announces."},
        // Twice the rows it holds.
        {"a BMP lying about its height", write("tall.bmp", patched(22, 16)),
         "The image file \"tall.bmp\" is cut short: it ends before the image data its header announces."},
        {"a BMP claiming a page past every limit", write("huge.bmp", patched(18, 0x7FFFFFF0)),
         "The image in \"huge.bmp\" is larger than the program can read: a page may take at most 2 GB of memory, "
         "the pages of one file at most 4 GB."},
        {"a BMP whose pixels start inside its header", write("inside.bmp", patched(10, 20)),
         "The image file \"inside.bmp\" is damaged: its image data do not match its header."},
        {"a missing file", files.Path("missing.tif"),
         "The file \"missing.tif\" cannot be opened: it is missing or may not be read."},
    };
    // Has to exist before the first AddFile call, since it collects the message texts and captions
    // in the order in which they appear.
    test::CapturedMessageBoxes boxes;
    CRecognitionDlg dialog;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             for (const auto& c : cases)
                 EXPECT_EQ(dialog.AddFile(c.strPath.toUtf8().constData()), 0) << c.name;
             EXPECT_TRUE(PageRows(p).isEmpty());
             p->close();
         }},
    });
    // The sizes must agree before the loop pairs messages with cases by index. A case with no
    // message or with two would shift the pairs after it.
    ASSERT_EQ(boxes.texts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(boxes.texts[i], cases[i].strText);
        // The caption is the full path as it was passed in, while the texts that name a file give
        // only its last part.
        EXPECT_EQ(boxes.captions[i], cases[i].strPath);
    }
}

// AddFile is called directly here, so no file dialog takes part. The list sorts Etude before
// Sonata, although Sonata was added first.
TEST(RecognitionDlg, PageRowsMoveAndBeginOnePartNamedAfterTheFirstRow)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    CRecogList output;
    CRecognitionDlg dialog;
    // Set before the dialog runs: on OK the chosen items are delivered to this list.
    dialog.m_pRecogList = &output;
    const int nResult = RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(files.Path("Sonata.tif").toUtf8().constData());
             dialog.AddFile(files.Path("Etude.tif").toUtf8().constData());
             // The files came in past the add button, so the controls are brought up to date by
             // hand before their states are checked.
             dialog.UpdateControls();
             // Sonata's last page to the top, two steps up.
             SelectRows(p, {3});
             EXPECT_TRUE(ButtonEnabled(p, CRecognitionDlg::IDC_MOVE_UP));
             EXPECT_FALSE(ButtonEnabled(p, CRecognitionDlg::IDC_MOVE_DOWN));
             // Row 3 needs three clicks to reach row 0, and the fourth must change nothing. Each
             // click acts on the same page because the selection travels with the moved row.
             for (int i = 0; i < 4; ++i)
                 RecognitionButton(p, CRecognitionDlg::IDC_MOVE_UP)->click();
             EXPECT_EQ(PageRows(p), QStringList({"Sonata.tif p   3", "Etude.tif", "Sonata.tif p   1", "Sonata.tif p   2"}));
             EXPECT_FALSE(ButtonEnabled(p, CRecognitionDlg::IDC_MOVE_UP));
             // Two rows down together: the block keeps its order and stops at the end.
             SelectRows(p, {0, 1});
             // The order before is Sonata 3, Etude, Sonata 1, Sonata 2. Two clicks carry the first
             // two rows below the others, and the third must leave them there in the same order.
             for (int i = 0; i < 3; ++i)
                 RecognitionButton(p, CRecognitionDlg::IDC_MOVE_DOWN)->click();
             EXPECT_EQ(PageRows(p), QStringList({"Sonata.tif p   1", "Sonata.tif p   2", "Sonata.tif p   3", "Etude.tif"}));
             EXPECT_EQ(PageList(p)->selectedItems().size(), 2);
             RecognitionButton(p, IDOK)->click();
         }},
    });
    EXPECT_EQ(nResult, IDOK);
    // With page rows only, the dialog puts one part item in front of them, with page 0 and an
    // empty sub-list. Its name is the first row's file name without the extension: "Sonata.tif"
    // gives "Sonata". The pages follow in row order, not in the order in which they were added.
    EXPECT_EQ(DumpRecogList(output),
              QStringList({"Sonata 0 [0]", "Sonata.tif 1 -", "Sonata.tif 2 -", "Sonata.tif 3 -", "Etude.tif 1 -"}));
}

// Follows the list from page rows only, through a mixture, to part rows only. OK is open in the
// first and last state and closed in the mixed one. Each name question is a step of its own
// between two steps on the main form.
TEST(RecognitionDlg, GroupedPartsBeginInRowOrderAndMixedRowsStayOpen)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    // Seed 2 gives these pages 3 and 4 ink rows.
    WriteRecognitionTiff(files.Path("Cello.tif"), 2, 2);
    CRecogList output;
    CRecognitionDlg dialog;
    dialog.m_pRecogList = &output;
    const int nResult = RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(files.Path("Sonata.tif").toUtf8().constData());
             dialog.AddFile(files.Path("Cello.tif").toUtf8().constData());
             dialog.UpdateControls();
             // Rows: Cello p 1, Cello p 2, Sonata p 1..3. The Sonata pages become Violin.
             SelectRows(p, {2, 3, 4});
             // The click opens the name question, so it has to run after this step has returned;
             // the next step then finds that dialog active.
             ClickLater(RecognitionButton(p, CRecognitionDlg::IDC_GROUP_TO_PART));
         }},
        {"CPartNameDlg", [](TVQtDialog* p) {
             auto* pEdit = p->findChild<QLineEdit*>("lineEdit");
             EXPECT_EQ(pEdit->text(), "Sonata");   // the first row up to its last '.'
             pEdit->setText("Violin");
             p->buttonBox()->button(QDialogButtonBox::Ok)->click();
         }},
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             EXPECT_EQ(PageRows(p), QStringList({"Cello.tif p   1", "Cello.tif p   2", "PART: Violin"}));
             // A part row selected: no grouping; part and page rows: no start.
             EXPECT_FALSE(ButtonEnabled(p, CRecognitionDlg::IDC_GROUP_TO_PART));
             EXPECT_FALSE(ButtonEnabled(p, IDOK));
             EXPECT_EQ(dialog.GetRowKinds(), CRecognitionDlg::rowsMixed);
             // Calls the handler directly, past the disabled button, to show that the handler
             // itself refuses mixed rows: the dialog stays open and the output list stays empty.
             dialog.OnOK();
             EXPECT_TRUE(p->isVisible());
             EXPECT_TRUE(output.IsEmpty());
             // Violin above the Cello pages, then the Cello pages grouped.
             SelectRows(p, {2});
             // Two moves take the part from row 2 to row 0, which leaves the Cello pages at rows 1
             // and 2 for the next grouping.
             RecognitionButton(p, CRecognitionDlg::IDC_MOVE_UP)->click();
             RecognitionButton(p, CRecognitionDlg::IDC_MOVE_UP)->click();
             SelectRows(p, {1, 2});
             EXPECT_TRUE(ButtonEnabled(p, CRecognitionDlg::IDC_GROUP_TO_PART));
             ClickLater(RecognitionButton(p, CRecognitionDlg::IDC_GROUP_TO_PART));
         }},
        {"CPartNameDlg", [](TVQtDialog* p) {
             auto* pEdit = p->findChild<QLineEdit*>("lineEdit");
             EXPECT_EQ(pEdit->text(), "Cello");
             p->buttonBox()->button(QDialogButtonBox::Ok)->click();
         }},
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             EXPECT_EQ(PageRows(p), QStringList({"PART: Violin", "PART: Cello"}));
             // Grouping leaves just the new part row selected, here row 1, where the first of its
             // pages stood.
             EXPECT_EQ(PageList(p)->selectedItems().size(), 1);
             EXPECT_TRUE(PageList(p)->item(1)->isSelected());
             EXPECT_TRUE(ButtonEnabled(p, IDOK));
             RecognitionButton(p, IDOK)->click();
         }},
    });
    EXPECT_EQ(nResult, IDOK);
    // Each part item is followed directly by its own pages, and the parts come in row order. The
    // part's sub-list is still empty at this point, as its count of 0 shows.
    EXPECT_EQ(DumpRecogList(output), QStringList({"Violin 0 [0]", "Sonata.tif 1 -", "Sonata.tif 2 -", "Sonata.tif 3 -",
                                                  "Cello 0 [0]", "Cello.tif 1 -", "Cello.tif 2 -"}));
}

// Cancels a grouping, removes two rows and then closes the dialog. The cancelled question must
// leave all three rows, and closing must hand nothing to the output list.
TEST(RecognitionDlg, RemoveAndCancelFreeTheRowsAndCancelledGroupingKeepsThem)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    CRecogList output;
    CRecognitionDlg dialog;
    dialog.m_pRecogList = &output;
    const int nResult = RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(files.Path("Sonata.tif").toUtf8().constData());
             dialog.UpdateControls();
             SelectRows(p, {0});
             ClickLater(RecognitionButton(p, CRecognitionDlg::IDC_GROUP_TO_PART));
         }},
        {"CPartNameDlg", [](TVQtDialog* p) { p->buttonBox()->button(QDialogButtonBox::Cancel)->click(); }},
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             EXPECT_EQ(PageRows(p).size(), 3);
             // Removing the last rows selects the row now at the end.
             SelectRows(p, {1, 2});
             RecognitionButton(p, CRecognitionDlg::IDC_REMOVE_FILES)->click();
             EXPECT_EQ(PageRows(p), QStringList({"Sonata.tif p   1"}));
             EXPECT_TRUE(PageList(p)->item(0)->isSelected());
             p->close();
         }},
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(output.IsEmpty());
}

TEST(RecognitionDlg, SaveAsOverAListedFileReplacesItWithEveryPage)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    // Both files are read before the dialog runs, because saving replaces Sonata.tif and its old
    // pages could not be compared afterwards.
    const auto sonata = RecognitionTiffPages(files.Path("Sonata.tif"));
    const auto etude = RecognitionTiffPages(files.Path("Etude.tif"));
    ScriptedRecognitionFiles fileDialogs;
    // The name's own extension gives way to ".tif".
    fileDialogs.answers.push_back(files.Answer({"Sonata.tiff"}, "Tiff Uncompressed (*.tif *.tiff)"));
    CRecognitionDlg dialog;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(files.Path("Sonata.tif").toUtf8().constData());
             dialog.AddFile(files.Path("Etude.tif").toUtf8().constData());
             dialog.UpdateControls();
             // Three of the four pages to be written come from the very file that is replaced, so
             // their images must be read before the old file is lost.
             RecognitionButton(p, CRecognitionDlg::IDC_SAVE_AS)->click();
             // The list now shows the saved file in place of its sources: four rows of Sonata.tif,
             // with no Etude row left.
             EXPECT_EQ(PageRows(p), QStringList({"Sonata.tif p   1", "Sonata.tif p   2", "Sonata.tif p   3", "Sonata.tif p   4"}));
             p->close();
         }},
    });
    ASSERT_EQ(fileDialogs.requests.size(), 1u);
    EXPECT_EQ(fileDialogs.requests[0].mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(fileDialogs.requests[0].strFilter, "Tiff Uncompressed (*.tif *.tiff);;Tiff CCITT G4 (*.tif *.tiff)");
    EXPECT_EQ(fileDialogs.requests[0].strSelectedFilter, "Tiff CCITT G4 (*.tif *.tiff)");
    // Etude first, as listed, then the three pages of the file replaced.
    std::vector<std::vector<std::string>> expected = etude;
    expected.insert(expected.end(), sonata.begin(), sonata.end());
    EXPECT_EQ(RecognitionTiffPages(files.Path("Sonata.tif")), expected);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(files.m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(RecognitionDlg, SaveAsCutsOnlyTheFileNamesExtension)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    // The dot in the folder name is the point of the test. Cutting the path at its last dot would
    // turn "my.scores/Book" into "my" and save to "my.tif" one level up, which the last check
    // rules out.
    ASSERT_TRUE(QDir(files.m_dir.path()).mkdir("my.scores"));
    ScriptedRecognitionFiles fileDialogs;
    fileDialogs.answers.push_back(files.Answer({"my.scores/Book"}));
    CRecognitionDlg dialog;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(files.Path("Etude.tif").toUtf8().constData());
             dialog.UpdateControls();
             RecognitionButton(p, CRecognitionDlg::IDC_SAVE_AS)->click();
             p->close();
         }},
    });
    EXPECT_EQ(RecognitionTiffPages(files.Path("my.scores/Book.tif")), RecognitionTiffPages(files.Path("Etude.tif")));
    EXPECT_FALSE(QFile::exists(files.Path("my.tif")));
}

TEST(RecognitionDlg, AFailedSaveLeavesTheFileAndTheList)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    WriteRecognitionTiff(files.Path("Old.tif"), 2, 9);
    // The bytes are kept, not only the pages, so that a rewrite with the same pictures would be
    // noticed as well.
    const std::vector<BYTE> before = test::ReadFileBytes(files.Path("Old.tif").toStdString());
    ScriptedRecognitionFiles fileDialogs;
    fileDialogs.answers.push_back(files.Answer({"Old.tif"}));
    test::CapturedMessageBoxes boxes;
    CRecognitionDlg dialog;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(files.Path("Sonata.tif").toUtf8().constData());
             // The listed pages can no longer be read: nothing can be written.
             QFile::remove(files.Path("Sonata.tif"));
             dialog.UpdateControls();
             RecognitionButton(p, CRecognitionDlg::IDC_SAVE_AS)->click();
             EXPECT_EQ(PageRows(p), QStringList({"Sonata.tif p   1", "Sonata.tif p   2", "Sonata.tif p   3"}));
             p->close();
         }},
    });
    EXPECT_EQ(test::ReadFileBytes(files.Path("Old.tif").toStdString()), before);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The pages could not be saved. The file was left as it was.");
    // The listing shows that the failed save left no partial or temporary file. Sonata.tif is
    // missing because the test itself removed it.
    EXPECT_EQ(QDir(files.m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Etude.tif", "Old.tif"}));
}

QComboBox* OptionCombo(QWidget* pDialog, int nID)
{
    return qobject_cast<QComboBox*>(GetDlgItem(pDialog, nID));
}

QCheckBox* OptionCheck(QWidget* pDialog, int nID)
{
    return qobject_cast<QCheckBox*>(GetDlgItem(pDialog, nID));
}

// Opens the dialog three times on the same settings. The first run changes options and leaves by
// Cancel; the other two try fretboard values that need special handling. Values stored by one run
// are what the next one starts from.
TEST(RecognitionDlg, OptionsLoadFromTheSettingsAndAreStoredOnEitherEnd)
{
    RecognitionSettings settings;
    IPropertiesOwner& owner = settings.m_owner;
    // The declared defaults.
    EXPECT_EQ(owner.GetInt(SETTING_FRETBOARD_STRINGS), 6);
    EXPECT_EQ(owner.GetInt(SETTING_JOIN_OFFSET_VOICES), 1);
    EXPECT_TRUE(owner.GetBool(SETTING_RECOGNIZE_TEXT));
    EXPECT_TRUE(owner.GetBool(SETTING_LIMIT_TO_TRIPLETS));
    EXPECT_TRUE(owner.GetBool(SETTING_ASK_OPEN_CONVERTED_PDF));
    // 531 follows the visible default at each opening.
    owner.SetBool(SETTING_NONSTANDARD_STAVES, false);
    owner.SetVisibleBool(SETTING_NONSTANDARD_STAVES_DEFAULT, true);
    owner.SetInt(SETTING_OCR_DICTIONARY, 1);
    owner.SetInt(SETTING_PART_LINKING, 1);
    owner.SetInt(SETTING_FRETBOARD_STRINGS, 4);
    CRecognitionDlg dialog;
    EXPECT_EQ(RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [](TVQtDialog* p) {
             EXPECT_EQ(qobject_cast<QTabWidget*>(GetDlgItem(p, CRecognitionDlg::IDC_TABS))->currentIndex(), CRecognitionDlg::TAB_OPTIONS);
             EXPECT_TRUE(OptionCheck(p, CRecognitionDlg::IDC_NONSTANDARD_STAVES)->isChecked());
             EXPECT_TRUE(OptionCheck(p, CRecognitionDlg::IDC_FOUR_LINE_PERCUSSION)->isEnabled());
             EXPECT_EQ(OptionCombo(p, CRecognitionDlg::IDC_DICTIONARY)->currentIndex(), 1);
             EXPECT_EQ(OptionCombo(p, CRecognitionDlg::IDC_LINKING)->currentIndex(), 1);
             EXPECT_EQ(OptionCombo(p, CRecognitionDlg::IDC_VOICES)->currentIndex(), 1);
             EXPECT_EQ(OptionCombo(p, CRecognitionDlg::IDC_FRETBOARD)->currentText(), "4");
             EXPECT_TRUE(OptionCombo(p, CRecognitionDlg::IDC_FRETBOARD)->isEnabled());
             // The engine choice is hidden from the user, and its stored value is still 0 after
             // the dialog has closed.
             EXPECT_TRUE(OptionCombo(p, CRecognitionDlg::IDC_OCR_ENGINE)->isHidden());
             // Text off disables what depends on it.
             OptionCheck(p, CRecognitionDlg::IDC_TEXT)->click();
             for (int nID : {CRecognitionDlg::IDC_DICTIONARY, CRecognitionDlg::IDC_LYRICS, CRecognitionDlg::IDC_SUPPRESS_CHORDS,
                             CRecognitionDlg::IDC_SUPPRESS_LYRICS, CRecognitionDlg::IDC_SUPPRESS_FINGERINGS})
                 EXPECT_FALSE(GetDlgItem(p, nID)->isEnabled()) << nID;
             EXPECT_TRUE(OptionCheck(p, CRecognitionDlg::IDC_TRIPLETS)->isEnabled());
             // The triplet box depends on the tuplet box: it is enabled before this click and
             // disabled after it.
             OptionCheck(p, CRecognitionDlg::IDC_TUPLETS)->click();
             EXPECT_FALSE(OptionCheck(p, CRecognitionDlg::IDC_TRIPLETS)->isEnabled());
             OptionCheck(p, CRecognitionDlg::IDC_PEDALS)->click();
             // The first entry shows 10, so the value stored below must be 10. Storing the index
             // would give 0, which is the value that disables the combo.
             OptionCombo(p, CRecognitionDlg::IDC_FRETBOARD)->setCurrentIndex(0);
             OptionCombo(p, CRecognitionDlg::IDC_VOICES)->setCurrentIndex(4);
             // Cancel stores the options too.
             p->buttonBox()->button(QDialogButtonBox::Cancel)->click();
         }},
    }), IDCANCEL);
    EXPECT_FALSE(owner.GetBool(SETTING_RECOGNIZE_TEXT));
    EXPECT_FALSE(owner.GetBool(SETTING_RECOGNIZE_TUPLETS));
    EXPECT_TRUE(owner.GetBool(SETTING_RECOGNIZE_PEDALS));
    EXPECT_TRUE(owner.GetBool(SETTING_NONSTANDARD_STAVES));
    EXPECT_EQ(owner.GetInt(SETTING_FRETBOARD_STRINGS), 10);   // the number shown, not the index
    EXPECT_EQ(owner.GetInt(SETTING_JOIN_OFFSET_VOICES), 4);
    EXPECT_EQ(owner.GetInt(PROPERTY_OCR_ENGINE), 0);

    // No fretboards: the combo is disabled and 513 stays; a value no item
    // shows leaves the form's "6"; 531 follows the default back to off.
    owner.SetVisibleBool(SETTING_NONSTANDARD_STAVES_DEFAULT, false);
    // With 0 the combo is disabled and still shows "6", but closing keeps the stored 0. With 7 the
    // combo is enabled and, as no entry matches, also shows "6"; closing then stores that 6 in
    // place of the 7.
    for (const int nStrings : {0, 7}) {
        owner.SetInt(SETTING_FRETBOARD_STRINGS, nStrings);
        CRecognitionDlg again;
        RunRecognitionScript(again, {
            {RECOGNITION_FORM, [nStrings](TVQtDialog* p) {
                 EXPECT_FALSE(OptionCheck(p, CRecognitionDlg::IDC_NONSTANDARD_STAVES)->isChecked());
                 EXPECT_FALSE(OptionCheck(p, CRecognitionDlg::IDC_FOUR_LINE_PERCUSSION)->isEnabled());
                 EXPECT_EQ(OptionCombo(p, CRecognitionDlg::IDC_FRETBOARD)->isEnabled(), nStrings >= 1);
                 EXPECT_EQ(GetDlgItem(p, CRecognitionDlg::IDC_FRETBOARD_LABEL)->isEnabled(), nStrings >= 1);
                 EXPECT_EQ(OptionCombo(p, CRecognitionDlg::IDC_FRETBOARD)->currentText(), "6");
                 p->close();
             }},
        });
        EXPECT_EQ(owner.GetInt(SETTING_FRETBOARD_STRINGS), nStrings == 0 ? 0 : 6);
        // The first run stored true here, so false proves that the changed default was taken over
        // again and written back on closing.
        EXPECT_FALSE(owner.GetBool(SETTING_NONSTANDARD_STAVES));
    }
}

// Sets the global path before the dialog is built. The file must be listed and OK enabled without
// a call from the test, and the path must be empty afterwards so that the next dialog does not
// list the file again.
TEST(RecognitionDlg, APendingImageIsListedAtOnceAndForgotten)
{
    RecognitionSettings settings;
    RecognitionFiles files;
    PendingRecognitionImage = files.Path("Sonata.tif").toUtf8().constData();
    CRecognitionDlg dialog;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [](TVQtDialog* p) {
             EXPECT_EQ(PageRows(p).size(), 3);
             EXPECT_TRUE(ButtonEnabled(p, IDOK));
             p->close();
         }},
    });
    EXPECT_TRUE(PendingRecognitionImage.IsEmpty());
}

// Answers the PDF question: Yes or No, the box ticked or not.
RecognitionStep AnswerPdfQuestion(bool bYes, bool bTick)
{
    // The two flags are captured by value because the step runs long after this function has
    // returned. The buttons are found by their Ok and Cancel roles, although they are labelled Yes
    // and No.
    return {"CCheckedMessageBox", [bYes, bTick](TVQtDialog* p) {
                EXPECT_EQ(p->windowTitle(), "Open in Image Editor");
                EXPECT_TRUE(p->findChild<QLabel*>("label2")->text().startsWith("Do you want to open all converted pages"));
                auto* pCheck = p->findChild<QCheckBox*>("checkBox1");
                EXPECT_EQ(pCheck->text(), "Do not show this option anymore");
                EXPECT_FALSE(pCheck->isChecked());
                pCheck->setChecked(bTick);
                QDialogButtonBox* pBox = p->buttonBox();
                EXPECT_EQ(pBox->button(QDialogButtonBox::Ok)->text(), "Yes");
                EXPECT_EQ(pBox->button(QDialogButtonBox::Cancel)->text(), "No");
                pBox->button(bYes ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            }};
}

// Each case has its own settings, folder, converter and dialog, so that what one answer stores
// cannot affect the next case.
TEST(RecognitionDlg, AConvertedPdfIsListedAndTheEditorQuestionRemembered)
{
    struct Case {
        bool bOpenInEditor;   // setting 544 before
        bool bAsk;            // setting 545 before
        int nAnswer;          // 0 no question, 1 Yes, 2 No
        // The tick decides whether an answer is remembered. Without it both settings keep the
        // values they had before the question.
        bool bTick;
        bool bOpenAfter;
        bool bAskAfter;
        // Counts the message boxes after the question. Only No with the tick brings one, telling
        // the user that the images can still be opened later.
        size_t nReminders;
    };
    // In the first row a ticked Yes turns opening on and asking off. In the second a ticked No
    // keeps opening off, turns asking off and brings the reminder. The last two rows expect no
    // question: in one the setting to open is already on, in the other asking is switched off.
    const Case cases[] = {
        {false, true, 1, true, true, false, 0},
        {false, true, 2, true, false, false, 1},
        {false, true, 2, false, false, true, 0},
        {false, true, 1, false, false, true, 0},
        {true, true, 0, false, true, true, 0},
        {false, false, 0, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bOpenInEditor << c.bAsk << c.nAnswer << c.bTick);
        RecognitionSettings settings;
        settings.m_owner.SetBool(SETTING_OPEN_CONVERTED_PDF, c.bOpenInEditor);
        settings.m_owner.SetBool(SETTING_ASK_OPEN_CONVERTED_PDF, c.bAsk);
        QTemporaryDir folder;
        WriteRecognitionTiff(folder.filePath("pages.tif"), 2, 0);
        // Stands in for the real PDF converter with a shell command that copies a ready two-page
        // TIFF to its sixth argument, where the dialog then finds the result.
        FakeConverter converter("cp \"" + folder.filePath("pages.tif") + "\" \"$6\"");
        NoProgressDialogRun direct;
        // Four bytes are enough, since the fake converter does not read the PDF. The upper-case
        // extension checks that it is still recognised as one.
        test::WriteFileBytes(folder.filePath("Score.PDF").toStdString(), {'%', 'P', 'D', 'F'});
        test::CapturedMessageBoxes boxes;
        CRecognitionDlg dialog;
        std::vector<RecognitionStep> steps = {
            {RECOGNITION_FORM, [&](TVQtDialog*) {
                 // Adding the PDF can open the question, which would hold this step until it was
                 // answered. Put off by the timer, the call runs after the step has returned. The
                 // references it uses are to locals that live until DoModal is done.
                 QTimer::singleShot(0, [&] { dialog.AddFile(folder.filePath("Score.PDF").toUtf8().constData()); });
             }},
        };
        // The question becomes a step only where it is expected. If it appeared in another case,
        // the next step would wait in vain for the main form and the fail-safe would have to end
        // the run.
        if (c.nAnswer != 0)
            steps.push_back(AnswerPdfQuestion(c.nAnswer == 1, c.bTick));
        steps.push_back({RECOGNITION_FORM, [](TVQtDialog* p) {
                             // The rows carry the PDF's name with the extension ".tif", one row
                             // for each converted page.
                             EXPECT_EQ(PageRows(p), QStringList({"Score.tif p   1", "Score.tif p   2"}));
                             p->close();
                         }});
        EXPECT_EQ(RunRecognitionScript(dialog, steps), IDCANCEL);
        EXPECT_TRUE(converter.WasCalled());
        EXPECT_EQ(settings.m_owner.GetBool(SETTING_OPEN_CONVERTED_PDF), c.bOpenAfter);
        EXPECT_EQ(settings.m_owner.GetBool(SETTING_ASK_OPEN_CONVERTED_PDF), c.bAskAfter);
        ASSERT_EQ(boxes.texts.size(), c.nReminders);
        if (c.nReminders != 0) {
            EXPECT_TRUE(boxes.texts[0].startsWith("REMINDER: You can always open and edit images"));
            EXPECT_EQ(boxes.captions[0], "Open in Image Editor");
        }
    }
}

TEST(RecognitionDlg, ATooLongTiffPathIsRefusedUnconverted)
{
    RecognitionSettings settings;
    QTemporaryDir folder;
    // This converter would report success if it were run, so the refusal below cannot come from a
    // failed conversion; WasCalled then shows that it was not started at all.
    FakeConverter converter("exit 0");
    // The name alone is 254 characters long, 250 plus ".pdf", and the folder comes on top. No such
    // file is created, as the length must be refused before the PDF is needed.
    const QString strPdf = folder.path() + "/" + QString(250, 'x') + ".pdf";
    test::CapturedMessageBoxes boxes;
    CRecognitionDlg dialog;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             EXPECT_EQ(dialog.AddFile(strPdf.toUtf8().constData()), 0);
             EXPECT_TRUE(PageRows(p).isEmpty());
             p->close();
         }},
    });
    EXPECT_FALSE(converter.WasCalled());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.captions[0], strPdf);
}

// Uses a real scanned page. The thumbnail must appear only while the preview tab is in front and
// exactly one row is selected; each of the two conditions is broken once.
TEST(RecognitionDlg, TheSelectedPageIsPreviewedOnThePreviewTab)
{
    RecognitionSettings settings;
    const QString strPage = TestDataPath("pages/piano-300.tif");
    CRecognitionDlg dialog;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(strPage.toUtf8().constData());
             dialog.UpdateControls();
             SelectRows(p, {0});
             // The options tab shows no preview.
             EXPECT_FALSE(dialog.m_preview.HasThumbnail());
             qobject_cast<QTabWidget*>(GetDlgItem(p, CRecognitionDlg::IDC_TABS))->setCurrentIndex(CRecognitionDlg::TAB_PREVIEW);
             EXPECT_TRUE(dialog.m_preview.HasThumbnail());
             auto* pPreview = qobject_cast<QLabel*>(GetDlgItem(p, CRecognitionDlg::IDC_PREVIEW));
             EXPECT_TRUE(pPreview->isVisible());
             EXPECT_FALSE(pPreview->pixmap().isNull());
             SaveShotIfAsked(p, "recognition-dialog-preview");
             // No single row selected: nothing previewed.
             PageList(p)->clearSelection();
             EXPECT_FALSE(dialog.m_preview.HasThumbnail());
             SelectRows(p, {0});
             qobject_cast<QTabWidget*>(GetDlgItem(p, CRecognitionDlg::IDC_TABS))->setCurrentIndex(CRecognitionDlg::TAB_OPTIONS);
             SaveShotIfAsked(p, "recognition-dialog-options");
             p->close();
         }},
    });
}

// Runs a recognition job over the list beside the GUI thread, its pages'
// images loaded as the job's caller loads them; the job's result.
int RunRecognitionJob(CScore& target, CRecogList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        auto* pItem = static_cast<CRecogItem*>(list.CPtrList::GetNext(pos));
        // Part items have page number 0 and no picture of their own, so images are loaded only for
        // the page items.
        if (pItem->m_nPage > 0) {
            EXPECT_TRUE(pItem->LoadImages(true));
        }
    }
    CMultithreadProgressDlg progress{1, 1, nullptr, nullptr};
    CRecogJob job(&target, &list, nullptr);
    // The value -1 means that the job is still running; the wait below ends as soon as a result of
    // 0 or more is stored.
    std::atomic<int> nResult{-1};
    std::thread runner([&] { nResult = job.Run(&progress); });
    // The GUI thread keeps handling events while it waits, so work that the job passes to it can
    // be done; a plain join would block that. The check is not fatal, because leaving here without
    // joining would end the whole program when the thread object is destroyed.
    EXPECT_TRUE(ProcessEventsUntil([&] { return nResult.load() >= 0; }, 60000));
    // The thread uses locals of this function by reference, so it must have finished before they
    // go out of scope.
    runner.join();
    return nResult;
}

// Recognises one page twice, once from the list that the dialog filled and once from a list built
// by hand, and compares the written scores. A difference would mean that the dialog hands over
// something other than the job expects.
TEST(RecognitionDlg, TheHandedOverPageRecognisesAsTheSamePageListedDirectly)
{
    RecognitionSettings settings;
    const QString strPage = TestDataPath("pages/piano-300.tif");
    CRecogList handed;
    CRecognitionDlg dialog;
    dialog.m_pRecogList = &handed;
    RunRecognitionScript(dialog, {
        {RECOGNITION_FORM, [&](TVQtDialog* p) {
             dialog.AddFile(strPage.toUtf8().constData());
             dialog.UpdateControls();
             RecognitionButton(p, IDOK)->click();
         }},
    });
    ASSERT_EQ(DumpRecogList(handed), QStringList({"piano-300 0 [0]", "piano-300.tif 1 -"}));
    // The same page as a job's caller lists it by hand: a part and its page.
    CRecogList direct;
    // Repeats the form that the dialog delivers: a part item with page 0 and an empty sub-list,
    // then the page with its full path and number 1.
    direct.AddTail(new CRecogItem("piano-300", 0, new CRecogList));
    direct.AddTail(new CRecogItem(strPage.toUtf8().constData(), 1, nullptr));

    // Declared before the score, so the score that points to this document is destroyed first.
    scoretest::FirstBarDocument handedDocument(1);
    CScore handedScore;
    handedScore.SetDocument(&handedDocument);
    ASSERT_EQ(RunRecognitionJob(handedScore, handed), 1);
    scoretest::FirstBarDocument directDocument(1);
    CScore directScore;
    directScore.SetDocument(&directDocument);
    ASSERT_EQ(RunRecognitionJob(directScore, direct), 1);

    // Makes sure that something was recognised. Without this and the next check, two empty scores
    // would compare as equal and the test would pass for nothing.
    ASSERT_EQ(handedScore.GetPartCount(), 1);
    EXPECT_GT(handedScore.GetPart(0)->GetSystemManager()->GetSystemCount(), 0);
    CZuzWriter handedWriter("");
    ASSERT_TRUE(handedScore.Write(handedWriter, FALSE));
    CZuzWriter directWriter("");
    ASSERT_TRUE(directScore.Write(directWriter, FALSE));
    EXPECT_EQ(Written(handedWriter), Written(directWriter));
}

// The choice starts as Ignore and is taken from the radio buttons on OK only. The last case picks
// Search and then presses Escape, so the choice must still be Ignore and the result IDCANCEL.
TEST(ImageAssociateNotFoundDlg, OkReadsTheChosenButtonAndEscapeCancels)
{
    struct Case {
        const char* pszButton;   // null: OK at once
        bool bEscape;
        int nResult;
        int nChoice;
    };
    const Case cases[] = {
        {nullptr, false, IDOK, CImageAssociateNotFoundDlg::choiceIgnore},
        {"radioButtonSearch", false, IDOK, CImageAssociateNotFoundDlg::choiceSearch},
        {"radioButtonOpen", false, IDOK, CImageAssociateNotFoundDlg::choiceAssociate},
        {"radioButtonIgnore", false, IDOK, CImageAssociateNotFoundDlg::choiceIgnore},
        {"radioButtonSearch", true, IDCANCEL, CImageAssociateNotFoundDlg::choiceIgnore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszButton != nullptr ? c.pszButton : "OK");
        CImageAssociateNotFoundDlg dialog;
        EXPECT_EQ(dialog.GetChoice(), CImageAssociateNotFoundDlg::choiceIgnore);
        const int nResult = RunRecognitionScript(dialog, {
            {"CImageAssociateNotFoundDlg", [&c](TVQtDialog* p) {
                 EXPECT_EQ(p->windowTitle(), "Associated Image File");
                 EXPECT_TRUE(p->findChild<QRadioButton*>("radioButtonIgnore")->isChecked());
                 if (c.pszButton != nullptr)
                     p->findChild<QRadioButton*>(c.pszButton)->click();
                 if (c.bEscape)
                     QTest::keyClick(p, Qt::Key_Escape);
                 else
                     p->buttonBox()->button(QDialogButtonBox::Ok)->click();
             }},
        });
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(dialog.GetChoice(), c.nChoice);
    }
}

// Seventy characters are typed into a field that keeps 64. After OK the name is therefore 64
// letters long, and after Cancel it is still "Sonata", so the member is written on OK alone.
TEST(PartNameDlg, TheNameComesBackOnOkOnly)
{
    for (const bool bOk : {true, false}) {
        CPartNameDlg dialog;
        dialog.m_strName = "Sonata";
        const int nResult = RunRecognitionScript(dialog, {
            {"CPartNameDlg", [bOk](TVQtDialog* p) {
                 EXPECT_EQ(p->windowTitle(), "Part Name");
                 auto* pEdit = p->findChild<QLineEdit*>("lineEdit");
                 EXPECT_EQ(pEdit->text(), "Sonata");
                 pEdit->setText(QString(70, 'v'));   // the edit keeps 64
                 p->buttonBox()->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
             }},
        });
        EXPECT_EQ(nResult, bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.m_strName, bOk ? CString(std::string(64, 'v').c_str()) : CString("Sonata"));
    }
}

} // namespace
} // namespace tv
