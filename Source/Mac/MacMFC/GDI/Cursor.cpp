/*
 * Turns integer ids into cursor objects and owns them in one process-wide map until that map is
 * released. A cursor enters the map through the standard lookup, whose default builds a Qt shape,
 * or through the cursor table, which joins a file's hot spot to the bitmap of the same id. Callers
 * get raw pointers to objects the map owns, so a pointer lasts only until its id is entered again
 * or the cache is released.
 */
#include "Mac/MacMFC/GDI/Cursor.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/IO/File.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace tv {

namespace {

using CursorCache = std::map<int, std::unique_ptr<CCursor>>;

// Made on first use, freed by ReleaseCursorCache.
std::unique_ptr<CursorCache>& Cache()
{
    static std::unique_ptr<CursorCache> pCache;
    // Tested on each call, not just the first, because ReleaseCursorCache empties the pointer; the
    // next caller then gets a new, empty map.
    if (!pCache)
        pCache = std::make_unique<CursorCache>();
    return pCache;
}

StandardCursorLookup& StandardLookup()
{
    static StandardCursorLookup lookup = [](int nID) -> CCursor* { return CThemeCursor::FromId(nID); };
    return lookup;
}

// Opens the file for reading without sharing writes.
constexpr UINT kCursorFileMode = 0x20;

int16_t SignedShort(const std::array<uint8_t, 2>& bytes)
{
    // Low byte first; the cast gives the sign, so FF FF reads as -1 and 05 00 as 5.
    return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

} // namespace

BOOL CCursor::Apply(QWidget*)
{
    return FALSE;
}

BOOL CNamedPixMapCursor::Apply(QWidget* pWidget)
{
    pWidget->setCursor(m_cursor);
    return TRUE;
}

BOOL CThemeCursor::Apply(QWidget* pWidget)
{
    pWidget->setCursor(m_cursor);
    return TRUE;
}

CThemeCursor* CThemeCursor::FromId(int nID)
{
    // IDC_NO is drawn blank and IDC_HAND as the open hand, as the program
    // has always shown them.
    static const std::map<int, Qt::CursorShape> kShapes = {
        {IDC_ARROW, Qt::ArrowCursor},         {IDC_ICON, Qt::ArrowCursor},
        {IDC_UPARROW, Qt::UpArrowCursor},     {IDC_CROSS, Qt::CrossCursor},
        {IDC_WAIT, Qt::WaitCursor},           {IDC_IBEAM, Qt::IBeamCursor},
        {IDC_SIZENS, Qt::SizeVerCursor},      {IDC_SIZEWE, Qt::SizeHorCursor},
        {IDC_SIZENESW, Qt::SizeBDiagCursor},  {IDC_SIZENWSE, Qt::SizeFDiagCursor},
        {IDC_SIZE, Qt::SizeAllCursor},        {IDC_SIZEALL, Qt::SizeAllCursor},
        {IDC_NO, Qt::BlankCursor},            {IDC_HELP, Qt::WhatsThisCursor},
        {IDC_APPSTARTING, Qt::BusyCursor},    {IDC_HAND, Qt::OpenHandCursor},
    };
    const auto found = kShapes.find(nID);
    if (found == kShapes.end())
        return nullptr;
    // The downcast holds because CacheCursor answers the very object passed in, which is a
    // CThemeCursor.
    return static_cast<CThemeCursor*>(CacheCursor(nID, std::make_unique<CThemeCursor>(found->second)));
}

std::optional<CPoint> ReadCursorHotSpot(const CString& path)
{
    CFile file;
    if (!file.Open(path.GetString(), kCursorFileMode))
        return std::nullopt;
    if (file.GetLength() % 4 != 2)
        return std::nullopt;
    std::array<uint8_t, 6> header{};
    std::array<uint8_t, 1> width{};
    std::array<uint8_t, 1> height{};
    std::array<uint8_t, 2> colours{};
    std::array<uint8_t, 2> hotX{};
    std::array<uint8_t, 2> hotY{};
    std::array<uint8_t, 56> image{};
    // A field counts as read only when its full size arrives, so a file that ends early fails at
    // the first short field.
    const auto read = [&file](auto& field) {
        return file.Read(field.data(), static_cast<UINT>(field.size())) == field.size();
    };
    // The order of the chain is the file layout: 6 + 1 + 1 + 2 bytes pass before hotX, which puts
    // it at offset 10.
    if (!read(header) || !read(width) || !read(height) || !read(colours) || !read(hotX) || !read(hotY)
        || !read(image))
        return std::nullopt;
    file.Close();
    return CPoint(SignedShort(hotX), SignedShort(hotY));
}

CCursor* FindCachedCursor(int nID)
{
    const CursorCache& cache = *Cache();
    const auto it = cache.find(nID);
    return it != cache.end() ? it->second.get() : nullptr;
}

CCursor* CacheCursor(int nID, std::unique_ptr<CCursor> pCursor)
{
    // A new id gets an empty slot here. For a known id the assignment deletes the old cursor, so
    // pointers to it must no longer be used.
    std::unique_ptr<CCursor>& entry = (*Cache())[nID];
    entry = std::move(pCursor);
    return entry.get();
}

CCursor* LoadTableCursor(int nID)
{
    // The hot spot comes first, so a refused file returns before the picture is loaded or the
    // cache touched.
    const std::optional<CPoint> hotSpot = ReadCursorHotSpot(FindBitmapResource(nID, BITMAP_KIND_CURSOR));
    if (!hotSpot)
        return nullptr;
    const CBitmap picture(nID, BITMAP_KIND_CURSOR);
    const QPixmap pixmap = picture.GetQPixmap() != nullptr ? *picture.GetQPixmap() : QPixmap();
    return CacheCursor(nID, std::make_unique<CNamedPixMapCursor>(QCursor(pixmap, hotSpot->x, hotSpot->y)));
}

void ReleaseCursorCache()
{
    Cache().reset();
}

StandardCursorLookup SetStandardCursorLookup(StandardCursorLookup lookup)
{
    return std::exchange(StandardLookup(), std::move(lookup));
}

CCursor* FindStandardCursor(int nID)
{
    const StandardCursorLookup& lookup = StandardLookup();
    // Calling an empty std::function would throw, so an empty lookup answers null.
    return lookup ? lookup(nID) : nullptr;
}

} // namespace tv
