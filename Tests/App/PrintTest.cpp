#include "AppTestSupport.h"
#include "PrintTestSupport.h"
#include "../MIDI/CaptureInstruments.h"
#include "../Playback/CaptureMidiDevices.h"
#include "../Playback/StillEngineTick.h"
#include "../TestData.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/DrumPatternBanner.h"
#include "Score/View/Tonvia4View.h"
#include "MIDI/Timer/MidiEngine.h"
#include "Tonvia4Doc.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/MainFrame.h"
#include "UI/PageLayoutsFile.h"
#include "UI/ScoreSplitter.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace tv {
namespace {

using apptest::PdfPageSizes;
using apptest::ScriptedPrintDialog;

class PrintTest : public testing::Test {
protected:
    PrintTest() : m_bCentred(apptest::PreparedApp().GetVisibleBoolOr(PROPERTY_CENTER_MUSIC_ON_PAGE, true))
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
        CProgressInterface::s_bNoProgressDialog = true;
        QFile::remove(GetPageLayoutsFilePath(false).ToQString());
        SetPageSetupDialogRunner(&CDialogDocumentPageSetup::Run);
        SetAddEmptyPagesDialogRunner([](int& nSystems, int& nMeasures) {
            nSystems = 12;
            nMeasures = 2;
            return IDOK;
        });
        SetHeaderDialogRunner([](tagPageHeader& header) {
            header.title = "Sonata";
            return IDOK;
        });
        m_pDocument = Open("Song.zuz");
    }
    ~PrintTest() override
    {
        SetPageSetupDialogRunner({});
        SetAddEmptyPagesDialogRunner({});
        SetHeaderDialogRunner({});
        apptest::PreparedApp().SetVisibleBool(PROPERTY_CENTER_MUSIC_ON_PAGE, m_bCentred);
        CProgressInterface::s_bNoProgressDialog = false;
        apptest::CloseAllDocuments();
    }

