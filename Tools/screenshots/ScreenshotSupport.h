#pragma once
// The steps every picture of the screenshot program takes: letting the
// event loop settle, saving a widget into the picture folder and driving a
// dialog that runs modally.

#include <QString>

#include <functional>

class QWidget;

namespace tv {
class TVQtDialog;
}

// The folder the pictures go to; main sets it once.
extern QString g_folder;

// A few rounds of the event loop with short pauses, so that posted work and
// repaints are done.
void Settle();
// Saves the widget's picture as the named file of the folder and prints
// what became of it; whether it was saved.
bool Save(QWidget* pWidget, const QString& strName);
// The dialog of the class that runs modally now; null when another runs.
tv::TVQtDialog* ModalDialogNamed(const char* pszName);
// A dialog run by the opener: the step saves what it shows (the dialog
// found by name), then the dialog is cancelled; the number of failures.
int SaveDialogSteps(const char* pszDialog, const std::function<int(tv::TVQtDialog*)>& step,
                    const std::function<void()>& run);
