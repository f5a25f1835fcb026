/*
 * Edits a percussion map through a single CDrumStatic that moves from tab to tab, the tab's index
 * plus one being the staff's line count. The control edits a working row of its own, and
 * TakeWorkingRow copies that row into one of two maps: m_resultMap, which Run hands back on OK, or
 * m_templateMap, which is compared with the templates and stored as one. The row has to be copied
 * out before the control changes its line count or map, since either refills it. Template names
 * reach the label through UpdateData(FALSE).
 */
#include "UI/DrumSetDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "UI/LoadTemplateDlg.h"
#include "UI/SaveTemplateDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

QString DrumSetText(const char* pszText)
{
    // The English text is the lookup key within this context, so rewording a string here detaches
    // it from its translation; Qt then shows the English text itself.
    return QCoreApplication::translate("CDrumSetDlg", pszText);
}

// One tab page: its object name, its layout's object name, its title, and whether that layout runs
// horizontally.
struct tagDrumSetPage {
    const char* pszObjectName;
    const char* pszLayout;
    const char* pszTitle;
    bool bHorizontal;
};
// The order matters: OnInitDialog opens page m_nLines - 1 and OnTabChanged reads the line count
// back as index + 1, so the entry at index 2 must be the 3-line staff.
constexpr tagDrumSetPage DRUM_SET_PAGES[] = {
    {"tab1Line", "verticalLayout_2", "1 Line", false},   {"tab2Lines", "verticalLayout_3", "2 Lines", false},
    {"tab3Lines", "horizontalLayout_2", "3 Lines", true}, {"tab4Lines", "verticalLayout_4", "4 Lines", false},
    {"tab5Lines", "verticalLayout_5", "5 Lines", false},
};

QPushButton* AddDrumSetButton(CDrumSetDlg* pDlg, QWidget* pParent, const char* pszName, const char* pszText, int nID,
                              void (CDrumSetDlg::*pfnHandler)())
{
    auto* pButton = new QPushButton(DrumSetText(pszText), pParent);
    pButton->setObjectName(pszName);
    // Buttons in a Qt dialog are auto-default unless told otherwise, and Enter could then press
    // one of these instead of OK.
    pButton->setAutoDefault(false);
    RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
    // The parent widget is the connection's context, so the connection ends when that widget is
    // destroyed. The handler itself is called on pDlg, which must outlive the form.
    QObject::connect(pButton, &QPushButton::clicked, pParent, [pDlg, pfnHandler] { (pDlg->*pfnHandler)(); });
    return pButton;
}

TVQtDialog* BuildDrumSetForm(CDrumSetDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CDrumSetDlg");
    pDialog->setWindowTitle(DrumSetText("Percussion map"));
    auto* pColumn = new QVBoxLayout(pForm);
    pColumn->setObjectName("verticalLayout");

    auto* pTabs = new QTabWidget(pForm);
    pTabs->setObjectName("tab1");
    RegisterDialogItem(pTabs, CDrumSetDlg::IDC_TABS, CONTROL_KIND_TABS);
    for (const tagDrumSetPage& page : DRUM_SET_PAGES) {
        auto* pPage = new QWidget(pTabs);
        pPage->setObjectName(page.pszObjectName);
        QBoxLayout* pLayout = page.bHorizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(pPage))
                                               : static_cast<QBoxLayout*>(new QVBoxLayout(pPage));
        pLayout->setObjectName(page.pszLayout);
        pTabs->addTab(pPage, DrumSetText(page.pszTitle));
    }
    // The only paint frame of the dialog. It starts on the first page, and OnTabChanged carries it
    // to the page being shown.
    auto* pFrame = new TVQtPaintFrame(pTabs->widget(0));
    pFrame->setObjectName("drumStatic");
    // The control draws and hit-tests at fixed pixel coordinates, so the frame gets exactly that
    // size and no layout can stretch it.
    pFrame->setFixedSize(CDrumStatic::WIDTH, CDrumStatic::HEIGHT);
    pFrame->setMouseTracking(true);
    RegisterDialogItem(pFrame, CDrumSetDlg::IDC_MAP, CONTROL_KIND_STATIC);
    pTabs->widget(0)->layout()->addWidget(pFrame);
    pTabs->widget(0)->layout()->setAlignment(pFrame, Qt::AlignHCenter);
    pTabs->setCurrentIndex(0);
    // Connected after the pages are added and the first is made current, so building the form
    // doesn't call OnTabChanged while the control is still unbound.
    QObject::connect(pTabs, &QTabWidget::currentChanged, pForm, [pDlg] { pDlg->OnTabChanged(); });
    pColumn->addWidget(pTabs);

    auto* pHint = new QLabel(
        DrumSetText("Drag  drop to reconnect. Right click on the linestaff to delete link. Shift+click to sound."),
        pForm);
    pHint->setObjectName("label3");
    RegisterDialogItem(pHint, CDrumSetDlg::IDC_HINT, CONTROL_KIND_STATIC);
    pColumn->addWidget(pHint);

    auto* pGroup = new QGroupBox(DrumSetText("Template"), pForm);
    pGroup->setObjectName("static0");
    auto* pRow = new QHBoxLayout(pGroup);
    pRow->setObjectName("horizontalLayout");
    auto* pName = new QLabel(DrumSetText("template name"), pGroup);
    pName->setObjectName("templateName");
    RegisterDialogItem(pName, CDrumSetDlg::IDC_TEMPLATE_NAME, CONTROL_KIND_STATIC);
    pRow->addWidget(pName);
    pRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pRow->addWidget(AddDrumSetButton(pDlg, pGroup, "pushButton2", "Load template", CDrumSetDlg::IDC_LOAD_TEMPLATE,
                                     &CDrumSetDlg::OnLoadTemplate));
    pRow->addWidget(AddDrumSetButton(pDlg, pGroup, "pushButton3", "Save as template", CDrumSetDlg::IDC_SAVE_TEMPLATE,
                                     &CDrumSetDlg::OnSaveTemplate));
    pRow->addWidget(AddDrumSetButton(pDlg, pGroup, "pushButton1", "Default", CDrumSetDlg::IDC_DEFAULT,
                                     &CDrumSetDlg::OnDefault));
    pColumn->addWidget(pGroup);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pColumn->addWidget(pButtons);
    return pDialog.release();
}

} // namespace

