/*
 * Checks the conversion of a PDF into a multi-page TIFF in layers: the path rule, the reading of
 * progress text, a single converter run, and the whole ConvertPdfToTiff call with its dialogs and
 * messages. Most runs use shell scripts as fake converters, so that an exit status, a crash or a
 * half-written file can be produced at will; a few start the real program on generated PDFs.
 * ConvertPdfToTiff blocks until it has a result, so message capture and dialog drivers must exist
 * before the call. The converter folder is static state shared by the tests, so a test that sets
 * it also resets it.
 */
#include "ImageEditor/PdfToTiff.h"

#include "ImageEditor/PDFtoTIFFDlg.h"
#include "ImageEditor/PdfConversionRun.h"
#include "ImageEditor/PdfToTiffFileExistDlg.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "../Recognition/CapturedMessageBoxes.h"
#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "FakePdfConverter.h"
#include "ImageEditorShots.h"
#include "TestPdfFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tv {
namespace {

// The real converter, where the build put it.
class RealConverter {
public:
    RealConverter() { CPdfConversionRun::SetConverterFolder(TV_PDF_CONVERTER_DIR); }
    // Runs also when an ASSERT leaves the test early. The folder is a static setting, so without
    // this reset the next test would start with it.
    ~RealConverter() { CPdfConversionRun::SetConverterFolder(QString()); }
};

TEST(PdfToTiffPath, ExtensionPdfInAnyCaseBecomesTif)
{
    struct Case {
        const char* pszPdf;
        const char* pszTiff;   // null: not converted
    };
    // Just the ending of the file name counts: "Etude.v2.pdf" loses ".pdf" and keeps ".v2". A name
    // that consists of the extension alone is refused.
    const Case cases[] = {
        {"Scores/Etude.pdf", "Scores/Etude.tif"},
        {"Scores/Etude.PDF", "Scores/Etude.tif"},
        {"/a/b/Etude.Pdf", "/a/b/Etude.tif"},
        {"Etude.pdf", "Etude.tif"},
        {"my.scores/Etude.v2.pdf", "my.scores/Etude.v2.tif"},
        {"Scores/Etude.tif", nullptr},
        {"Scores/Etude.pdfx", nullptr},
        {"Scores/Etude.pd", nullptr},
        {"Scores/Etude", nullptr},
        {"old.pdf/Etude", nullptr},   // the '.' lies in a folder name
        {"Scores/.pdf", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPdf);
        // The marker text shows that a refused path leaves the output string untouched.
        CString strTiff("unchanged");
        EXPECT_EQ(GetTiffPathForPdf(c.pszPdf, &strTiff), c.pszTiff != nullptr);
        EXPECT_EQ(strTiff, c.pszTiff != nullptr ? c.pszTiff : "unchanged");
    }
}

TEST(PdfConversionProgress, TheLastWholeProgressLineOfAChunkWins)
{
    struct Case {
        const char* pszChunk;
        int nPage;
        int nTotal;
    };
    // Page 0 of 1 is the result when no line matches. Page and total are stored one after the
    // other, so a match that breaks off can update one of them: in the last row the first line
    // gives 2 of 3, then the second line stores page 4 and fails on its overflowing total, which
    // leaves 4 and 3.
    const Case cases[] = {
        {"", 0, 1},
        {"Converting...\n", 0, 1},
        {"Processing page 3 of 7...\n", 3, 7},
        {"Processing page 1 of 3...\nProcessing page 2 of 3...\n", 2, 3},
        // Three characters must follow the total on its line.
        {"Processing page 2 of 10", 0, 1},
        {"Processing page 2 of 10\n...", 0, 1},
        {"Processing page 2 of 10 more", 2, 10},
        // Half a line in either chunk of a split line.
        {"Processing page 2 of ", 0, 1},
        {"4...\n", 0, 1},
        // A bad number ends its match; what it read before stays.
        {"Processing page  of 5...\n", 0, 1},
        {"Processing page 4 of ...\n", 4, 1},
        {"Processing page 99999999999 of 5...\n", 0, 1},
        {"Processing page 2 of 3...\nProcessing page 4 of 99999999999...\n", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszChunk);
        // Starting at -1, a value that is not a result in any row, makes an output that
        // ParseProgress fails to write show up even for the empty chunk.
        int nPage = -1;
        int nTotal = -1;
        CPdfConversionRun::ParseProgress(c.pszChunk, &nPage, &nTotal);
        EXPECT_EQ(nPage, c.nPage);
        EXPECT_EQ(nTotal, c.nTotal);
    }
}

TEST(PdfConversionProgress, TheFirstChunkOpensTheRangeAndEveryChunkSetsTheStep)
{
    {
        CProgressInterface progress(CProgressInterface::Task{});
        CPdfConversionRun run(&progress, "a.pdf", "a.tif");
        // HandleOutput is called directly, without a process, so the test decides exactly where
        // one chunk ends and the next begins.
        run.HandleOutput("Processing page 1 of 3...\nProcessing page 2 of 3...\n");
        EXPECT_TRUE(run.HasBegun());
        // The total 3 sets the range and the last page read, 2, sets the step.
        EXPECT_DOUBLE_EQ(progress.GetPosition(), 2.0 / 3.0);
        run.HandleOutput("Processing page 3 of 3...\n");
        EXPECT_DOUBLE_EQ(progress.GetPosition(), 1.0);
        // A chunk without a line sets the step back to 0.
        run.HandleOutput("warning: odd font\n");
        EXPECT_DOUBLE_EQ(progress.GetPosition(), 0.0);
    }
    {
        // A first chunk without a line opens a range of one step; later
        // totals do not change it.
        CProgressInterface progress(CProgressInterface::Task{});
        CPdfConversionRun run(&progress, "a.pdf", "a.tif");
        run.HandleOutput("starting\n");
        EXPECT_TRUE(run.HasBegun());
        run.HandleOutput("Processing page 1 of 4...\n");
        // The first chunk parsed as page 0 of 1, so the range is 1. Page 1 fills it, 1 / 1, where
        // a range taken from this chunk would give 1 / 4.
        EXPECT_DOUBLE_EQ(progress.GetPosition(), 1.0);
    }
}

TEST(PdfConversionRun, FakeConvertersEndRunsByTheirOutcome)
{
    struct Case {
        const char* pszName;
        const char* pszBody;
        bool bResult;
        bool bBegun;
        double dLastPosition;   // the bar's last position
    };
    // The sleeps make the two writes arrive as separate reads. Neither half of the split line
    // parses, so that bar stays at 0 although the run has begun. Success follows the way the
    // process ends and not its output: "no output" succeeds without having begun, while the last
    // two cases fail with the bar still at 1 / 2. There, kill -SEGV $$ makes the script end by a
    // signal instead of an exit status.
    const Case cases[] = {
        {"two pages in one chunk", "printf 'Processing page 1 of 3...\\nProcessing page 2 of 3...\\n'", true, true, 2.0 / 3},
        {"one line a chunk", "echo 'Processing page 1 of 4...'; sleep 0.3; echo 'Processing page 2 of 4...'", true, true, 0.5},
        {"a line split across two reads", "printf 'Processing page 1 of '; sleep 0.3; printf '4...\\n'", true, true, 0.0},
        {"no output", "exit 0", true, false, 0.0},
        {"exit status 1", "echo 'Processing page 1 of 2...'; exit 1", false, true, 0.5},
        {"a crash", "echo 'Processing page 1 of 2...'; kill -SEGV $$", false, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        FakeConverter converter(c.pszBody);
        CProgressInterface progress(CProgressInterface::Task{});
        CPdfConversionRun run(&progress, "in.pdf", "out.tif");
        EXPECT_EQ(run.Run(), c.bResult);
        EXPECT_EQ(run.HasBegun(), c.bBegun);
        EXPECT_NEAR(progress.m_dPos, c.dLastPosition, 1e-9);
        // Expected in the silent case too, so the status text cannot depend on a first chunk of
        // output.
        EXPECT_EQ(progress.GetStatusText(), "Converting PDF pages to TIFF pages");
    }
}

TEST(PdfConversionRun, TheConverterGetsItsArgumentsUnparsedInItsOwnFolder)
{
    FakeConverter converter("exit 0");
    // Paths a shell would split, expand or take for options.
    const QString strPdf = "-r 'x'; $(touch pwned) \"a\".pdf";
    const QString strTiff = "-gray `id` *.tif";
    CProgressInterface progress(CProgressInterface::Task{});
    CPdfConversionRun run(&progress, strPdf, strTiff);
    EXPECT_TRUE(run.Run());
    // The first entry is the working folder, compared in canonical form because a temporary path
    // can lead through a symbolic link. The arguments follow one by one, so a split or expanded
    // path would change the list. Their order also makes the TIFF path the sixth argument, after
    // four option words and the PDF, which is why the fake scripts write to $6.
    EXPECT_EQ(converter.CallLines(),
              QStringList({QDir(converter.Folder()).canonicalPath(), "-r", "350", "-gray", "-multipage", strPdf, strTiff}));
    // The converter works in its own folder, so a shell that expanded $(touch pwned) would have
    // left the file there.
    EXPECT_FALSE(QFile::exists(QDir(converter.Folder()).filePath("pwned")));
}

TEST(PdfConversionRun, AMissingConverterFailsAtOnce)
{
    QTemporaryDir empty;
    // An existing but empty folder makes the start of the program itself fail. The checks below
    // are EXPECTs, which do not leave the test, so the reset at its end is reached.
    CPdfConversionRun::SetConverterFolder(empty.path());
    CProgressInterface progress(CProgressInterface::Task{});
    CPdfConversionRun run(&progress, "in.pdf", "out.tif");
    EXPECT_FALSE(run.Run());
    EXPECT_FALSE(run.HasBegun());
    CPdfConversionRun::SetConverterFolder(QString());
}

TEST(ConvertPdfToTiff, TheConverterMakesOneGreyPageAt350DpiForEveryPdfPage)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("Etude.pdf");
    test::WriteTestPdf(pdf, 3);
    RealConverter converter;
    test::CapturedMessageBoxes boxes;
    ModalFailSafe failSafe(20000);
    CString strTiff;
    ASSERT_TRUE(GetTiffPathForPdf(pdf.toUtf8().constData(), &strTiff));
    // An ASSERT, because the page checks below make no sense without a converted file.
    ASSERT_TRUE(ConvertPdfToTiff(pdf.toUtf8().constData(), strTiff));
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(boxes.texts.empty());

    WORD nStatus = 0;
    test::ShellPtr pages(LoadImageFile(strTiff, &nStatus));
    ASSERT_NE(pages, nullptr);
    // The loop indexes three pages, so the count has to hold before it starts.
    ASSERT_EQ(GetShellCount(pages.get()), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DibImage* pPage = GetShellImage(pages.get(), i);
        EXPECT_EQ(GetImageBitCount(pPage), 8);
        EXPECT_EQ(GetImageWidth(pPage), 2975);   // 8.5 x 350
        EXPECT_EQ(GetImageHeight(pPage), 3850);   // 11 x 350
        EXPECT_EQ(GetXResolution(pPage), 350);
        EXPECT_EQ(GetYResolution(pPage), 350);
        // Ink reads 0 and paper 255: inside the square, and just beyond it.
        const int nEdge = 350 * (i + 2);
        // The black square on page i ends i + 2 inches from the top and left, so nEdge is 700,
        // 1050 and 1400. The growing size also proves the page order: pixel (720, 720) is paper on
        // the first page but would be ink on the second. The distance of 20 pixels keeps the
        // samples away from a blended edge.
        EXPECT_EQ(GetImageRow(pPage, 400)[400], 0);
        EXPECT_EQ(GetImageRow(pPage, nEdge - 20)[nEdge - 20], 0);
        EXPECT_EQ(GetImageRow(pPage, nEdge + 20)[nEdge + 20], 255);
    }
    // Nothing but the TIFF is left beside the PDF.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"Etude.pdf", "Etude.tif"}));
}

TEST(ConvertPdfToTiff, TheConverterPrintsEachProgressLineAsItsPageStarts)
{
    QTemporaryDir dir;
    test::WriteTestPdf(dir.filePath("a.pdf"), 3);
    // The program is started without CPdfConversionRun, so that the raw chunks and their timing
    // can be seen.
    QProcess process;
    process.setProgram(QDir(TV_PDF_CONVERTER_DIR).filePath(CPdfConversionRun::PROGRAM_NAME));
    process.setArguments({"-r", "350", "-gray", "-multipage", dir.filePath("a.pdf"), dir.filePath("a.tif")});
    std::vector<QByteArray> chunks;
    bool bFirstWhileRunning = false;
    // Connected before the start, so no output can be missed. The state is recorded for the first
    // chunk alone, since later ones may arrive when the TIFF already exists.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        if (chunks.empty())
            bFirstWhileRunning = process.state() == QProcess::Running && !QFile::exists(dir.filePath("a.tif"));
        // Reading takes the bytes out of the buffer, so no text is counted twice when the chunks
        // are joined.
        chunks.push_back(process.readAllStandardOutput());
    });
    process.start();
    // No event loop runs here: waitForFinished itself reads the pipe and emits the signal that
    // fills chunks.
    ASSERT_TRUE(process.waitForFinished(20000));
    // An exit code has a meaning only after a normal exit, so the status is checked as well.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Where the chunks break depends on timing, so the text is compared after joining them.
    QByteArray all;
    for (const QByteArray& chunk : chunks)
        all += chunk;
    EXPECT_EQ(all, "Processing page 1 of 3...\nProcessing page 2 of 3...\nProcessing page 3 of 3...\n");
    // Flushed line by line: the first arrives before the file is written.
    EXPECT_TRUE(bFirstWhileRunning);
    // Output held back until the program ends would arrive in one piece.
    EXPECT_GE(chunks.size(), 2u);
}

