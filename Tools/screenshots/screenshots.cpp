// Saves pictures of the palette bars, the custom palette entries' windows
// and the symbol selector's pages into the folder given (see README.md).

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScrollZoomView.h"
#include "Mac/MacMFC/View.h"
#include "Tonvia4.h"
#include "UI/MainFrame.h"
#include "UI/PalCustomDlg.h"
#include "UI/PaletteBar.h"
#include "UI/PaletteSelectorDlg.h"
#include "UI/ToolBtn.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

QString g_folder;

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(40);
    }
}

bool Save(QWidget* pWidget, const QString& strName)
{
    Settle();
    const QString strPath = g_folder + "/" + strName;
    const bool bSaved = pWidget != nullptr && pWidget->grab().save(strPath);
    std::printf("%s %s\n", bSaved ? "saved" : "FAILED", strPath.toUtf8().constData());
    return bSaved;
}

// A settings folder of this run, preset as the tests preset it: a language
// chosen, not the first start, no task window.
bool PresetHome(const QTemporaryDir& home)
{
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config/Halvorn", "data", "cache", "tmp"})
        QDir(home.path()).mkpath(sub);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("TMPDIR", root + "/tmp");
    qputenv("TEMP", root + "/tmp");
    QFile preset(home.path() + "/config/Halvorn/Tonvia 64.conf");
    if (!preset.open(QIODevice::WriteOnly))
        return false;
    preset.write("[Language]\nLanguage=English\n\n[Settings]\n43=0\n92=1\n");
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots FOLDER [SCORE]\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    QTemporaryDir home;
    if (!home.isValid() || !PresetHome(home))
        return 2;
    tv::RunStartupRegistration();
    tv::RecordMainThreadId();
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    tv::TVQtActionManager::SetRegistration(tv::kRegisterScrollZoomView, &tv::CScrollZoomView::RegisterCommands);
    QCoreApplication::setOrganizationName("Halvorn");
    QCoreApplication::setApplicationName("Tonvia 64");
    tv::CTonvia4App app(argc, argv);
    tv::SetSettings(&app);
    app.RegisterProperties();
    app.RegisterMoreProperties();
    app.CreateDocTemplates();
    auto* pFrame = new tv::CMainFrame;
    pFrame->LoadFrame(tv::IDR_MAINFRAME, tv::WS_OVERLAPPEDWINDOW | tv::FWS_ADDTOTITLE);
    app.m_pMainWnd = pFrame;
    pFrame->ShowInitially();
    if (argc > 2)
        app.OpenDocumentFile(argv[2]);
    Settle();
    tv::TVQtActionManager::Instance()->UpdateAllActions();

    int nFailures = 0;
    tv::CToolPaletteState& tools = tv::GetToolPaletteState();
    const std::vector<tv::IPaletteBar*>& bars = tools.GetPaletteBars();
    for (size_t i = 0; i < bars.size(); ++i)
        nFailures += !Save(dynamic_cast<QWidget*>(bars[i]), QString("palette_bar_%1.png").arg(i));

    const char* const dialogNames[] = {"custom_rest.png", "custom_time_signature.png", "custom_rhythmic_group.png"};
    const std::vector<tv::IPaletteCustomDialog*>& dialogs = tools.GetCustomDialogs();
    for (size_t i = 0; i < dialogs.size() && i < std::size(dialogNames); ++i) {
        auto* pDialog = dynamic_cast<tv::CPalCustomDlg*>(dialogs[i]);
        dialogs[i]->ShowDialog(true);
        nFailures += !Save(pDialog != nullptr ? pDialog->m_hWnd : nullptr, dialogNames[i]);
        dialogs[i]->ShowDialog(false);
    }

    tv::CPaletteSelectorDlg* pSelector = pFrame->GetPaletteSelector();
    pSelector->ShowWindow(tv::SW_SHOW);
    for (int nPage = 0; nPage < tv::CPaletteSelectorDlg::PAGE_COUNT; ++nPage) {
        pSelector->SetCurrentPage(nPage);
        nFailures += !Save(pSelector->m_hWnd, QString("selector_page_%1.png").arg(nPage, 2, 10, QChar('0')));
    }
    pSelector->SetCurrentPage(0);
    pSelector->ShowWindow(tv::SW_HIDE);

    nFailures += !Save(pFrame, "main_window.png");
    // A click on the quarter note, as a user makes it.
    if (auto* pNotes = dynamic_cast<QToolBar*>(bars.size() > 1 ? bars[1] : nullptr)) {
        if (tv::CTVToolBtn* pQuarter = tv::GetPaletteBarButton(pNotes, 3)) {
            pQuarter->click();
            std::printf("selected tool %d, cursor id %d, selector page %d\n", tools.GetSelectedTool(),
                        tools.GetCursorId(), pSelector->GetCurrentPage());
        }
    }
    nFailures += !Save(pFrame, "main_window_quarter.png");
    // The mouse moves over the score: the score view shows the tool's cursor.
    if (tv::CView* pView = app.GetActiveView(); pView != nullptr && pView->m_hWnd != nullptr) {
        const QPointF point(400, 300);
        auto* pArea = qobject_cast<QAbstractScrollArea*>(pView->m_hWnd);
        QWidget* pViewport = pArea != nullptr ? pArea->viewport() : pView->m_hWnd;
        QMouseEvent move(QEvent::MouseMove, point, pViewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(pViewport, &move);
        Settle();
        const QString strPath = g_folder + "/cursor_over_score.png";
        const bool bSaved = pView->m_hWnd->cursor().pixmap().save(strPath);
        std::printf("%s %s\n", bSaved ? "saved" : "FAILED", strPath.toUtf8().constData());
        nFailures += !bSaved;
    }
    nFailures += !Save(pSelector->m_hWnd, "selector_after_click.png");
    app.CloseAllDocuments(TRUE);
    return nFailures == 0 ? 0 : 1;
}
