/*
 * Checks that saving over an existing image file either replaces it completely or leaves its bytes
 * alone, and that reading a bad file reports what is wrong with it. Each way of saving is wrapped
 * in a function of one shape, so a single loop runs it three times: to make the file, to fail in a
 * child process with a file size limit, and to succeed. The folder listing after each step shows
 * whether extra files were left behind. The reading tests build a small TIFF byte by byte and then
 * cut or alter it.
 */
#include "Recognition/ImageToolkit/ImageFiles.h"

#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include "ToolkitTestImages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv {
namespace {

using test::ImagePtr;
using test::ShellPtr;

// No file may grow past this in the child that saves; every noise page
// below is written larger.
constexpr rlim_t SAVE_SIZE_LIMIT = 4096;
// At 1 bit a pixel the page holds 256 * 256 / 8 = 8192 bytes, twice SAVE_SIZE_LIMIT.
constexpr int NOISE_PAGE_SIDE = 256;
// The result of a save whose page could not be handed over; in the range
// of an exit status, so that the child passes it on.
constexpr int SAVE_NOT_STARTED = -100;

// A 1-bit page of noise, which no compression brings under the limit.
ImagePtr NoisePage()
{
    ImagePtr page = test::MakeImage(IMAGE_BILEVEL, NOISE_PAGE_SIDE, NOISE_PAGE_SIDE);
    // The fixed seed gives the same page on each run, so a failure can be repeated.
    std::minstd_rand random(70);
    for (size_t i = 0; i < size_t(page->nStride) * NOISE_PAGE_SIDE; ++i)
        page->pBits[i] = BYTE(random());
    return page;
}

// The save's result in a child process that cannot write a file past
// nLimit bytes: the write fails with EFBIG (SIGXFSZ is ignored) as on a
// full disk. INT_MIN when the child did not end by itself.
int SaveUnderSizeLimit(rlim_t nLimit, const std::function<int()>& save)
{
    // The limit cannot be raised again by an ordinary process once its hard value is lowered, so
    // it is set in a child and the test process keeps its own. The child works on the same folder,
    // which lets the parent inspect what the failed save left.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default SIGXFSZ ends the process, and the save would never get to see its write fail.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {nLimit, nLimit};
        // 100 equals none of the results the tests expect, so a limit that could not be set shows
        // up as a mismatch. _exit skips the exit handlers and stream buffers inherited from the
        // test process, which would otherwise run or be flushed twice.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(100);
        ::_exit(save() & 0xFF);
    }
    int nStatus = 0;
    if (pid < 0 || ::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return INT_MIN;
    // An exit status has 8 bits. A result of -1 leaves the child as 255 and the signed char turns
    // it back into -1; this works for results from -128 to 127.
    return static_cast<signed char>(WEXITSTATUS(nStatus));
}

// The size of the first page of a BMP or TIFF file; (0, 0) when it does
// not read.
std::pair<int, int> FirstPageSize(const std::string& path)
{
    ShellPtr shell(LoadImageFile(path.c_str(), nullptr));
    if (!shell || GetShellCount(shell.get()) < 1)
        return {0, 0};
    const DibImage* pPage = GetShellImage(shell.get(), 0);
    return {GetImageWidth(pPage), GetImageHeight(pPage)};
}

int PageCount(const std::string& path)
{
    // A file that does not load counts as 0 pages, which no test here expects.
    ShellPtr shell(LoadImageFile(path.c_str(), nullptr));
    return shell ? GetShellCount(shell.get()) : 0;
}

// A list holding a copy of the page.
ShellPtr ShellOf(const DibImage* pPage)
{
    ShellPtr shell(NewShell());
    DibImage copy = {};
    if (CopyImage(&copy, pPage) != 0 || AddImage(shell.get(), &copy) != 0)
        return nullptr;
    return shell;
}

// A new object, and so a new empty folder, is made for each test, and QTemporaryDir removes the
// folder with its contents afterwards.
class SavingOverFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // Every file of the folder, hidden ones too.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        // Hidden and System are asked for because a temporary file left by a save might not appear
        // in a plain listing.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            names.push_back(name.toStdString());
        return names;
    }
    // Called before each case of a loop, so that the first save really makes its file and does not
    // write over that of the case before.
    void RemoveFiles() const
    {
        for (const std::string& name : Files())
            QFile::remove(m_dir.filePath(QString::fromStdString(name)));
    }

    QTemporaryDir m_dir;
};