TEST(ConvertPdfToTiff, DamagedPdfsFailWithAMessageAndLeaveNoTiff)
{
    QTemporaryDir dir;
    test::WriteTestPdf(dir.filePath("good.pdf"), 2);
    const QByteArray good = ReadPdfTestFile(dir.filePath("good.pdf"));
    QByteArray flipped = good;
    // Starting at a quarter of the size keeps the beginning of the file, so it still looks like a
    // PDF. In a file of 1000 bytes, bytes 250, 257, 264 and so on change; XOR with a nonzero value
    // alters each byte it touches.
    for (qsizetype i = flipped.size() / 4; i < flipped.size(); i += 7)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    const std::pair<const char*, QByteArray> damaged[] = {
        {"empty", QByteArray()},
        {"cut in half", good.left(good.size() / 2)},
        {"header only", QByteArray("%PDF-1.4\n")},
        {"bytes flipped", flipped},
        {"not a pdf", QByteArray(5000, 'x')},
    };
    RealConverter converter;
    for (const auto& [pszName, bytes] : damaged) {
        SCOPED_TRACE(pszName);
        const QString pdf = dir.filePath(QString(pszName) + ".pdf");
        const QString tiff = dir.filePath(QString(pszName) + ".tif");
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out the buffered bytes before another process opens the file.
        file.close();
        // Created anew in each round, so the comparison below sees the messages of this file
        // alone.
        test::CapturedMessageBoxes boxes;
        ModalFailSafe failSafe(20000);
        const bool bResult = ConvertPdfToTiff(pdf.toUtf8().constData(), tiff.toUtf8().constData());
        EXPECT_FALSE(failSafe.Fired());
        // Whether a damaged file can be repaired is left to the converter; the test accepts both
        // results, but each must be consistent with what lies on disk.
        if (bResult) {
            // A damage the reader repairs must still give readable pages.
            int nCount = 0;
            // The function returns a status, with 0 for success. nCount starts at 0, so a count
            // that was not written fails the next check.
            EXPECT_EQ(GetImageFilePageCount(tiff.toUtf8().constData(), &nCount), 0);
            EXPECT_GE(nCount, 1);
            continue;
        }
        EXPECT_EQ(boxes.texts, std::vector<QString>({"PDF to Tiff conversion failed."}));
        EXPECT_FALSE(QFile::exists(tiff));
    }
    // No temporary file is left behind by any run.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_TRUE(name.endsWith(".pdf") || name.endsWith(".tif")) << name.toStdString();
}