CDrumSetDlg::CDrumSetDlg() : CDialog(IDD, nullptr)
{
    // Both maps start from the default; Run then replaces m_resultMap alone with the caller's map.
    InitDefaultPercussionMap(m_resultMap);
    InitDefaultPercussionMap(m_templateMap);
    RegisterDialogFactory(this, [this] { return BuildDrumSetForm(this); });
}

CDrumSetDlg::~CDrumSetDlg() = default;

int CDrumSetDlg::Run(tagDrumSetDialog& drums)
{
    CDrumSetDlg dlg;
    dlg.m_resultMap = drums.map;
    dlg.m_nLines = drums.nLines;
    const int nResult = dlg.DoModal();
    // On any result but OK the caller's map stays untouched. The line count is not written back,
    // even if the user ended on another tab.
    if (nResult == IDOK)
        drums.map = dlg.m_resultMap;
    return nResult;
}

void CDrumSetDlg::AttachControls()
{
    CDialog::AttachControls();
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_MAP)))
        pFrame->SetOwner(&m_drumStatic);
}

void CDrumSetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEMPLATE_NAME, m_strTemplateName);
    DDX_Control(pDX, IDC_MAP, m_drumStatic);
    DDX_Control(pDX, IDC_TABS, m_tabs);
}

BOOL CDrumSetDlg::OnInitDialog()
{
    LoadDrumSetTemplates(m_templates);
    // Searched before the base call, whose data exchange puts the name into the label.
    m_strTemplateName = FindDrumSetTemplateName(m_templates, m_resultMap).c_str();
    if (!CDialog::OnInitDialog())
        return FALSE;
    m_nLines = std::clamp(m_nLines, 1, PERCUSSION_MAP_ROWS);
    // Must precede setCurrentIndex: a change of tab runs OnTabChanged, which first copies the
    // control's working row into m_resultMap, and a row not yet filled from the map would
    // overwrite the caller's data. For one line the first tab is current already and no signal
    // follows.
    m_drumStatic.SetMap(&m_resultMap, m_nLines);
    if (auto* pTabs = qobject_cast<QTabWidget*>(m_tabs.m_hWnd))
        pTabs->setCurrentIndex(m_nLines - 1);
    return TRUE;
}

void CDrumSetDlg::TakeWorkingRow(PercussionMap& map) const
{
    // The control's line count picks the row, 1 line giving row 0 and 5 lines row 4. The dialog's
    // own m_nLines keeps the opening value and would name the wrong row after a tab change. The
    // clamp keeps the index inside the map.
    const int nRow = std::clamp(m_drumStatic.m_nLines, 1, PERCUSSION_MAP_ROWS) - 1;
    std::copy(m_drumStatic.m_workingRow.begin(), m_drumStatic.m_workingRow.end(), map.keys[nRow]);
}

