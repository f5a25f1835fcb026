// Recognition into a new document: the page list from the set-up dialog or
// from handed-over files, its preparation, the job and the document's name.

#include "AppTestSupport.h"

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/ActionManager.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/PdfConversionRun.h"
#include "ImageEditor/RecognitionDlg.h"
#include "Mac/MacMFC/Controls/ProgressDlg.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/View.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/RecogJob.h"
#include "Recognition/RecogList.h"
#include "Score/Score.h"
#include "Score/ToolPaletteState.h"
#include "Tonvia4Doc.h"
#include "TonviaMultiDocTemplate.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../ImageEditor/TestPdfFile.h"
#include "../Recognition/ImageToolkit/BlankTiffPages.h"
#include "../TestData.h"
#include "../TestWinApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tv {
namespace {

using test::WriteBlankPages;

using apptest::PreparedApp;
using apptest::ScriptedMessageBoxes;

// A document the test owns, never deleted by the framework.
class RecognitionTestDoc : public CTonvia4Doc {
public:
    // Tests make it as a local variable, so a framework delete when the document closes would hit
    // the stack; with the flag off, the end of the scope is what destroys it.
    RecognitionTestDoc() { m_bAutoDelete = FALSE; }
};

// Counts the progress dialogs shown while it lives.
class ProgressDialogWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of its widgets, so a
    // progress dialog made deep inside the code under test is counted without a pointer to it.
    ProgressDialogWatch() { qApp->installEventFilter(this); }
    ~ProgressDialogWatch() override { qApp->removeEventFilter(this); }
    int Count() const { return m_nShown; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // Each Show event counts, so a dialog hidden and shown again counts twice; the test only
        // asks whether the number is above zero.
        if (pEvent->type() == QEvent::Show) {
            // The Qt dialog is only the window; which dialog it is shows in the class of its
            // owner, hence the two casts. Objects that are no TVQtDialog give null here and are
            // passed over.
            auto* pDialog = dynamic_cast<TVQtDialog*>(pObject);
            if (pDialog != nullptr && dynamic_cast<CProgressDlg*>(pDialog->GetOwner()) != nullptr)
                ++m_nShown;
        }
        // False lets the event go on to its receiver, so watching changes nothing.
        return false;
    }

private:
    int m_nShown = 0;
};

// Presses Begin Recognition in the set-up dialog once it lists a page.
class BeginRecognitionDriver {
public:
    BeginRecognitionDriver()
        : m_driver([this](TVQtDialog* pDialog) {
              // Other dialogs are left alone. True comes back only after the button was pressed; a
              // missing list or a disabled button also ends in false.
              if (pDialog->objectName() != "CRecognitionDlg")
                  return false;
              auto* pList = pDialog->findChild<QListWidget*>("listWidget");
              for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
                  if (pButton->text() == "Begin Recognition" && pButton->isEnabled() && pList != nullptr) {
                      // The rows are copied before the click, because the click may close the
                      // dialog and take the list widget with it.
                      for (int i = 0; i < pList->count(); ++i)
                          m_rows << pList->item(i)->text();
                      pButton->click();
                      return true;
                  }
              }
              return false;
          })
    {
    }
    const QStringList& Rows() const { return m_rows; }

private:
    // Declared before m_driver, whose callback writes into it: members are built in this order and
    // destroyed in reverse, so the rows exist as long as the driver does.
    QStringList m_rows;
    ModalDriver m_driver;
};

// A plain copy of the parts of a list entry that the tests compare, so that they can index entries
// instead of walking positions.
struct TListItem {
    std::string strFile;
    int nPage;
    // Taken from m_pSubList: the entry that carries a sub-list is the one with the result's name,
    // the others are pages.
    bool bHeader;
};