TEST(ConvertPdfToTiff, FailedRunsShowTheMessageAndRemoveWhatTheyLeft)
{
    struct Case {
        const char* pszName;
        const char* pszBody;
    };
    // TIFF names a valid file that comes with the fake converter, and $6 is the path it is told to
    // write. The first two scripts leave a file and then fail, which tests the cleanup. The last
    // two exit with 0, which shows that a good exit status is not enough: a readable TIFF must
    // exist too.
    const Case cases[] = {
        {"exit status 1 after writing", "cp \"$TIFF\" \"$6\"; exit 1"},
        {"a crash after writing half a file", "head -c 100 \"$TIFF\" > \"$6\"; kill -SEGV $$"},
        {"a normal exit that leaves no TIFF", "exit 0"},
        {"a normal exit that leaves no readable TIFF", "echo junk > \"$6\"; exit 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new folder for each case, so no file from the case before can raise the question about
        // an existing TIFF.
        QTemporaryDir dir;
        const QString tiff = dir.filePath("Etude.tif");
        FakeConverter converter(c.pszBody);
        NoProgressDialogRun direct;
        test::CapturedMessageBoxes boxes;
        EXPECT_FALSE(ConvertPdfToTiff(dir.filePath("Etude.pdf").toUtf8().constData(), tiff.toUtf8().constData()));
        // Makes sure that the failure came from the run and not from a check before it.
        EXPECT_TRUE(converter.WasCalled());
        EXPECT_EQ(boxes.texts, std::vector<QString>({"PDF to Tiff conversion failed."}));
        EXPECT_FALSE(QFile::exists(tiff));
    }
    // A missing converter fails the same way.
    QTemporaryDir empty;
    CPdfConversionRun::SetConverterFolder(empty.path());
    NoProgressDialogRun direct;
    test::CapturedMessageBoxes boxes;
    EXPECT_FALSE(ConvertPdfToTiff(empty.filePath("a.pdf").toUtf8().constData(), empty.filePath("a.tif").toUtf8().constData()));
    EXPECT_EQ(boxes.texts.size(), 1u);
    CPdfConversionRun::SetConverterFolder(QString());
}

TEST(ConvertPdfToTiff, ANormalExitWithPagesSucceedsWithoutOutput)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath("Etude.tif");
    FakeConverter converter("cp \"$TIFF\" \"$6\"");
    test::CapturedMessageBoxes boxes;
    ModalFailSafe failSafe(10000);
    // Etude.pdf is not created in this folder. The call passes its path on without needing the
    // file, so a fake converter can do without a PDF.
    EXPECT_TRUE(ConvertPdfToTiff(dir.filePath("Etude.pdf").toUtf8().constData(), tiff.toUtf8().constData()));
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(boxes.texts.empty());
    // Equal byte for byte: the converter's file reaches its place without being rewritten.
    EXPECT_EQ(ReadPdfTestFile(tiff), ReadPdfTestFile(QDir(converter.Folder()).filePath("valid.tif")));
}

