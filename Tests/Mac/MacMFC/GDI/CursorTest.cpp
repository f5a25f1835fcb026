/*
 * Checks how cursors are read from .cur files, cached by id and put on a widget, and in which
 * order LoadCursorA asks its sources. The fixture builds small cursor files byte by byte and
 * enters them in the resource lookup, counting the lookups so that a cache hit can be told from a
 * new read. The cache and both lookups are shared by the whole process, so tests empty the cache
 * and restore replaced lookups. Pointers to cached cursors belong to the cache and are not to be
 * used after ReleaseCursorCache.
 */
#include "Mac/MacMFC/GDI/Cursor.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/Wnd.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace tv {
namespace {

// Writes the low byte first, whatever the byte order of the machine. Only the low 16 bits count,
// so 0x8000 is stored as 00 80.
void PutShort(QByteArray& bytes, int offset, int value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Splits the value into two shorts with the low one first: 304, or 0x130, becomes 30 01 00 00.
void PutInt(QByteArray& bytes, int offset, int value)
{
    PutShort(bytes, offset, value & 0xFFFF);
    PutShort(bytes, offset + 2, (value >> 16) & 0xFFFF);
}

// A 32 by 32 two-colour cursor: header, one directory entry, the bitmap
// header, two palette entries, then the XOR and AND masks (326 bytes).
QByteArray CursorFile(int nHotX, int nHotY)
{
    // The parts add up as 6 + 16 + 40 + 8 + 256 = 326. The image starts at 22 and takes the
    // remaining 304 bytes, the two numbers entered in the directory. Fields not written below rely
    // on the zero fill, including the black palette entry at 62.
    QByteArray bytes(326, '\0');
    PutShort(bytes, 2, 2);   // cursor
    PutShort(bytes, 4, 1);   // one image
    bytes[6] = 32;
    bytes[7] = 32;
    PutShort(bytes, 10, nHotX);
    PutShort(bytes, 12, nHotY);
    PutInt(bytes, 14, 304);   // image bytes
    PutInt(bytes, 18, 22);    // image offset
    PutInt(bytes, 22, 40);
    PutInt(bytes, 26, 32);
    PutInt(bytes, 30, 64);    // both masks
    PutShort(bytes, 34, 1);
    PutShort(bytes, 36, 1);   // 1 bit per pixel
    PutInt(bytes, 66, 0xFFFFFF);   // palette: black, white
    // Bytes 70 to 197 are the XOR mask, 32 rows of 4 bytes. The AND mask from 198 on stays 0,
    // which makes the whole picture opaque.
    for (int i = 70; i < 198; ++i)
        bytes[i] = static_cast<char>(i % 2 ? 0xF0 : 0x0F);
    return bytes;
}

// Cursor files in a folder of the test's own, entered in the cursor table
// for the test's lifetime; the cache starts and ends empty.
class CursorFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied before the new lookup goes in, since a cursor cached earlier under the same id
        // would be answered without reading the test's file.
        ReleaseCursorCache();
        // The lambda holds a pointer to the fixture, so TearDown must take it out again before the
        // fixture is destroyed. Only successful lookups are counted; a miss leaves m_reads
        // unchanged.
        m_previous = SetBitmapResourceLookup([this](int nID, int nKind) {
            if (nKind != BITMAP_KIND_CURSOR || !m_paths.count(nID))
                return CString();
            ++m_reads[nID];
            return CString(m_paths[nID]);
        });
    }
    void TearDown() override
    {
        ReleaseCursorCache();
        SetBitmapResourceLookup(m_previous);
    }
    void Write(int nID, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::number(nID) + ".cur");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The path is entered last, so a file that couldn't be opened never gets into the table.
        // The bytes reach the disk when the QFile goes out of scope on return.
        m_paths[nID] = path;
    }

    QTemporaryDir m_dir;
    std::map<int, QString> m_paths;
    std::map<int, int> m_reads;   // table lookups per id
    BitmapResourceLookup m_previous;
};