    CTonvia4Doc* Open(const char* pszName, const char* pszFixture = "zuz/score_v586.zuz")
    {
        const QString strPath = m_folder.filePath(pszName);
        QFile::remove(strPath);
        EXPECT_TRUE(QFile::copy(TestDataPath(pszFixture), strPath));
        auto* pDocument =
            dynamic_cast<CTonvia4Doc*>(apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
        EXPECT_NE(pDocument, nullptr);
        QCoreApplication::processEvents();
        return pDocument;
    }
    CTonvia4View* Pane(bool bScorePane) const
    {
        POSITION pos = m_pDocument->GetFirstViewPosition();
        while (pos != nullptr) {
            auto* pView = dynamic_cast<CTonvia4View*>(m_pDocument->GetNextView(pos));
            if (pView != nullptr && (pView->IsScorePane() != FALSE) == bScorePane)
                return pView;
        }
        return nullptr;
    }
    CTonvia4View* View() const { return Pane(true); }
    CScorePageList& Pages() const { return m_pDocument->GetScore()->GetPart(0)->GetPageList(); }
    // Every page of the part on the record's paper.
    void UsePaper(const tagScorePage& page)
    {
        Pages().mode = PAGE_MODE_LOOSE_LEAF;
        Pages().SetDefault(PAGE_ROLE_REGULAR, page);
        m_pDocument->GetScore()->InvalidateLayout(nullptr);
    }
    static TVQtAction* Action(UINT nID)
    {
        TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
        EXPECT_NE(pAction, nullptr) << nID;
        return pAction;
    }
    static bool IsEnabled(UINT nID)
    {
        TVQtAction* pAction = Action(nID);
        pAction->UpdateCommandUI();
        return pAction->isEnabled();
    }
    static void Run(UINT nID)
    {
        Action(nID)->trigger();
        QCoreApplication::processEvents();
    }
    // Save as PDF answered with the file; what the dialog was asked.
    std::vector<FileDialogRequest> SaveAsPdf(const QString& strPath)
    {
        apptest::ScriptedFileDialogs dialogs([strPath](const FileDialogRequest&) {
            FileDialogAnswer answer;
            if (!strPath.isEmpty())
                answer.files << strPath;
            return answer;
        });
        EXPECT_TRUE(IsEnabled(ID_SAVE_AS_PDF));
        Run(ID_SAVE_AS_PDF);
        return dialogs.Requests();
    }
    int LayoutPageCount() const { return static_cast<int>(m_pDocument->GetScore()->GetLayoutPages().size()); }
    // Recognised pages, which the output centres on their paper.
    void UseRecognisedPages()
    {
        Pages().mode = PAGE_MODE_FROM_RECOGNITION;
        Pages().pages.assign(1, Pages().GetDefault(PAGE_ROLE_REGULAR));
        m_pDocument->GetScore()->InvalidateLayout(nullptr);
    }
    COperationHistory& History() const { return m_pDocument->GetHistory(); }
    // The banners on the score pane's viewport.
    std::vector<CDrumPatternBanner*> Banners() const
    {
        std::vector<CDrumPatternBanner*> banners;
        QWidget* pViewport = qobject_cast<QAbstractScrollArea*>(View()->m_hWnd)->viewport();
        for (QWidget* pChild : pViewport->findChildren<QWidget*>("CDrumPatternBanner")) {
            if (auto* pBanner = dynamic_cast<CDrumPatternBanner*>(pChild))
                banners.push_back(pBanner);
        }
        return banners;
    }
    QTemporaryDir m_folder;
    bool m_bCentred;
    CTonvia4Doc* m_pDocument = nullptr;
};

// Save as PDF prints every layout page, without the print dialog, on the
// paper of the current part's page record: a custom record by its size,
// the standard kinds by name, turned for a landscape record. The tool
// modes are back as they were after the job.
TEST_F(PrintTest, SaveAsPdfPrintsEveryPageOnThePapersOfTheRecord)
{
    ASSERT_NE(View(), nullptr);
    apptest::PreparedApp().SetVisibleBool(PROPERTY_CENTER_MUSIC_ON_PAGE, false);
    Run(ID_ADD_EMPTY_PAGES);
    struct Case {
        const char* pszName;
        int nKind;
        int nOrientation;
        int nWidth;
        int nHeight;
        QSize expected;
    };
    const Case cases[] = {
        {"custom letter", PAPER_CUSTOM, ORIENTATION_PORTRAIT, 77724, 100584, QSize(612, 792)},
        {"A4", PAPER_A4, ORIENTATION_PORTRAIT, A4_WIDTH, A4_HEIGHT, QSize(595, 842)},
        {"A4 landscape", PAPER_A4, ORIENTATION_LANDSCAPE, A4_HEIGHT, A4_WIDTH, QSize(842, 595)},
        {"legal", PAPER_LEGAL, ORIENTATION_PORTRAIT, LEGAL_WIDTH, LEGAL_HEIGHT, QSize(612, 1008)},
    };
    const DWORD dwModes = CToolPaletteState::MODE_INSERT | 0x400000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tagScorePage page = Pages().GetDefault(PAGE_ROLE_REGULAR);
        page.paperKind = c.nKind;
        page.orientation = c.nOrientation;
        page.width = c.nWidth;
        page.height = c.nHeight;
        UsePaper(page);
        GetToolPaletteState().SetModeFlags(0xFFFFFFFF, dwModes);
        const int nNextPage = Pages().nextPage;
        const QString strPath = m_folder.filePath(QString(c.pszName) + ".pdf");
        const std::vector<FileDialogRequest> requests = SaveAsPdf(strPath);

        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].mode, FileDialogRequest::Mode::Save);
        EXPECT_TRUE(requests[0].strFilter.contains("*.pdf")) << requests[0].strFilter.toStdString();
        EXPECT_TRUE(requests[0].strStartPath.endsWith("/Song.pdf")) << requests[0].strStartPath.toStdString();
        const std::vector<QSize> sizes = PdfPageSizes(strPath);
        ASSERT_GE(LayoutPageCount(), 2);
        EXPECT_EQ(static_cast<int>(sizes.size()), LayoutPageCount());
        for (const QSize& size : sizes)
            EXPECT_EQ(size, c.expected);
        EXPECT_EQ(GetToolPaletteState().GetModeFlags(), dwModes);
        EXPECT_EQ(Pages().nextPage, nNextPage);
    }
}