std::vector<TListItem> ListItems(CRecogList& list)
{
    std::vector<TListItem> items;
    // Through the base class the walk uses the plain list functions, and the header entry comes
    // out along with the pages.
    CTypedPtrList<CPtrList, CRecogItem*>& base = list;
    // GetNext returns the entry at pos and moves pos on; after the last entry pos is null. An
    // empty list gives an empty vector.
    for (POSITION pos = base.GetHeadPosition(); pos != nullptr;) {
        const CRecogItem* pItem = base.GetNext(pos);
        items.push_back({pItem->m_strFileName.GetString(), pItem->m_nPage, pItem->m_pSubList != nullptr});
    }
    return items;
}

QByteArray WrittenScore(const CScore& score)
{
    CZuzWriter writer{CString()};
    EXPECT_TRUE(score.Write(writer, FALSE));
    // The byte array copies the buffer, so the result outlives the local writer. Two scores are
    // equal here when Write puts out the same bytes for both.
    return QByteArray(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
}

// The pending-action bits a run clears, set for the test and left clear.
constexpr DWORD RUN_BITS = APP_FLAG_MIDI_TO_SCORE | APP_FLAG_SYSTEM_MANAGER | APP_FLAG_RECOGNITION_0x20 |
                           APP_FLAG_SCORE_STRUCTURE | APP_FLAG_RECOGNITION_0x8000;

// The application object outlives each test, so the fixture starts with no open document and
// afterwards takes back the converter folder, the handed-over files and the run flags. Without
// that, one test's leftover file would become a page of the next test's list.
class RecognizePages : public ::testing::Test {
protected:
    RecognizePages()
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
        // Needed by the test that hands over a PDF file, whose pages go through the converter.
        CPdfConversionRun::SetConverterFolder(TV_PDF_CONVERTER_DIR);
    }
    ~RecognizePages() override
    {
        CPdfConversionRun::SetConverterFolder(QString());
        PreparedApp().ClearHandedOverFiles();
        PreparedApp().ClearFlag(APP_FLAGS_RECOGNITION_RUN);
        apptest::CloseAllDocuments();
    }

    // Collects the documents the score template holds at the moment of the call; image documents
    // belong to another template. A document of a different class would appear as a null entry.
    static std::vector<CTonvia4Doc*> ScoreDocuments()
    {
        std::vector<CTonvia4Doc*> documents;
        CDocTemplate* pTemplate = PreparedApp().GetScoreTemplate();
        POSITION pos = pTemplate->GetFirstDocPosition();
        while (pos != nullptr)
            documents.push_back(dynamic_cast<CTonvia4Doc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    // Destroyed after the destructor's body, so the documents are closed before their files go.
    QTemporaryDir m_folder;
};

TEST_F(RecognizePages, FromSixPagesOnPreparationShowsAProgressDialog)
{
    // The two numbers sit on either side of the limit: five pages must show no progress dialog,
    // six at least one.
    for (const int nPages : {5, 6}) {
        SCOPED_TRACE(nPages);
        const QString strPath = m_folder.filePath(QString("pages%1.tif").arg(nPages));
        WriteBlankPages(strPath, nPages, 300);
        // The file comes in as the pending image and not as a handed-over file, so the list is
        // made by way of the set-up dialog, which the driver answers.
        PendingRecognitionImage = strPath.toUtf8().constData();
        BeginRecognitionDriver begin;
        ProgressDialogWatch progress;
        ModalFailSafe failSafe(20000);
        RecognitionTestDoc document;
        CRecogList* pList = document.BuildRecognitionList();
        ASSERT_NE(pList, nullptr);
        EXPECT_FALSE(failSafe.Fired());
        EXPECT_EQ(begin.Rows().size(), static_cast<qsizetype>(nPages));
        // The header entry counts too: 5 pages make 6 items, 6 pages make 7.
        EXPECT_EQ(pList->CountItems(), nPages + 1);
        // Compares two truth values: for 5 pages both are false, so the count must be 0; for 6
        // both are true.
        EXPECT_EQ(progress.Count() > 0, nPages >= 6);
        // The document holds on to the list it returns, which is why the test does not delete it.
        EXPECT_EQ(document.GetRecognitionList(), pList);
        // A 300 x 300 pixel page at 300 dpi is an inch square.
        EXPECT_DOUBLE_EQ(pList->m_dLargestWidth, 1.0);
        EXPECT_DOUBLE_EQ(pList->m_dLargestHeight, 1.0);
    }
}

TEST_F(RecognizePages, CancellingTheSetUpDialogGivesNoList)
{
    ModalDriver cancel([](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CRecognitionDlg")
            return false;
        // Clicking the real button sends the dialog down the same path as a user's cancel, instead
        // of closing it from outside.
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    ModalFailSafe failSafe;
    RecognitionTestDoc document;
    EXPECT_EQ(document.BuildRecognitionList(), nullptr);
    EXPECT_EQ(document.GetRecognitionList(), nullptr);
    EXPECT_FALSE(failSafe.Fired());
}

TEST_F(RecognizePages, HandedOverTiffAndPdfGiveTheDestinationAndEveryPage)
{
    CTonvia4App& app = PreparedApp();
    const QString strTiff = m_folder.filePath("Single Page.tif");
    // The extension in capitals checks that a PDF file is recognised whatever the case of its
    // name.
    const QString strPdf = m_folder.filePath("three.PDF");
    WriteBlankPages(strTiff, 1, 300);
    test::WriteTestPdf(strPdf, 3);
    app.AddHandedOverFile(strTiff.toUtf8().constData());
    app.AddHandedOverFile(strPdf.toUtf8().constData());
    ScriptedMessageBoxes boxes;
    ModalFailSafe failSafe(60000);
    RecognitionTestDoc document;
    CRecogList* pList = document.BuildRecognitionList();
    ASSERT_NE(pList, nullptr);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(boxes.Texts().empty());
    // The PDF file's pages enter the list as pages of a TIFF file with the same base name in the
    // same folder.
    const std::string strConverted = m_folder.filePath("three.tif").toStdString();
    const std::vector<TListItem> items = ListItems(*pList);
    // One header, one page of the TIFF file and three of the PDF file. The check must stop the
    // test on failure, since fixed indexes follow.
    ASSERT_EQ(items.size(), 5u);
    // The result is named after the first file.
    EXPECT_EQ(items[0].strFile, "Single Page");
    EXPECT_TRUE(items[0].bHeader);
    EXPECT_EQ(items[1].strFile, strTiff.toStdString());
    EXPECT_EQ(items[1].nPage, 1);
    // Entries 0 and 1 are the header and the TIFF page, so i = 0 looks at entry 2 and page 1, and
    // i = 2 at entry 4 and page 3. Page numbers start at 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[size_t(i) + 2].strFile, strConverted);
        EXPECT_EQ(items[size_t(i) + 2].nPage, i + 1);
        EXPECT_FALSE(items[size_t(i) + 2].bHeader);
    }
    // The files are taken once.
    EXPECT_TRUE(app.GetHandedOverFiles().empty());
}

TEST_F(RecognizePages, OnlyPagesFrom200To1200DpiCountTowardsTheLargestPage)
{
    CTonvia4App& app = PreparedApp();
    struct Case {
        int nDpi;
        double dInches;   // the largest width and height afterwards
    };
    // Both limits are inclusive: 200 and 1200 count, 199 and 1201 do not. The pages that count
    // measure one inch at each resolution; the others leave the size at 0.
    const Case cases[] = {{150, 0.0}, {199, 0.0}, {200, 1.0}, {300, 1.0}, {1200, 1.0}, {1201, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nDpi);
        const QString strPath = m_folder.filePath(QString("page-%1.tif").arg(c.nDpi));
        WriteBlankPages(strPath, 1, c.nDpi);
        app.AddHandedOverFile(strPath.toUtf8().constData());
        CRecogList list;
        RecognitionTestDoc document;
        // Called directly with a list of the test's own, so neither the set-up dialog nor
        // BuildRecognitionList takes part.
        ASSERT_TRUE(document.PreparePages(&list, nullptr));
        // Each case must start with its own page alone, or the count of two items below, header
        // and page, would not hold.
        app.ClearHandedOverFiles();
        ASSERT_EQ(list.CountItems(), 2);
        EXPECT_DOUBLE_EQ(list.m_dLargestWidth, c.dInches);
        EXPECT_DOUBLE_EQ(list.m_dLargestHeight, c.dInches);
    }
    // A page outside the range leaves a larger one's size alone.
    for (const int nDpi : {300, 150})
        app.AddHandedOverFile(m_folder.filePath(QString("page-%1.tif").arg(nDpi)).toUtf8().constData());
    // The files are those written in the loop, handed over with the 300 dpi page first. If the 150
    // dpi page stored its size of 0 after it, the width would be 0.0 and not 1.0.
    CRecogList list;
    RecognitionTestDoc document;
    ASSERT_TRUE(document.PreparePages(&list, nullptr));
    EXPECT_DOUBLE_EQ(list.m_dLargestWidth, 1.0);
}

TEST_F(RecognizePages, HandedOverFilesWithoutAPageGiveNoList)
{
    CTonvia4App& app = PreparedApp();
    const QString strText = m_folder.filePath("notes.tif");
    QFile file(strText);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name promises a TIFF image and the content is plain text, so only reading the file can
    // show that there is no page in it.
    file.write("not an image");
    file.close();
    app.AddHandedOverFile(strText.toUtf8().constData());
    // The bits are set first so that finding them clear afterwards proves that the run cleared
    // them, even though it failed.
    app.SetFlag(RUN_BITS);
    RecognitionTestDoc document;
    EXPECT_EQ(document.RecognizePages(), 0);
    EXPECT_EQ(app.GetFlags() & APP_FLAGS_RECOGNITION_RUN, 0u);
    EXPECT_EQ(document.GetRecognitionList(), nullptr);
}

TEST_F(RecognizePages, ARunWithoutAViewFails)
{
    CTonvia4App& app = PreparedApp();
    app.AddHandedOverFile(TestDataPath("pages/beam-300.tif").toUtf8().constData());
    app.SetFlag(RUN_BITS);
    ScriptedMessageBoxes boxes;
    ModalFailSafe failSafe(120000);
    // Made directly and not through the template, so it has no view or frame; that alone makes the
    // run fail, as the page count at the end shows.
    RecognitionTestDoc document;
    EXPECT_EQ(document.RecognizePages(), 0);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(boxes.Texts().empty());
    // A failed run leaves the document without a name.
    EXPECT_TRUE(document.GetPathName().IsEmpty());
    EXPECT_EQ(app.GetFlags() & APP_FLAGS_RECOGNITION_RUN, 0u);
    EXPECT_EQ(document.GetRecognitionList(), nullptr);
    // The job itself succeeded: its counts are there.
    EXPECT_EQ(document.GetRecognitionStatistics().nPages, 1);
}

TEST_F(RecognizePages, ACancelledJobDiscardsTheDocumentAndOffersScanning)
{
    CTonvia4App& app = PreparedApp();
    // A blank page fails; the user cancels at the question, and something
    // asked for scanning meanwhile.
    app.AddHandedOverFile(TestDataPath("images/blank-a4-g4.tif").toUtf8().constData());
    app.SetFlag(RUN_BITS);
    // Starts from no request, so that the one made during the run is the only cause of the Scan
    // command.
    app.SetScanRequest(0);
    bool bBusyDuringRun = false;
    // The callback runs while the job waits for the answer, which gives the test its chance to
    // look at the document in the middle of a run.
    ScriptedMessageBoxes boxes([&app, &bBusyDuringRun](QMessageBox& box) {
        if (box.text().startsWith("Recognition failed")) {
            // Autosave and the view keep off the score meanwhile.
            const std::vector<CTonvia4Doc*> running = ScoreDocuments();
            // The size is tested first, so running[0] is read only when exactly one document is
            // there.
            bBusyDuringRun = running.size() == 1 && running[0]->IsBusy();
            app.SetScanRequest(1);
            return int(QMessageBox::Cancel);
        }
        return int(QMessageBox::Ok);
    });
    ModalFailSafe failSafe(120000);
    // Goes in by the application's command, which makes the document itself; that is why the test
    // can ask whether it is gone from the template afterwards.
    app.OnRecognize();
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(bBusyDuringRun);
    EXPECT_TRUE(ScoreDocuments().empty());
    EXPECT_EQ(app.GetFlags() & (APP_FLAGS_RECOGNITION_RUN | APP_FLAG_RECOGNIZE), 0u);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_TRUE(boxes.Texts()[0].startsWith("Recognition failed")) << boxes.Texts()[0].toStdString();
    // The posted Scan command reaches the application (enabled as if a
    // scanner were there), which opens the scan dialog; it is cancelled,
    // as is the scanner choice that may come first.
    bool bScanShown = false;
    // Set up only after OnRecognize has returned. It cancels whichever dialog comes up, notes
    // whether one was the scan dialog, and returns false each time, so a scanner choice before it
    // does not end the wait.
    ModalDriver cancelScan([&bScanShown](TVQtDialog* pDialog) {
        bScanShown = bScanShown || pDialog->objectName() == "CScanDlg";
        pDialog->GetOwner()->OnCancel();
        return false;
    });
    // The flag alone does not enable the command: the actions have to be updated and flushed
    // before the event loop delivers it. The same steps below undo this.
    app.SetFlag(APP_FLAG_SCANNER_AVAILABLE);
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
    EXPECT_TRUE(ProcessEventsUntil([&] { return bScanShown; }));
    app.ClearFlag(APP_FLAG_SCANNER_AVAILABLE);
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
    app.SetScanRequest(0);
}

TEST_F(RecognizePages, RecognisingAnOpenedPageMakesAnUnsavedScoreNamedAfterIt)
{
    CTonvia4App& app = PreparedApp();
    // This and the count are stored settings; both are put back at the end.
    const CString strStoredFolder = app.GetString(PROPERTY_LAST_SCORE_FOLDER);
    const int nRecognitions = app.GetInt(PROPERTY_RECOGNITION_COUNT);
    // Without its trailing '/': the name still goes inside it.
    app.SetString(PROPERTY_LAST_SCORE_FOLDER, m_folder.path().toUtf8().constData());
    const QString strPage = TestDataPath("pages/pieces/piano-1-00-clean-300.tif");
    BeginRecognitionDriver begin;
    ScriptedMessageBoxes boxes;
    ModalFailSafe failSafe(120000);
    // The page opens in the image editor, whose Begin Recognition hands it on.
    ASSERT_NE(dynamic_cast<CImageDoc*>(app.OpenDocumentFile(strPage.toUtf8().constData())), nullptr);
    // The trigger returns after the dialog and the job are through, so the checks can follow at
    // once.
    TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_RECOGNIZE))->trigger();
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(boxes.Texts().empty());
    ASSERT_EQ(begin.Rows(), QStringList{"piano-1-00-clean-300.tif"});
    const std::vector<CTonvia4Doc*> documents = ScoreDocuments();
    ASSERT_EQ(documents.size(), 1u);
    CTonvia4Doc* pDocument = documents[0];
    EXPECT_EQ(app.CountDocuments(TEMPLATE_IMAGE), 0) << "the image closes once its score is there";
    const QString strExpected = m_folder.filePath("piano-1-00-clean-300.zuz");
    EXPECT_EQ(pDocument->GetPathName().ToQString().toStdString(), strExpected.toStdString());
    EXPECT_EQ(pDocument->GetTitle().ToQString().toStdString(), "piano-1-00-clean-300");
    // The name is only a proposal: the path is set and the document modified, but nothing has been
    // written.
    EXPECT_FALSE(QFile::exists(strExpected));
    EXPECT_TRUE(pDocument->IsModified());
    EXPECT_TRUE(PendingRecognitionImage.IsEmpty());
    EXPECT_EQ(app.GetFlags() & APP_FLAG_RECOGNIZE, 0u);
    EXPECT_EQ(app.GetInt(PROPERTY_RECOGNITION_COUNT), nRecognitions + 1);
    // A recognised score is edited with automatic spacing and without automatic beaming.
    const DWORD dwModes = GetToolPaletteState().GetModeFlags();
    // The mask keeps the two bits, and the comparison wants the first set and the second clear.
    EXPECT_EQ(dwModes & (CToolPaletteState::MODE_AUTO_SPACING | CToolPaletteState::MODE_AUTO_BEAMING),
              CToolPaletteState::MODE_AUTO_SPACING);
    ASSERT_TRUE(pDocument->HasOwnScore());
    EXPECT_EQ(pDocument->GetScore()->GetPartCount(), 1);
    EXPECT_NE(pDocument->GetMidi(), nullptr);
    EXPECT_EQ(pDocument->GetRecognitionStatistics().nPages, 1);
    EXPECT_EQ(pDocument->GetRecognitionList(), nullptr);
    // The text was corrected with the English word list of the language
    // setting's default, which the application keeps.
    ASSERT_EQ(app.GetInt(SETTING_OCR_DICTIONARY), 0);
    ASSERT_NE(pDocument->GetRecognitionDictionary(), nullptr);
    // Compares pointers, not words: the document uses the application's own dictionary.
    EXPECT_EQ(pDocument->GetRecognitionDictionary(), app.GetOcrDictionary(0));
    // The window shows the score under the page's name.
    CView* pView = pDocument->GetFirstView();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->GetParentFrame()->m_hWnd->isVisible());
    EXPECT_TRUE(pView->GetParentFrame()->m_hWnd->windowTitle().startsWith("piano-1-00-clean-300"))
        << pView->GetParentFrame()->m_hWnd->windowTitle().toStdString();
    // The first Save asks for a name.
    {
        // The block ends the scripted dialogs with this check. The path is already set, yet Save
        // must still ask, and exactly once.
        apptest::ScriptedFileDialogs dialogs;
        pDocument->OnFileSave();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].mode, FileDialogRequest::Mode::Save);
    }

    // The page recognition benchmark's job on the same page gives the same score.
    RecognitionTestDoc benchDocument;
    CScore benchScore;
    benchScore.SetDocument(&benchDocument);
    CRecogList list;
    // With a null sub-list this is a page, not a header; the list holds nothing else.
    auto* pItem = new CRecogItem(strPage.toUtf8().constData(), 1, nullptr);
    list.AddTail(pItem);
    // This list does not pass through PreparePages, so the test loads the images itself before the
    // job.
    ASSERT_TRUE(pItem->LoadImages(true));
    // The same dictionary as in the application's run, so a difference in the text cannot come
    // from the word list.
    CRecogJob job(&benchScore, &list, pDocument->GetRecognitionDictionary());
    // -1 means still running; a result of 0 or 1 ends the wait.
    std::atomic<int> nResult{-1};
    std::thread runner([&] { nResult = job.Run(nullptr); });
    // The job runs on its own thread while this one keeps handling events until there is a result
    // or the time is up.
    const bool bEnded = ProcessEventsUntil([&] { return nResult.load() >= 0; }, 120000);
    // Joined before the checks: a failed ASSERT leaves the function, and destroying a thread not
    // yet joined would terminate the program. The lambda also refers to the locals here.
    runner.join();
    ASSERT_TRUE(bEnded);
    ASSERT_EQ(nResult, 1);
    EXPECT_EQ(WrittenScore(*pDocument->GetScore()), WrittenScore(benchScore));

    app.SetString(PROPERTY_LAST_SCORE_FOLDER, strStoredFolder);
    app.SetInt(PROPERTY_RECOGNITION_COUNT, nRecognitions);
}

} // namespace
} // namespace tv