// Answers the existing-file question: checks the button of the choice
// (-1: none) and presses OK or Cancel.
class FileExistAnswer {
public:
    // The driver hands modal dialogs to this function. Returning false leaves a dialog alone, so
    // the driver can serve beside other dialogs such as the progress display; true reports that it
    // was answered.
    FileExistAnswer(int nChoice, QDialogButtonBox::StandardButton button)
        : m_driver([this, nChoice, button](TVQtDialog* pDialog) {
            if (dynamic_cast<CPdfToTiffFileExistDlg*>(pDialog->GetOwner()) == nullptr)
                return false;
            ++m_nAsked;
            // Path and title are read before the click below, because the click closes the dialog.
            m_strShownPath = qobject_cast<QLineEdit*>(GetDlgItem(pDialog, CPdfToTiffFileExistDlg::IDC_FILE_PATH))->text();
            m_strTitle = pDialog->windowTitle();
            SaveShotIfAsked(pDialog, "pdf-file-exists");
            // Adding the choice to the first button's id needs radio ids that follow one another
            // in the order of the CHOICE_ values, beginning with CHOICE_CONVERT_AGAIN as 0. With
            // -1 the dialog's own preset stays and is what gets tested.
            if (nChoice >= 0)
                qobject_cast<QRadioButton*>(GetDlgItem(pDialog, CPdfToTiffFileExistDlg::IDC_CONVERT_AGAIN + nChoice))
                    ->setChecked(true);
            pDialog->buttonBox()->button(button)->click();
            return true;
        })
    {
    }

