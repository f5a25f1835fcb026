/*
 * Takes pictures of widgets without a user. Save lets the event loop settle and writes into
 * g_folder, which must be set first. SaveDialogSteps starts a timer and lets the caller open a
 * modal dialog; the timer then fires inside that dialog's own event loop, finds it by name, runs
 * the step and clicks Cancel, so that the opener returns.
 */
#include "ScreenshotSupport.h"

#include "Mac/MacMFC/QtDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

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

tv::TVQtDialog* ModalDialogNamed(const char* pszName)
{
    auto* pDialog = dynamic_cast<tv::TVQtDialog*>(QApplication::activeModalWidget());
    return pDialog != nullptr && pDialog->objectName() == pszName ? pDialog : nullptr;
}

int SaveDialogSteps(const char* pszDialog, const std::function<int(tv::TVQtDialog*)>& step,
                    const std::function<void()>& run)
{
    int nFailures = 0;
    bool bSeen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed(pszDialog);
        if (pDialog == nullptr || bSeen)
            return;
        // Set before the step, so that step and Cancel run once however often the timer fires.
        bSeen = true;
        nFailures += step(pDialog);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    timer.start(100);
    run();
    timer.stop();
    if (!bSeen)
        std::printf("FAILED %s did not run\n", pszDialog);
    // A dialog that did not show counts as one failure.
    return nFailures + !bSeen;
}