TEST_F(CursorFiles, OnlyTheLengthThatLeavesTwoIsRead)
{
    // The remainder is that of a division by 4: 326 leaves 2 and is read, while 324 leaves 0 and
    // 325 leaves 1. A length of 30 also leaves 2 but is refused for being too short.
    Write(1, CursorFile(5, 7));
    Write(2, CursorFile(5, 7).left(324));
    Write(3, CursorFile(5, 7).left(325));
    Write(4, CursorFile(5, 7).left(30));   // leaves 2, but ends inside the header
    EXPECT_EQ(ReadCursorHotSpot(CString(m_paths[1])), CPoint(5, 7));
    for (int nID : {2, 3, 4}) {
        EXPECT_EQ(ReadCursorHotSpot(CString(m_paths[nID])), std::nullopt) << nID;
        EXPECT_EQ(LoadTableCursor(nID), nullptr) << nID;
        EXPECT_EQ(FindCachedCursor(nID), nullptr) << nID << ": nothing cached";
    }
    EXPECT_EQ(ReadCursorHotSpot(CString(m_dir.filePath("missing.cur"))), std::nullopt);
    EXPECT_EQ(LoadTableCursor(99), nullptr) << "not in the table";
}

TEST_F(CursorFiles, TheHotSpotIsSigned)
{
    // The fields are read as signed 16-bit numbers, so 0xFFFF comes back as -1 and 0x8000 as
    // -32768.
    Write(1, CursorFile(0xFFFF, 0x8000));
    EXPECT_EQ(ReadCursorHotSpot(CString(m_paths[1])), CPoint(-1, -32768));
}

TEST_F(CursorFiles, TheCursorCarriesThePictureAndHotSpotAndIsReadOnce)
{
    Write(1, CursorFile(5, 7));
    CCursor* pCursor = LoadCursorA(nullptr, 1);
    ASSERT_NE(pCursor, nullptr);
    EXPECT_EQ(pCursor->GetQCursor().hotSpot(), QPoint(5, 7));
    EXPECT_EQ(pCursor->GetQCursor().pixmap().size(), QSize(32, 32));
    // The count is remembered instead of being expected to be 1, so the test doesn't fix how often
    // a first load asks the table.
    const int nReads = m_reads[1];
    EXPECT_EQ(LoadCursorA(nullptr, 1), pCursor);
    EXPECT_EQ(m_reads[1], nReads) << "the second request is answered by the cache";

    QWidget widget;
    CWnd wnd;
    wnd.m_hWnd = &widget;
    EXPECT_TRUE(wnd.SetWidgetCursor(pCursor));
    EXPECT_EQ(widget.cursor().hotSpot(), QPoint(5, 7));
    CCursor plain;
    // A default-constructed cursor has nothing to show and is refused. The handle is then cleared,
    // because the widget belongs to this test and not to the window object.
    EXPECT_FALSE(wnd.SetWidgetCursor(&plain));
    wnd.m_hWnd = nullptr;

    // Released, the cache reads the file again.
    ReleaseCursorCache();
    EXPECT_EQ(FindCachedCursor(1), nullptr);
    ASSERT_NE(LoadCursorA(nullptr, 1), nullptr);
    EXPECT_GT(m_reads[1], nReads);
}