void CDrumSetDlg::OnTabChanged()
{
    auto* pTabs = qobject_cast<QTabWidget*>(m_tabs.m_hWnd);
    QWidget* pFrame = m_drumStatic.m_hWnd;
    if (pTabs == nullptr || pFrame == nullptr || pTabs->currentIndex() < 0)
        return;
    QWidget* pPage = pTabs->currentWidget();
    QLayout* pLayout = pPage->layout() != nullptr ? pPage->layout() : new QVBoxLayout(pPage);
    // Adding the frame to this layout also takes it out of the former page. Qt hides a widget that
    // changes its parent, hence the show() below.
    pLayout->addWidget(pFrame);
    pLayout->setAlignment(pFrame, Qt::AlignHCenter);
    pFrame->show();
    // Saves the row of the tab being left, while the control still has that tab's line count.
    // After the next line the same call would write the old drums into the new tab's row.
    TakeWorkingRow(m_resultMap);
    m_drumStatic.m_nLines = pTabs->currentIndex() + 1;
    // Refills the working row from the map at the new line count; m_templateMap then takes that
    // row as well, so a template saved from here includes it.
    m_drumStatic.RebuildFields();
    m_drumStatic.Invalidate();
    TakeWorkingRow(m_templateMap);
}

BOOL CDrumSetDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // As with WM_COMMAND in Windows, the low word holds the control's ID and the high word its
    // notification code.
    if (LOWORD(wParam) == IDC_MAP && HIWORD(wParam) == CDrumStatic::NOTIFY_MAP_CHANGED) {
        OnMapChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDrumSetDlg::OnMapChanged()
{
    // Brings m_templateMap up to date before the search; m_resultMap receives the row later, at a
    // tab change or on OK.
    TakeWorkingRow(m_templateMap);
    m_strTemplateName = FindDrumSetTemplateName(m_templates, m_templateMap).c_str();
    UpdateData(FALSE);
}

void CDrumSetDlg::OnDefault()
{
    InitDefaultPercussionMap(m_templateMap);
    // From here on the control reads its rows from m_templateMap; the line count, and so the tab,
    // stays as it is.
    m_drumStatic.SetMap(&m_templateMap, m_drumStatic.m_nLines);
    m_strTemplateName = FindDrumSetTemplateName(m_templates, m_templateMap).c_str();
    UpdateData(FALSE);
}

void CDrumSetDlg::OnLoadTemplate()
{
    CDrumSetLoadTemplateDlg dialog;
    if (dialog.DoModal() != IDOK || dialog.m_strName.IsEmpty())
        return;
    // Searched in the list held by the load dialog rather than in m_templates, so the name is
    // looked up where the user picked it.
    const auto found = dialog.m_list.templates.find(dialog.m_strName.GetString());
    if (found == dialog.m_list.templates.end())
        return;
    m_templateMap = found->second.map;
    m_drumStatic.SetMap(&m_templateMap, m_drumStatic.m_nLines);
    // The chosen name is shown directly; a search by contents could find another template with an
    // equal map.
    m_strTemplateName = dialog.m_strName;
    UpdateData(FALSE);
}

void CDrumSetDlg::OnSaveTemplate()
{
    CDrumSetSaveTemplateDlg dialog;
    if (dialog.DoModal() != IDOK || dialog.m_strName.IsEmpty())
        return;
    // Works on a copy with the visible row laid over it, so saving leaves m_templateMap unchanged.
    PercussionMap stored = m_templateMap;
    TakeWorkingRow(stored);
    DrumSetTemplateList list;
    // Read afresh so that the new template is added to what is stored now, not to the list loaded
    // when the dialog opened.
    LoadDrumSetTemplates(list);
    if (ConfirmTemplateFileReplace(list.bDamaged, UserDrumSetTemplatesPath())) {
        SetDrumSetTemplate(list, dialog.m_strName.GetString(), stored);
        if (!SaveDrumSetTemplates(list))
            ReportTemplateFileNotWritten(UserDrumSetTemplatesPath());
    }
    // Reloaded whether the write succeeded, failed or was declined, so m_templates and the name
    // shown follow what is really stored.
    LoadDrumSetTemplates(m_templates);
    m_strTemplateName = FindDrumSetTemplateName(m_templates, stored).c_str();
    UpdateData(FALSE);
}

void CDrumSetDlg::OnOK()
{
    // Edits of the visible tab exist only in the control until now; Run copies m_resultMap once
    // DoModal has returned.
    TakeWorkingRow(m_resultMap);
    CDialog::OnOK();
}

} // namespace tv
