/*
 * Keeps one process-wide pair of format flags beside Qt's system clipboard and moves text and
 * pictures in and out of it. The has and get calls read the clipboard again before they answer, so
 * a stale flag never decides a read. The setters write to Qt first and then raise the flag of
 * their own format.
 */
#include "Mac/MacMFC/ClipboardState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QString>

#include <memory>

namespace tv {

namespace {

std::unique_ptr<ClipboardState>& StateSlot()
{
    // Built on first use and empty until OpenClipboardState fills it, so GetClipboardState answers
    // null before that.
    static std::unique_ptr<ClipboardState> state;
    return state;
}

void RefreshFlags(ClipboardState& state)
{
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // A null mimeData counts as holding neither format.
    state.hasText = pData != nullptr && pData->hasText();
    state.hasImage = pData != nullptr && pData->hasImage();
}

} // namespace

BOOL OpenClipboardState()
{
    auto& slot = StateSlot();
    // FALSE here means that the state already exists; its flags are not refreshed.
    if (slot)
        return FALSE;
    slot = std::make_unique<ClipboardState>();
    RefreshFlags(*slot);
    return TRUE;
}

ClipboardState* GetClipboardState()
{
    return StateSlot().get();
}

BOOL ClipboardHasText(ClipboardState& state)
{
    RefreshFlags(state);
    return state.hasText;
}

BOOL ClipboardHasImage(ClipboardState& state)
{
    RefreshFlags(state);
    return state.hasImage;
}

QString* GetClipboardText(ClipboardState& state)
{
    if (!ClipboardHasText(state))
        return nullptr;
    return new QString(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

QPixmap* GetClipboardImage(ClipboardState& state)
{
    if (!ClipboardHasImage(state))
        return nullptr;
    return new QPixmap(QGuiApplication::clipboard()->pixmap(QClipboard::Clipboard));
}

BOOL SetClipboardText(ClipboardState& state, const QString* pText)
{
    // Tested before Qt is called, so the old contents survive.
    if (pText == nullptr)
        return FALSE;
    QGuiApplication::clipboard()->setText(*pText, QClipboard::Clipboard);
    state.hasText = 1;
    return TRUE;
}

BOOL SetClipboardImage(ClipboardState& state, const QPixmap& pixmap)
{
    QGuiApplication::clipboard()->setPixmap(pixmap, QClipboard::Clipboard);
    state.hasImage = 1;
    return TRUE;
}

BOOL ClearClipboard()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    return TRUE;
}

} // namespace tv
