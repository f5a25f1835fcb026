#pragma once
// Mouse cursors by resource id: the cursor objects, the reader of the
// palette tools' cursor files and the process-wide cache that makes every
// cursor file be read once per run. GUI thread only.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/String.h"

#include <QCursor>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tv {

class CCursor {
public:
    CCursor() = default;
    explicit CCursor(const QCursor& cursor) : m_cursor(cursor) {}
    virtual ~CCursor() = default;
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    // Sets the cursor on the widget; TRUE when it did. A plain cursor
    // object sets nothing.
    virtual BOOL Apply(QWidget* pWidget);
    const QCursor& GetQCursor() const { return m_cursor; }

protected:
    QCursor m_cursor;
};

// A cursor made from a cursor file's picture and hot spot.
class CNamedPixMapCursor : public CCursor {
public:
    using CCursor::CCursor;
    BOOL Apply(QWidget* pWidget) override;
};

// The standard Win32 cursor ids.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
constexpr int IDC_SIZE = 32640;
constexpr int IDC_ICON = 32641;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;
constexpr int IDC_HELP = 32651;

// A standard Win32 cursor as a Qt cursor shape.
class CThemeCursor : public CCursor {
public:
    explicit CThemeCursor(Qt::CursorShape shape) : CCursor(QCursor(shape)) {}
    BOOL Apply(QWidget* pWidget) override;

    // The shape of a standard cursor id (IDC_ARROW ... IDC_HELP), made anew
    // and entered in the cursor cache in place of an earlier entry of the
    // id; null for any other id.
    static CThemeCursor* FromId(int nID);
};

// The hot spot of a cursor file: two signed 16-bit values at offsets 10
// and 12. None when the file cannot be opened, its length does not leave 2
// when divided by 4, or it ends before its 70-byte header does.
std::optional<CPoint> ReadCursorHotSpot(const CString& path);

// The cached cursor of the id, or null.
CCursor* FindCachedCursor(int nID);
// Enters the cursor under the id, replacing (and deleting) an earlier one;
// answers it.
CCursor* CacheCursor(int nID, std::unique_ptr<CCursor> pCursor);
// Reads the cursor file of the cursor table's entry, caches the cursor and
// answers it; null, caching nothing, when the file is refused. A picture
// that cannot be loaded gives a cursor of the empty pixmap.
CCursor* LoadTableCursor(int nID);
// Deletes every cached cursor; the next request reads its file again.
void ReleaseCursorCache();

// The standard shapes, asked between the cache and the cursor table; by
// default CThemeCursor::FromId. Answers the previous lookup.
using StandardCursorLookup = std::function<CCursor*(int nID)>;
StandardCursorLookup SetStandardCursorLookup(StandardCursorLookup lookup);
CCursor* FindStandardCursor(int nID);

} // namespace tv