// The print command shows the print dialog on the whole page range and
// prints what it is answered; a cancelled dialog or an empty file answer
// prints nothing and leaves the tool modes alone.
TEST_F(PrintTest, ThePrintDialogPrintsItsAnswerAndACancelNothing)
{
    ASSERT_NE(View(), nullptr);
    apptest::PreparedApp().SetVisibleBool(PROPERTY_CENTER_MUSIC_ON_PAGE, false);
    Run(ID_ADD_EMPTY_PAGES);
    const QString strPrinted = m_folder.filePath("printed.pdf");
    {
        ScriptedPrintDialog dialog(strPrinted);
        Run(ID_FILE_PRINT);
        EXPECT_TRUE(dialog.bShown);
    }
    EXPECT_EQ(static_cast<int>(PdfPageSizes(strPrinted).size()), LayoutPageCount());

    const DWORD dwModes = GetToolPaletteState().GetModeFlags();
    const QString strCancelled = m_folder.filePath("cancelled.pdf");
    {
        ScriptedPrintDialog dialog{QString()};
        Run(ID_FILE_PRINT);
        EXPECT_TRUE(dialog.bShown);
    }
    const std::vector<FileDialogRequest> requests = SaveAsPdf(QString());
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_FALSE(QFile::exists(strCancelled));
    EXPECT_EQ(QDir(m_folder.path()).entryList({"*.pdf"}), QStringList{"printed.pdf"});
    EXPECT_EQ(GetToolPaletteState().GetModeFlags(), dwModes);
}

// The image pane prints its partner's score, page for page as the score
// pane does.
TEST_F(PrintTest, TheImagePanePrintsAsTheScorePane)
{
    ASSERT_NE(View(), nullptr);
    ASSERT_NE(Pane(false), nullptr);
    apptest::PreparedApp().SetVisibleBool(PROPERTY_CENTER_MUSIC_ON_PAGE, false);
    Run(ID_ADD_EMPTY_PAGES);
    std::map<bool, std::vector<QSize>> printed;
    for (const bool bScorePane : {true, false}) {
        const QString strPath = m_folder.filePath(bScorePane ? "score.pdf" : "image.pdf");
        apptest::ScriptedFileDialogs dialogs([strPath](const FileDialogRequest&) {
            return FileDialogAnswer{{strPath}, QString()};
        });
        Pane(bScorePane)->OnSaveAsPdf();
        printed[bScorePane] = PdfPageSizes(strPath);
    }
    EXPECT_EQ(static_cast<int>(printed[true].size()), LayoutPageCount());
    EXPECT_EQ(printed[false], printed[true]);
}

// Printing with "Center music on page" prints the centred pages and leaves
// the history as it was: the same undo steps, and the redo step the user
// had is still there to redo.
TEST_F(PrintTest, CentredPrintingKeepsTheUndoAndRedoLists)
{
    ASSERT_NE(View(), nullptr);
    apptest::PreparedApp().SetVisibleBool(PROPERTY_CENTER_MUSIC_ON_PAGE, true);
    UseRecognisedPages();
    Run(ID_SCORE_HEADER);
    Run(ID_ADD_EMPTY_PAGES);
    Run(ID_EDIT_UNDO);
    ASSERT_EQ(History().GetUndoCount(), 1u);
    ASSERT_EQ(History().GetRedoCount(), 1u);
    const CMultiOperation* pCurrent = History().GetCurrentOperation();
    const CScorePageList before = Pages();
    const bool bModified = m_pDocument->IsModified() != FALSE;

    const QString strPath = m_folder.filePath("centred.pdf");
    SaveAsPdf(strPath);

    EXPECT_GE(PdfPageSizes(strPath).size(), 1u);
    EXPECT_EQ(History().GetCurrentOperation(), pCurrent);
    EXPECT_EQ(History().GetUndoCount(), 1u);
    EXPECT_EQ(History().GetRedoCount(), 1u);
    EXPECT_EQ(m_pDocument->IsModified() != FALSE, bModified);
    ASSERT_EQ(Pages().pages.size(), before.pages.size());
    EXPECT_TRUE(Pages().pages[0] == before.pages[0]);
    // The kept redo step still applies.
    const int nPagesBefore = LayoutPageCount();
    Run(ID_EDIT_REDO);
    EXPECT_EQ(History().GetRedoCount(), 0u);
    EXPECT_GT(LayoutPageCount(), nPagesBefore);
}