// One way of saving a page as a whole file.
struct WholeFileSave {
    const char* name;
    const char* file;
    int nWriteFailure;   // the result when the disk refuses the bytes
    std::function<int(const char* pszPath, const DibImage* pPage)> save;
};

TEST_F(SavingOverFiles, AFailedSaveKeepsTheOldFileAndASuccessfulOneReplacesIt)
{
    // The outer call fixes the file type and the returned function does the saving. nType is
    // captured by value because the returned function outlives the call that made it.
    const auto imageSave = [](int nType) {
        return [nType](const char* pszPath, const DibImage* pPage) { return SaveImage(pszPath, pPage, nType); };
    };
    const auto shellSave = [](int nType) {
        return [nType](const char* pszPath, const DibImage* pPage) {
            ShellPtr shell = ShellOf(pPage);
            return shell ? SaveShell(pszPath, shell.get(), nType) : SAVE_NOT_STARTED;
        };
    };
    const auto imagesSave = [](int nType) {
        return [nType](const char* pszPath, const DibImage* pPage) { return SaveImages(pszPath, &pPage, 1, nType); };
    };
    const auto gearSave = [](int nType) {
        return [nType](const char* pszPath, const DibImage* pPage) {
            CGear gear;
            return gear.SetImage(pPage) == 0 ? gear.Save(pszPath, nType, 0) : SAVE_NOT_STARTED;
        };
    };
    // The refused write comes back as -1 from the TIFF saves and as -2 from the BMP ones.
    const WholeFileSave saves[] = {
        {"SaveImage, Group 4", "page.tif", -1, imageSave(4)},
        {"SaveImage, uncompressed", "page.tif", -1, imageSave(40)},
        {"SaveShell, Group 4", "book.tif", -1, shellSave(4)},
        {"SaveShell, LZW", "book.tif", -1, shellSave(5)},
        {"SaveShell, BMP", "page.bmp", -2, shellSave(SAVE_TYPE_BMP)},
        {"SaveImages, PackBits", "book.tif", -1, imagesSave(32773)},
        {"SaveImages, BMP", "page.bmp", -2, imagesSave(SAVE_TYPE_BMP)},
        {"CGear::Save, Group 4", "page.tif", -1, gearSave(4)},
        {"CGear::Save, uncompressed", "page.tif", -1, gearSave(40)},
    };
    // The old page is small enough to be saved under any of the types, and its size differs from
    // the new one's, so the size read back tells which page the file holds.
    const ImagePtr oldPage = test::MakeImage(IMAGE_BILEVEL, 24, 6, 0x81);
    const ImagePtr newPage = NoisePage();
    const std::pair<int, int> oldSize = {24, 6};
    const std::pair<int, int> newSize = {NOISE_PAGE_SIDE, NOISE_PAGE_SIDE};
    for (const WholeFileSave& s : saves) {
        SCOPED_TRACE(s.name);
        RemoveFiles();
        const std::string path = Path(s.file);
        const std::vector<std::string> onlyTheFile = {s.file};

        // A file that is not there yet is made.
        ASSERT_EQ(s.save(path.c_str(), oldPage.get()), 0);
        EXPECT_EQ(FirstPageSize(path), oldSize);
        EXPECT_EQ(Files(), onlyTheFile);
        const std::vector<BYTE> before = test::ReadFileBytes(path);

        // Comparing all bytes, not just the page size, also catches a file that still loads but
        // was partly rewritten.
        EXPECT_EQ(SaveUnderSizeLimit(SAVE_SIZE_LIMIT, [&] { return s.save(path.c_str(), newPage.get()); }),
                  s.nWriteFailure);
        EXPECT_EQ(test::ReadFileBytes(path), before);
        EXPECT_EQ(Files(), onlyTheFile);

        ASSERT_EQ(s.save(path.c_str(), newPage.get()), 0);
        EXPECT_EQ(FirstPageSize(path), newSize);
        EXPECT_EQ(Files(), onlyTheFile);
    }
}

