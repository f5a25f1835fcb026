/*
 * The constructor installs a hook that records each box's text and title and answers OK, and the
 * destructor clears it.
 */
#pragma once
// Captures message boxes instead of showing them.

#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <QMessageBox>
#include <QString>

#include <vector>

namespace tv::test {

class CapturedMessageBoxes {
public:
    CapturedMessageBoxes()
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            texts.push_back(box.text());
            captions.push_back(box.windowTitle());
            return QMessageBox::Ok;
        });
    }
    ~CapturedMessageBoxes() { SetMessageBoxHook({}); }
    // The hook holds this object's address, and a copy's destructor would clear the hook early.
    CapturedMessageBoxes(const CapturedMessageBoxes&) = delete;
    CapturedMessageBoxes& operator=(const CapturedMessageBoxes&) = delete;

    // Entries at one index in both lists belong to the same box.
    std::vector<QString> texts;
    std::vector<QString> captions;
};

} // namespace tv::test