    int m_nAsked = 0;
    QString m_strShownPath;
    QString m_strTitle;

private:
    // Declared last, so it is built after the fields its function writes to and destroyed before
    // them. The function holds this, so the object must stay where it was created.
    ModalDriver m_driver;
};

TEST(ConvertPdfToTiff, AnEarlierTiffIsKeptReplacedOrLeftAsTheUserAnswers)
{
    struct Case {
        const char* pszName;
        int nChoice;
        QDialogButtonBox::StandardButton button;
        bool bResult;
        bool bConverterRuns;
    };
    // The cancel case also selects the earlier file: if the button were ignored, the call would
    // return true and the case would fail.
    const Case cases[] = {
        {"the preset choice converts again", -1, QDialogButtonBox::Ok, true, true},
        {"keep the earlier file", CPdfToTiffFileExistDlg::CHOICE_USE_EXISTING, QDialogButtonBox::Ok, true, false},
        {"cancel", CPdfToTiffFileExistDlg::CHOICE_USE_EXISTING, QDialogButtonBox::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QTemporaryDir dir;
        const QString tiff = dir.filePath("Etude.tif");
        QFile earlier(tiff);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // This text is no TIFF, just a mark that tells afterwards whether the file was replaced.
        earlier.write("earlier");
        earlier.close();
        FakeConverter converter("cp \"$TIFF\" \"$6\"");
        NoProgressDialogRun direct;
        test::CapturedMessageBoxes boxes;
        ModalFailSafe failSafe;
        FileExistAnswer answer(c.nChoice, c.button);
        EXPECT_EQ(ConvertPdfToTiff(dir.filePath("Etude.pdf").toUtf8().constData(), tiff.toUtf8().constData()), c.bResult);
        EXPECT_FALSE(failSafe.Fired());
        EXPECT_EQ(answer.m_nAsked, 1);
        EXPECT_EQ(answer.m_strShownPath, tiff);
        EXPECT_EQ(answer.m_strTitle, "PDF to Tiff conversion");
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(converter.WasCalled(), c.bConverterRuns);
        // Compares two conditions: the mark must survive exactly in the cases where the converter
        // does not run.
        EXPECT_EQ(ReadPdfTestFile(tiff) == "earlier", !c.bConverterRuns);
    }
}

TEST(ConvertPdfToTiff, AnEarlierTiffThatCannotBeDeletedFailsTheConversion)
{
    // A read-only folder keeps its files from their owner; root needs the
    // immutable attribute instead.
    QTemporaryDir dir;
    const QString tiff = dir.filePath("Etude.tif");
    WriteSmallTiff(tiff);
    const bool bRoot = geteuid() == 0;
    // Not each file system supports the attribute, and setting it can be forbidden. The test is
    // skipped before the folder's permissions change, so nothing has to be undone.
    if (bRoot && QProcess::execute("chattr", {"+i", tiff}) != 0)
        GTEST_SKIP() << "no immutable files here";
    // Deleting a file changes its folder, so taking the write permission from the folder is what
    // blocks the deletion, not the permissions of the file.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    FakeConverter converter("cp \"$TIFF\" \"$6\"");
    test::CapturedMessageBoxes boxes;
    ModalFailSafe failSafe;
    FileExistAnswer answer(CPdfToTiffFileExistDlg::CHOICE_CONVERT_AGAIN, QDialogButtonBox::Ok);
    EXPECT_FALSE(ConvertPdfToTiff(dir.filePath("Etude.pdf").toUtf8().constData(), tiff.toUtf8().constData()));
    // Put back before the checks, along with the immutable attribute below, or QTemporaryDir could
    // not remove the folder at the end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (bRoot)
        QProcess::execute("chattr", {"-i", tiff});
    EXPECT_EQ(answer.m_nAsked, 1);
    // The earlier file has to be deleted before the converter starts, so a failed deletion ends
    // the call without a run.
    EXPECT_FALSE(converter.WasCalled());
    EXPECT_EQ(boxes.texts, std::vector<QString>({"PDF to Tiff conversion failed."}));
    EXPECT_TRUE(QFile::exists(tiff));
}

TEST(ConvertPdfToTiff, WhatLayAtTheTiffPathUnopenedIsNotRemovedWhenTheRunFails)
{
    // A folder under the TIFF's name: no earlier conversion to ask about,
    // and the converter's file cannot take its place.
    QTemporaryDir dir;
    const QString tiff = dir.filePath("Etude.tif");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Etude.tif"));
    FakeConverter converter("cp \"$TIFF\" \"$6\"");
    NoProgressDialogRun direct;
    test::CapturedMessageBoxes boxes;
    EXPECT_FALSE(ConvertPdfToTiff(dir.filePath("Etude.pdf").toUtf8().constData(), tiff.toUtf8().constData()));
    EXPECT_TRUE(converter.WasCalled());
    EXPECT_EQ(boxes.texts, std::vector<QString>({"PDF to Tiff conversion failed."}));
    // A cleanup that removed whatever stands at the TIFF path would have taken the folder.
    EXPECT_TRUE(QFileInfo(tiff).isDir());
}

TEST(ConvertPdfToTiff, CancelStopsTheConverterAndLeavesNoTiff)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath("Etude.tif");
    // The first line moves the bar to 1 / 5, which is the signal to cancel, and the partial file
    // gives the cleanup something to remove. exec replaces the shell with sleep under the same
    // process id, so stopping the child stops the sleep as well and leaves no process behind.
    FakeConverter converter("echo 'Processing page 1 of 5...'; head -c 100 \"$TIFF\" > \"$6\"; exec sleep 30");
    test::CapturedMessageBoxes boxes;
    ModalFailSafe failSafe(10000);
    bool bNoticeShown = false;
    QString strNoticePdf;
    // Cancel once the first page is reported, while the notice is up.
    ModalDriver cancel([&](TVQtDialog* pDialog) {
        // A position above 0 means that the first progress line has been handled. Until then the
        // function returns false and waits for a later call.
        auto* pProgress = dynamic_cast<CProgressInterface*>(pDialog->GetOwner());
        if (pProgress == nullptr || pProgress->GetPosition() <= 0.0)
            return false;
        // The notice is not the dialog handed to the driver, so it is looked up among the
        // top-level windows, and its path is read before the cancel ends the call.
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->objectName() == "CPDFtoTIFFDlg" && pWidget->isVisible()) {
                bNoticeShown = true;
                SaveShotIfAsked(pWidget, "pdf-conversion-notice");
                strNoticePdf = qobject_cast<QLineEdit*>(GetDlgItem(pWidget, CPDFtoTIFFDlg::IDC_PDF_PATH))->text();
            }
        }
        // The progress display may come without a button box; then its cancel handler is called
        // directly.
        pDialog->buttonBox() != nullptr ? pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click()
                                        : pProgress->OnCancel();
        return true;
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ConvertPdfToTiff(dir.filePath("Etude.pdf").toUtf8().constData(), tiff.toUtf8().constData()));
    // Below both the fail-safe's 10 seconds and the script's 30, so the return can be put down to
    // the cancel.
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(bNoticeShown);
    EXPECT_EQ(strNoticePdf, dir.filePath("Etude.pdf"));
    EXPECT_EQ(boxes.texts, std::vector<QString>({"PDF to Tiff conversion failed."}));
    EXPECT_FALSE(QFile::exists(tiff));
    // The child is gone, not left running.
    const qint64 nPid = converter.ChildPid();
    // Without a real id the next check would look for a path that cannot exist and pass for
    // nothing.
    ASSERT_GT(nPid, 0);
    // On Linux an ended child keeps its /proc entry until its parent has collected it, so this
    // also demands that the process was waited for.
    EXPECT_FALSE(QFileInfo::exists("/proc/" + QString::number(nPid)));
    // The notice went with the call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deletions put off with deleteLater normally wait for an event loop, and none runs here; they
    // were carried out by hand just above, so a notice released that way is gone by now.
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        EXPECT_FALSE(pWidget->objectName() == "CPDFtoTIFFDlg" && pWidget->isVisible());
}

TEST(ConvertPdfToTiff, ACallerOnAnotherThreadIsServedOnTheGuiThread)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath("Etude.tif");
    WriteSmallTiff(tiff);
    FakeConverter converter("cp \"$TIFF\" \"$6\"");
    ModalFailSafe failSafe;
    FileExistAnswer answer(CPdfToTiffFileExistDlg::CHOICE_USE_EXISTING, QDialogButtonBox::Ok);
    // -1 means that the call has not returned yet; the thread stores 0 or 1. It is atomic because
    // both threads use it.
    std::atomic<int> nResult{-1};
    std::thread caller([&] {
        nResult = ConvertPdfToTiff(dir.filePath("Etude.pdf").toUtf8().constData(), tiff.toUtf8().constData()) ? 1 : 0;
    });
    QElapsedTimer timer;
    timer.start();
    // The question is shown on this thread, so it must keep handling events while the caller
    // waits. Joining straight away would leave both threads waiting for each other.
    while (nResult < 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The thread uses the locals by reference, so it has to end before they go out of scope.
    caller.join();
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(answer.m_nAsked, 1);
    EXPECT_FALSE(converter.WasCalled());
}

} // namespace
} // namespace tv
