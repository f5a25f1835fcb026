/*
 * Builds the About form from Qt widgets and runs it through the CDialog interface. The constructor
 * only registers the builder; OnInitDialog then sets the title and, for a box that closes by
 * itself, starts the timer. The tick of that timer ends in OnOK, so a timeout and a click on OK
 * leave the same way.
 */
#include "AboutDlg.h"

#include "LanguageManager.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "ProgramInfo.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitLogoResources()
{
    Q_INIT_RESOURCE(Logo);
}

namespace tv {

namespace {

QString AboutText(const char* pszText)
{
    return QCoreApplication::translate("CAboutDlg", pszText);
}

TVQtDialog* BuildAboutForm(CAboutDlg* pDlg)
{
    InitLogoResources();
    // The unique_ptr owns the form until release() hands it to the caller. The child widgets
    // belong to their Qt parents and need no deletion here.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CAboutDlg");
    pDialog->resize(612, 488);
    pDialog->setFixedSize(612, 488);
    auto* pLayout = new QVBoxLayout(pForm);
    auto* pLogo = new QLabel(pForm);
    pLogo->setObjectName("aboutLogo");
    pLogo->setAlignment(Qt::AlignCenter);
    pLogo->setPixmap(QPixmap(CAboutDlg::GetBannerResource().ToQString()));
    pLayout->addWidget(pLogo);

    auto* pVersionSection = new QWidget(pForm);
    pVersionSection->setObjectName("versionSection");
    auto* pVersionLayout = new QVBoxLayout(pVersionSection);
    auto* pVersion = new QLabel(AboutText("Version") + " " + PROGRAM_VERSION, pVersionSection);
    pVersion->setObjectName("versionLabel");
    pVersionLayout->addWidget(pVersion);
    auto* pNotice = new QLabel(QString::fromUtf8(PROGRAM_MAKER_NOTICE), pVersionSection);
    pNotice->setObjectName("noticeLabel");
    pVersionLayout->addWidget(pNotice);
    pLayout->addWidget(pVersionSection);

    auto* pButtonsSection = new QWidget(pForm);
    pButtonsSection->setObjectName("btnsSection");
    auto* pButtonsLayout = new QHBoxLayout(pButtonsSection);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, pButtonsSection);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pButtonsLayout->addWidget(pButtons);
    pDialog->setButtonBox(pButtons);
    pLayout->addWidget(pButtonsSection);
    return pDialog.release();
}

} // namespace

CAboutDlg::CAboutDlg(bool bAutoClose, CWnd* pParent) : CDialog(IDD, pParent), m_bAutoClose(bAutoClose)
{
    RegisterDialogFactory(this, [this] { return BuildAboutForm(this); });
}

CString CAboutDlg::GetBannerResource()
{
    // Both placeholders are filled in by name: with the language code "eng" the name ends in
    // "_banner_eng.png". The result must match a file name in the Logo resource, or the pixmap is
    // null and the label shows no picture.
    CString strName = "TV64_{edition}_banner_{language}.png";
    strName.Replace("{edition}", PROGRAM_EDITION);
    strName.Replace("{language}", CLanguageManager::GetLanguageCode(CLanguageManager::GetLanguage()));
    return ":/logo/" + strName;
}

BOOL CAboutDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // The two halves are looked up in different translation contexts. The trailing space in "About
    // " is part of the lookup key, so removing it would lose the translation.
    SetWindowText((AboutText("About ") + QCoreApplication::translate("QObject", "Tonvia 64")).toUtf8().constData());
    if (m_bAutoClose)
        SetTimer(AUTO_CLOSE_TIMER, AUTO_CLOSE_MS, nullptr);
    return TRUE;
}

void CAboutDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Only the box's own timer closes it; other timers go on to the base class.
    if (nIDEvent == AUTO_CLOSE_TIMER) {
        OnOK();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CAboutDlg::OnOK()
{
    // The timer is stopped before the base class ends the dialog, so that no tick calls OnOK a
    // second time.
    if (m_bAutoClose)
        KillTimer(AUTO_CLOSE_TIMER);
    CDialog::OnOK();
}

void CAboutDlg::OnCancel()
{
    if (m_bAutoClose)
        KillTimer(AUTO_CLOSE_TIMER);
    CDialog::OnCancel();
}

} // namespace tv
