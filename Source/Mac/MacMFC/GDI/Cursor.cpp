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
    if (!pCache)
        pCache = std::make_unique<CursorCache>();
    return pCache;
}

StandardCursorLookup& StandardLookup()
{
    static StandardCursorLookup lookup;
    return lookup;
}

// Opens the file for reading without sharing writes.
constexpr UINT kOpenForReading = 0x20;

int16_t SignedShort(const std::array<uint8_t, 2>& bytes)
{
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

std::optional<CPoint> ReadCursorHotSpot(const CString& path)
{
    CFile file;
    if (!file.Open(path.GetString(), kOpenForReading))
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
    const auto read = [&file](auto& field) {
        return file.Read(field.data(), static_cast<UINT>(field.size())) == field.size();
    };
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
    std::unique_ptr<CCursor>& entry = (*Cache())[nID];
    entry = std::move(pCursor);
    return entry.get();
}

CCursor* LoadTableCursor(int nID)
{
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
    return lookup ? lookup(nID) : nullptr;
}

} // namespace tv
