#pragma once
// Driving the MIDI editor's dialogs as a user does: typing into an edit,
// its focus coming and going, the buttons; the beeps and message boxes
// they answer with are recorded instead of sounded and shown.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "../../Recognition/CapturedMessageBoxes.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <vector>

namespace tv::midieditortest {

// The edit takes the focus and is emptied, then the text is typed into it
// key by key.
inline void TypeInto(QLineEdit* pEdit, const QString& text)
{
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(pEdit, &focusIn);
    pEdit->setText(QString());
    QTest::keyClicks(pEdit, text);
}

// The edit loses the focus, as to the next control.
inline void LeaveEdit(QLineEdit* pEdit)
{
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(pEdit, &focusOut);
}

inline void PressOk(TVQtDialog* pForm)
{
    pForm->buttonBox()->button(QDialogButtonBox::Ok)->click();
}

// The beep types sounded while it lives.
class RecordedBeeps {
public:
    RecordedBeeps()
    {
        SetMessageBeepHook([this](UINT uType) { types.push_back(uType); });
    }
    ~RecordedBeeps() { SetMessageBeepHook(nullptr); }
    RecordedBeeps(const RecordedBeeps&) = delete;
    RecordedBeeps& operator=(const RecordedBeeps&) = delete;

    std::vector<UINT> types;
};

// The scroll bar's range and position as "min..max@pos".
inline std::string ScrollState(const QScrollBar* pBar)
{
    return std::to_string(pBar->minimum()) + ".." + std::to_string(pBar->maximum()) + "@"
           + std::to_string(pBar->value());
}

} // namespace tv::midieditortest