TEST_F(SavingOverFiles, PagesOfAKindNoFileHoldsLeaveTheOldFile)
{
    const std::string path = Path("page.tif");
    const ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 24, 6, 0x81);
    ASSERT_EQ(SaveImage(path.c_str(), page.get(), 4), 0);
    const std::vector<BYTE> before = test::ReadFileBytes(path);

    // The refusal comes from the kind of page, not from the disk, so no child process is needed.
    const ImagePtr rgb = test::MakeImage(IMAGE_RGB, 4, 4);
    EXPECT_EQ(SaveImage(path.c_str(), rgb.get(), 4), -4);
    const DibImage* pages[] = {rgb.get(), rgb.get()};
    EXPECT_EQ(SaveImages(path.c_str(), pages, 2, 5), -4);
    EXPECT_EQ(test::ReadFileBytes(path), before);
    EXPECT_EQ(Files(), std::vector<std::string>{"page.tif"});
}

TEST_F(SavingOverFiles, AFailedAppendKeepsTheBookAndASuccessfulOneAddsThePage)
{
    const struct {
        const char* name;
        // The last argument of CGear::Save is 1 here, which adds a page to the book; the
        // whole-file saves above pass 0 and replace it.
        std::function<int(const char* pszPath, const DibImage* pPage)> append;
    } appends[] = {
        {"AppendTIFFPage", [](const char* p, const DibImage* i) { return AppendTIFFPage(p, i, TIFF_COMPRESSION_G4); }},
        {"CGear::Save", [](const char* p, const DibImage* i) {
             CGear gear;
             return gear.SetImage(i) == 0 ? gear.Save(p, 4, 1) : SAVE_NOT_STARTED;
         }},
    };
    const ImagePtr oldPage = test::MakeImage(IMAGE_BILEVEL, 24, 6, 0x81);
    const ImagePtr newPage = NoisePage();
    for (const auto& a : appends) {
        SCOPED_TRACE(a.name);
        RemoveFiles();
        const std::string path = Path("book.tif");
        const std::vector<std::string> onlyTheBook = {"book.tif"};
        const DibImage* pages[] = {oldPage.get(), oldPage.get()};
        ASSERT_EQ(SaveImages(path.c_str(), pages, 2, 4), 0);
        const std::vector<BYTE> before = test::ReadFileBytes(path);

        // The book itself is far below the limit, so it is the noise page that cannot be written.
        // Both old pages must survive byte for byte.
        EXPECT_EQ(SaveUnderSizeLimit(SAVE_SIZE_LIMIT, [&] { return a.append(path.c_str(), newPage.get()); }), -1);
        EXPECT_EQ(test::ReadFileBytes(path), before);
        EXPECT_EQ(Files(), onlyTheBook);

        ASSERT_EQ(a.append(path.c_str(), newPage.get()), 0);
        // Two old pages and the added one.
        EXPECT_EQ(PageCount(path), 3);
        EXPECT_EQ(Files(), onlyTheBook);
    }
}

// A one-page TIFF written by hand as some scanners write it, its directory
// before its pixels: little-endian, one strip of 8 rows.
struct HandTiff {
    // The cases below fill these fields by position, as in HandTiff{16, 1, 34712}, so their order
    // must stay as it is.
    uint32_t nWidth = 16;
    uint16_t nBits = 1;
    uint16_t nCompression = 1;
    uint16_t nEntries = 9;   // fewer is a directory that claims less

