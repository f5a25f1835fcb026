#include "Score/Pagging/MusicFont.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <QFontDatabase>
#include <QGuiApplication>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitFontResources()
{
    Q_INIT_RESOURCE(Fonts);
}

namespace tv {

int RegisterMusicFont()
{
    static int s_nFontId = -1;
    InitFontResources();
    if (s_nFontId >= 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return s_nFontId;
    s_nFontId = QFontDatabase::addApplicationFont(":/fonts/Corvina12.ttf");
    if (s_nFontId < 0)
        LOG(ERROR) << "The music font \":/fonts/Corvina12.ttf\" could not be registered.";
    return s_nFontId;
}

} // namespace tv