// The PDF file proposed is the document's path with ".pdf" for its own
// extension; a dot in a folder name is no extension.
TEST_F(PrintTest, ThePdfNameIsTheDocumentsWithItsExtension)
{
    ASSERT_NE(View(), nullptr);
    struct Case {
        const char* pszPath;
        const char* pszProposed;
    };
    const Case cases[] = {
        {"/music/song.zuz", "/music/song.pdf"},
        {"/music/song.v2.zuz", "/music/song.v2.pdf"},
        {"/my.music/song", "/my.music/song.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPath);
        m_pDocument->SetPathName(c.pszPath, FALSE);
        apptest::ScriptedFileDialogs dialogs;
        EXPECT_EQ(View()->GetPrintFileName(), CString());
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].strStartPath, QString(c.pszProposed));
    }
    // A score never saved takes the last score folder and its title.
    m_pDocument = apptest::PreparedApp().GetScoreTemplate()->CreateDocumentFromPart(
        m_pDocument, m_pDocument->GetScore()->GetPart(0));
    ASSERT_NE(m_pDocument, nullptr);
    ASSERT_TRUE(m_pDocument->GetPathName().IsEmpty());
    ASSERT_NE(View(), nullptr);
    const CString strFolder = apptest::PreparedApp().GetString(PROPERTY_LAST_SCORE_FOLDER);
    apptest::PreparedApp().SetString(PROPERTY_LAST_SCORE_FOLDER, m_folder.path().toUtf8().constData());
    m_pDocument->GetScore()->SetTitle("Op. 2");
    apptest::ScriptedFileDialogs dialogs;
    EXPECT_EQ(View()->GetPrintFileName(), CString());
    apptest::PreparedApp().SetString(PROPERTY_LAST_SCORE_FOLDER, strFolder);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].strStartPath, m_folder.filePath("Op. 2.pdf"));
}

// While the score plays, Save as PDF waits.
TEST_F(PrintTest, SaveAsPdfIsDisabledWhileTheScorePlays)
{
    ASSERT_TRUE(InitMidiEngine(nullptr));
    playback_test::CaptureMidiDevices devices{2};
    const playback_test::StillEngineTick still;
    ASSERT_NE(m_pDocument->GetMidi(), nullptr);
    playback_test::RouteAllToCapture(*m_pDocument->GetMidi());
    ASSERT_TRUE(IsEnabled(ID_SAVE_AS_PDF));
    m_pDocument->PlayPause();
    ASSERT_TRUE(m_pDocument->IsMidiPlaying());
    EXPECT_FALSE(IsEnabled(ID_SAVE_AS_PDF));
    m_pDocument->Stop();
    EXPECT_TRUE(IsEnabled(ID_SAVE_AS_PDF));
}