    std::vector<BYTE> Bytes() const
    {
        constexpr uint32_t ROWS = 8;
        // Header, entry count, nine entries of 12 bytes and the link to the next directory: 8 + 2
        // + 108 + 4 = 122. Adding an entry means changing this sum and the default of nEntries
        // too.
        constexpr uint32_t DATA_AT = 8 + 2 + 9 * 12 + 4;
        // Rows are padded to whole bytes: 16 pixels of 1 bit give (16 + 7) / 8 = 2 bytes, so 8
        // rows take 16 and the default file is 138 bytes long.
        const uint32_t nStripBytes = (nWidth * nBits + 7) / 8 * ROWS;
        std::vector<BYTE> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
        const auto put = [&bytes](uint32_t value, int nBytes) {
            for (int i = 0; i < nBytes; ++i)
                bytes.push_back(BYTE(value >> (8 * i)));
        };
        // Each entry holds one value in a 4-byte field. A 2-byte type can be written the same way
        // because little-endian order puts its bytes first. TIFF wants the entries in ascending
        // order of tag.
        const auto entry = [&put](uint16_t nTag, uint16_t nType, uint32_t value) {
            put(nTag, 2);
            put(nType, 2);
            put(1, 4);
            put(value, 4);
        };
        put(nEntries, 2);
        entry(256, 4, nWidth);
        entry(257, 4, ROWS);
        entry(258, 3, nBits);
        entry(259, 3, nCompression);
        entry(262, 3, 0);
        entry(273, 4, DATA_AT);
        entry(277, 3, 1);
        entry(278, 4, ROWS);
        entry(279, 4, nStripBytes);
        // A zero link ends the chain of directories, so the file has one page.
        put(0, 4);
        for (uint32_t i = 0; i < nStripBytes; ++i)
            bytes.push_back(BYTE(i * 37));
        return bytes;
    }
};

TEST(ImageFileFaults, EachUnreadFileSaysWhatIsWrongWithIt)
{
    QTemporaryDir dir;
    const std::vector<BYTE> good = HandTiff().Bytes();
    // Takes the bytes by value, so the whole page stays intact for the other cases.
    const auto cut = [](std::vector<BYTE> bytes, size_t nSize) {
        bytes.resize(nSize);
        return bytes;
    };
    // Just the signature and the start of the first chunk: the kind must be recognised without a
    // complete picture.
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The cuts fall in three parts of the 138 bytes: 132 ends within the pixels that start at 122,
    // 40 within the directory that starts at 8, and 6 within the header.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        ImageFileFault fault;
    } cases[] = {
        {"a whole page", good, faultNone},
        {"cut in its pixels", cut(good, good.size() - 6), faultCut},
        {"cut in its directory", cut(good, 40), faultCut},
        {"cut in its header", cut(good, 6), faultCut},
        {"16 bits a sample", HandTiff{16, 16}.Bytes(), faultUnsupportedKind},
        {"a coding the library lacks", HandTiff{16, 1, 34712}.Bytes(), faultUnsupportedKind},
        {"no width", HandTiff{0}.Bytes(), faultDamaged},
        {"text", {'t', 'e', 'x', 't', '\n'}, faultNotImage},
        {"empty", {}, faultNotImage},
        {"a PNG", png, faultUnsupportedKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.filePath("page.tif").toStdString();
        test::WriteFileBytes(path, c.bytes);
        // Both start with values that no case expects, so the call has to set them even when it
        // fails.
        int nCount = -1;
        ImageFileFault fault = faultUnopened;
        const int nResult = GetImageFilePageCount(path.c_str(), &nCount, &fault);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(nResult, c.fault == faultNone ? 0 : -1);
        EXPECT_EQ(nCount, c.fault == faultNone ? 1 : 0);
    }
    ImageFileFault fault = faultNone;
    // The count may be left out by passing null.
    EXPECT_EQ(GetImageFilePageCount(dir.filePath("missing.tif").toUtf8().constData(), nullptr, &fault), -1);
    EXPECT_EQ(fault, faultUnopened);
}

} // namespace
} // namespace tv
