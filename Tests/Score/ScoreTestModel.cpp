/*
 * Turns dialogs off through static state before each load test and back on afterwards, with box
 * texts collecting in m_messages.
 */
#include "ScoreTestModel.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <QMessageBox>

namespace tv::scoretest {

void LoadTest::SetUp()
{
    CProgressInterface::s_bNoProgressDialog = true;
    SetMessageBoxHook([this](QMessageBox& box) {
        m_messages.push_back(box.text().toStdString());
        return QMessageBox::Ok;
    });
}

void LoadTest::TearDown()
{
    // The hook captures this, so it must not outlive the fixture.
    SetMessageBoxHook({});
    CProgressInterface::s_bNoProgressDialog = false;
}

} // namespace tv::scoretest