// Print preview keeps the main view's state and shows whole pages side by
// side with the hand tool alone; a second entry keeps what the first kept;
// Main View brings back the split, the page arrangement, the zoom, the
// tool modes and the scroll position.
TEST_F(PrintTest, PrintPreviewAndMainViewBringBackTheMainView)
{
    CTonvia4View* pView = View();
    ASSERT_NE(pView, nullptr);
    auto* pSplitter = dynamic_cast<CScoreSplitter*>(pView->GetParent());
    ASSERT_NE(pSplitter, nullptr);
    Run(ID_ADD_EMPTY_PAGES);
    pSplitter->ShowBothPanes();
    pSplitter->SetFirstPaneSize(150);
    QCoreApplication::processEvents();
    const int nFirstPane = pSplitter->GetFirstPaneSize();
    CScore& score = *m_pDocument->GetScore();
    score.SetPageArrangement(1);
    pView->SetZoom(1.7);
    const double dZoom = pView->GetZoom();
    const DWORD dwModes = CToolPaletteState::MODE_INSERT | 0x800000;
    GetToolPaletteState().SetModeFlags(0xFFFFFFFF, dwModes);
    pView->ScrollHorizontal(SB_THUMBTRACK, 120);
    pView->ScrollVertical(SB_THUMBTRACK, 900);
    const CPoint ptScroll = pView->GetScrollPosition();
    ASSERT_NE(ptScroll, CPoint(0, 0));

    ASSERT_TRUE(IsEnabled(ID_FILE_PRINT_PREVIEW));
    Run(ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(pView->IsInPrintPreview());
    EXPECT_FALSE(IsEnabled(ID_FILE_PRINT_PREVIEW));
    EXPECT_FALSE(IsEnabled(ID_DISPLAY_FULL_PAGES));
    EXPECT_EQ(score.GetPageArrangement(), 0);
    EXPECT_EQ(GetToolPaletteState().GetModeFlags(), CToolPaletteState::MODE_HAND);
    EXPECT_NE(pView->GetZoom(), dZoom);
    EXPECT_EQ(pSplitter->GetVisiblePanes(), CScoreSplitter::PANES_SCORE_ONLY);
    EXPECT_EQ(apptest::MainWindow().GetCurrentMode(), MODE_PRINT_PREVIEW);

    pView->OnFilePrintPreview();
    ASSERT_TRUE(IsEnabled(ID_RETURN_TO_MAIN_VIEW));
    Run(ID_RETURN_TO_MAIN_VIEW);
    EXPECT_FALSE(pView->IsInPrintPreview());
    EXPECT_TRUE(IsEnabled(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(pSplitter->GetFirstPaneSize(), nFirstPane);
    EXPECT_EQ(score.GetPageArrangement(), 1);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), dZoom);
    EXPECT_EQ(GetToolPaletteState().GetModeFlags(), dwModes);
    EXPECT_EQ(pView->GetScrollPosition(), ptScroll);
    EXPECT_EQ(apptest::MainWindow().GetCurrentMode(), MODE_SCORE);

    // Without a kept state Main View changes nothing of the view.
    Run(ID_RETURN_TO_MAIN_VIEW);
    EXPECT_EQ(score.GetPageArrangement(), 1);
    EXPECT_EQ(pView->GetScrollPosition(), ptScroll);
}

// The image pane enters print preview through the score pane and marks
// itself as in it until Main View.
TEST_F(PrintTest, TheImagePaneEntersAndLeavesThroughTheScorePane)
{
    CTonvia4View* pImagePane = Pane(false);
    ASSERT_NE(pImagePane, nullptr);
    pImagePane->OnFilePrintPreview();
    EXPECT_TRUE(pImagePane->IsInPrintPreview());
    EXPECT_TRUE(View()->IsInPrintPreview());
    pImagePane->OnReturnToMainView();
    EXPECT_FALSE(pImagePane->IsInPrintPreview());
    EXPECT_FALSE(View()->IsInPrintPreview());
}

// One bar for a drum kit on a percussion staff.
constexpr const char* DRUM_PATTERN_SCORE = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
  <part-list><score-part id="P1"><part-name>Drums</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>
        <clef><sign>percussion</sign></clef></attributes>
      <note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched>
        <duration>4</duration><type>whole</type></note>
    </measure>
  </part>
</score-partwise>
)";

// A score of one percussion staff opens with the banner at the top of the
// score pane; its command buttons are enabled as their commands are, and
// Cancel hides it. Other scores have none.
TEST_F(PrintTest, ADrumPatternOpensWithItsBanner)
{
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(Banners().size(), 0u);
    const QString strPath = m_folder.filePath("drums.musicxml");
    QFile xml(strPath);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(DRUM_PATTERN_SCORE);
    xml.close();
    m_pDocument = dynamic_cast<CTonvia4Doc*>(apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
    ASSERT_NE(m_pDocument, nullptr);
    QCoreApplication::processEvents();
    const std::vector<CDrumPatternBanner*> banners = Banners();
    ASSERT_EQ(banners.size(), 1u);
    CDrumPatternBanner* pBanner = banners[0];
    EXPECT_TRUE(pBanner->isVisible());
    EXPECT_EQ(pBanner->geometry().top(), 0);
    EXPECT_EQ(pBanner->GetOpenMapButton()->text(), "Open Map");
    EXPECT_EQ(pBanner->GetSavePatternButton()->text(), "Save Pattern");
    // "Save Pattern" runs the document's drum-track command, which the
    // percussion note enables.
    TVQtAction* pSavePattern = TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_CREATE_DRUM_TRACK));
    ASSERT_NE(pSavePattern, nullptr);
    pSavePattern->UpdateCommandUI();
    EXPECT_TRUE(pBanner->GetSavePatternButton()->isEnabled());
    // "Open Map" follows the percussion map command, which the drum staff
    // enables.
    TVQtAction* pOpenMap = TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_PERCUSSION_MAP));
    ASSERT_NE(pOpenMap, nullptr);
    pOpenMap->UpdateCommandUI();
    EXPECT_TRUE(pBanner->GetOpenMapButton()->isEnabled());
    pBanner->GetCancelButton()->click();
    EXPECT_FALSE(pBanner->isVisible());
}

} // namespace
} // namespace tv