TEST_F(CursorFiles, LoadCursorAsksTheCacheThenTheStandardShapesThenTheTable)
{
    Write(1, CursorFile(1, 1));
    Write(2, CursorFile(2, 2));
    CCursor standard;
    // Ids 1 and 3 have a standard shape, while the table holds 1 and 2. Id 1 thus shows which
    // source wins, and the read count of 0 proves that the table isn't even asked. The lambda
    // refers to a local cursor, so the earlier lookup is put back at the end.
    const StandardCursorLookup previous = SetStandardCursorLookup([&](int nID) {
        return nID == 1 || nID == 3 ? &standard : nullptr;
    });
    EXPECT_EQ(LoadCursorA(nullptr, 1), &standard) << "a standard shape before the table";
    EXPECT_EQ(m_reads[1], 0);
    EXPECT_EQ(LoadCursorA(nullptr, 3), &standard);
    CCursor* pTable = LoadCursorA(nullptr, 2);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->GetQCursor().hotSpot(), QPoint(2, 2));

    // The cache takes ownership and answers the raw pointer. Id 1 now exists in all three sources,
    // and the cached cursor has to win.
    CCursor* pCached = CacheCursor(1, std::make_unique<CCursor>());
    EXPECT_EQ(LoadCursorA(nullptr, 1), pCached) << "the cache before the standard shapes";
    EXPECT_EQ(LoadCursorA(nullptr, 4), nullptr);
    SetStandardCursorLookup(previous);
}

TEST(ThemeCursor, StandardIdsGiveTheirShapesOnceCached)
{
    const struct {
        int nID;
        Qt::CursorShape shape;
    } kTable[] = {
        {IDC_ARROW, Qt::ArrowCursor},        {IDC_ICON, Qt::ArrowCursor},
        {IDC_UPARROW, Qt::UpArrowCursor},    {IDC_CROSS, Qt::CrossCursor},
        {IDC_WAIT, Qt::WaitCursor},          {IDC_IBEAM, Qt::IBeamCursor},
        {IDC_SIZENS, Qt::SizeVerCursor},     {IDC_SIZEWE, Qt::SizeHorCursor},
        {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZENWSE, Qt::SizeFDiagCursor},
        {IDC_SIZE, Qt::SizeAllCursor},       {IDC_SIZEALL, Qt::SizeAllCursor},
        {IDC_NO, Qt::BlankCursor},           {IDC_HELP, Qt::WhatsThisCursor},
        {IDC_APPSTARTING, Qt::BusyCursor},   {IDC_HAND, Qt::OpenHandCursor},
    };
    ReleaseCursorCache();
    for (const auto& entry : kTable) {
        SCOPED_TRACE(entry.nID);
        // FromId creates the cursor and enters it in the cache, so LoadCursorA then finds this
        // very object instead of making a second one.
        CThemeCursor* pCursor = CThemeCursor::FromId(entry.nID);
        ASSERT_NE(pCursor, nullptr);
        EXPECT_EQ(pCursor->GetQCursor().shape(), entry.shape);
        EXPECT_EQ(FindCachedCursor(entry.nID), pCursor);
        EXPECT_EQ(LoadCursorA(nullptr, static_cast<WORD>(entry.nID)), pCursor) << "made once";
    }
    // 32647 lies between the standard ids without being one.
    EXPECT_EQ(CThemeCursor::FromId(32647), nullptr);
    EXPECT_EQ(FindCachedCursor(32647), nullptr);

    // Asked directly again, the id gets a new cursor in place of the old.
    CThemeCursor* pAgain = CThemeCursor::FromId(IDC_WAIT);
    EXPECT_EQ(FindCachedCursor(IDC_WAIT), pAgain);

    QWidget widget;
    // The cursor is applied while the cache still owns it; the release comes last.
    EXPECT_TRUE(pAgain->Apply(&widget));
    EXPECT_EQ(widget.cursor().shape(), Qt::WaitCursor);
    ReleaseCursorCache();
}

TEST(ThemeCursor, LoadCursorFindsTheStandardShapesWithoutTheCache)
{
    ReleaseCursorCache();
    // No FromId call comes before this, so with an empty cache the cursor must come from the
    // standard lookup. The second call has to answer the same pointer.
    CCursor* pCursor = LoadCursorA(nullptr, static_cast<WORD>(IDC_NO));
    ASSERT_NE(pCursor, nullptr);
    EXPECT_EQ(pCursor->GetQCursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(LoadCursorA(nullptr, static_cast<WORD>(IDC_NO)), pCursor);
    ReleaseCursorCache();
}

} // namespace
} // namespace tv
