#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/Paths.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/ScoreObjectFactory.h"
#include "UI/MainFrame.h"
#include "UI/SliderStyle.h"
#include "UI/ToolBtn.h"
#include "UI/ToolSearchWidget.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    tv::RecordMainThreadId();
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    tv::RegisterMusicFont();
    tv::SetSliderStyleBuilder(&tv::SliderStyleSheet);
    tv::SetShowFrameStatusBarHook(&tv::ShowFrameStatusBar);
    tv::SetStatusBarWidgetMakers(
        {[](const QSize& size, int nID, QWidget* pParent) -> QToolButton* {
             return new tv::CTVToolBtn(size, nID, pParent);
         },
         [](QWidget* pParent) -> QLineEdit* { return new tv::CToolSearchWidget(pParent); }});
    qputenv("UNICODEMAP_JP", "open-19970715-ms");
    // High-DPI scaling; always on in Qt 6, where the attribute is kept by value.
    QCoreApplication::setAttribute(static_cast<Qt::ApplicationAttribute>(20), true);
    QCoreApplication::setOrganizationName("Halvorn");
    QCoreApplication::setOrganizationDomain("halvorn.example");
    QCoreApplication::setApplicationName("Tonvia 64");

    // One level only; a failure shows later as a missing log file.
    QDir().mkdir(tv::PathInAppDataDir(tv::CString()).ToQString());
    tv::SetupLogging(argc, argv);
    return 0;
}
