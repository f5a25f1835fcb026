/*
 * Lets the user edit the staves of the current part in a list of all the score's staves, for the
 * active or the super system. LoadEntries fills the tables, InitRowFlags and FillList lay out the
 * rows, and ApplyControllingSystem picks the table to show and rewrites the rows; they run in that
 * order because each uses counts set before it. Row numbers run over the whole score while table
 * positions start at the current part, so m_nFirstRow converts between them. Clicks change tables
 * and flags first, then UpdateEditRules and the other Update methods derive what is enabled.
 */
#include "UI/ScoreSystemDlg.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/EditComboBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>

#include <algorithm>

namespace tv {

namespace {

using S = CScoreSystemDlg;

// Tab stops before the form has its layout.
constexpr int SYSTEM_DLG_TAB_STOPS[] = {12, 66, 91, 149, 208, 266, 325};

// Permission rows of the controlling systems: visibility, voice checks,
// names, voice cells, columns 6-7, Insert Above, Insert Below, Remove, -,
// visibility option, names option, voices option.
constexpr int SYSTEM_DLG_PERMISSIONS[2][12] = {
    {1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1},
    {0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1},
};

QString SystemDlgText(const char* pszText)
{
    return QCoreApplication::translate("CScoreSystemDlg", pszText);
}

// A click travels as WM_COMMAND with the button's ID and ends in OnCommand, so a new button needs
// a case there too.
QPushButton* AddSystemDlgButton(CScoreSystemDlg* pDlg, QWidget* pForm, const char* pszName, const char* pszText,
                                int nID)
{
    auto* pButton = new QPushButton(SystemDlgText(pszText), pForm);
    pButton->setObjectName(pszName);
    RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
    QObject::connect(pButton, &QPushButton::clicked, pDlg,
                     [pDlg, nID] { pDlg->WindowProc(WM_COMMAND, static_cast<WPARAM>(nID), 0); });
    return pButton;
}

// Bound to clicked, which Qt emits for the user's clicks but not for setChecked, so setting the
// box from code does not come back as a command.
QCheckBox* AddSystemDlgCheck(CScoreSystemDlg* pDlg, QWidget* pForm, const char* pszName, const char* pszText, int nID)
{
    auto* pCheck = new QCheckBox(SystemDlgText(pszText), pForm);
    pCheck->setObjectName(pszName);
    RegisterDialogItem(pCheck, nID, CONTROL_KIND_CHECK_BOX);
    QObject::connect(pCheck, &QCheckBox::clicked, pDlg,
                     [pDlg, nID] { pDlg->WindowProc(WM_COMMAND, static_cast<WPARAM>(nID), 0); });
    return pCheck;
}

QLabel* AddHeaderLabel(QWidget* pForm, const char* pszName, const char* pszText)
{
    auto* pLabel = new QLabel(SystemDlgText(pszText), pForm);
    pLabel->setObjectName(pszName);
    pLabel->setFrameShape(QFrame::StyledPanel);
    pLabel->setAlignment(Qt::AlignCenter);
    return pLabel;
}

// pChanged hangs on activated, which Qt emits for a choice made by the user. pFocus runs when the
// box gets the focus, before a choice is made.
QComboBox* AddSystemDlgCombo(CScoreSystemDlg* pDlg, QWidget* pForm, const char* pszName, int nID,
                             std::initializer_list<const char*> items, void (CScoreSystemDlg::*pChanged)(),
                             void (CScoreSystemDlg::*pFocus)())
{
    auto* pCombo = new QComboBox(pForm);
    pCombo->setObjectName(pszName);
    for (const char* pszItem : items)
        pCombo->addItem(SystemDlgText(pszItem));
    RegisterDialogItem(pCombo, nID, CONTROL_KIND_COMBO);
    QObject::connect(pCombo, &QComboBox::activated, pDlg, [pDlg, pChanged](int) { (pDlg->*pChanged)(); });
    auto* pFilter = new LambdaEventFilter(pCombo);
    pFilter->AddHandler(QEvent::FocusIn, [pDlg, pFocus](QObject*, QEvent*) {
        (pDlg->*pFocus)();
        return false;
    });
    pCombo->installEventFilter(pFilter);
    return pCombo;
}

// The staff list with its header, editors and voice check boxes.
QWidget* BuildStaffListArea(CScoreSystemDlg* pDlg, QWidget* pForm)
{
    auto* pArea = new QWidget(pForm);
    pArea->setObjectName("widgetList");
    auto* pGrid = new QGridLayout(pArea);
    pGrid->setObjectName("gridLayout");
    pGrid->setSpacing(0);
    pGrid->setContentsMargins(0, 0, 0, 0);
    auto* pNo = new QLabel(pArea);
    pNo->setObjectName("labelNo");
    pNo->setFixedWidth(16);
    pGrid->addWidget(pNo, 0, 0);
    auto* pDot = new QLabel(pArea);
    pDot->setObjectName("labelDot");
    pDot->setFixedWidth(20);
    pGrid->addWidget(pDot, 0, 1);
    pGrid->addWidget(AddHeaderLabel(pArea, "labelPartName", "Part Name"), 0, 2, 1, 3);
    pGrid->addWidget(AddHeaderLabel(pArea, "labelAbbr", "Abbr"), 0, 5);
    for (int v = 0; v < 4; ++v) {
        // OnInitDialog and UpdateTabStops find these labels again by object name, labelVoice1 to
        // labelVoice4; a changed name would lose the column.
        const QByteArray name = QByteArray("labelVoice") + QByteArray::number(v + 1);
        const QByteArray text = QByteArray("Voice ") + QByteArray::number(v + 1);
        pGrid->addWidget(AddHeaderLabel(pArea, name.constData(), text.constData()), 0, 6 + v);
    }
    auto* pContainer = new QWidget(pArea);
    pContainer->setObjectName("listWidgetLayout");
    pContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(pContainer, 1, 0, 1, 10);
    auto* pList = new QListWidget(pContainer);
    pList->setObjectName("listWidget");
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RegisterDialogItem(pList, S::IDC_STAFF_LIST, CONTROL_KIND_LIST_BOX);
    RegisterDialogItem(pList->verticalScrollBar(), S::IDC_LIST_SCROLL, CONTROL_KIND_SCROLL_BAR);
    InstallLambdaEventFilter(pContainer, pList);
    auto* pAbbreviation = new QLineEdit(pContainer);
    pAbbreviation->setObjectName("popupLineEditAbbr");
    RegisterDialogItem(pAbbreviation, S::IDC_ABBREVIATION, CONTROL_KIND_EDIT);
    auto* pDummyEdit = new QLineEdit(pContainer);
    pDummyEdit->setObjectName("popupLineEditDummy");
    RegisterDialogItem(pDummyEdit, S::IDC_DUMMY_EDIT, CONTROL_KIND_EDIT);
    auto* pVoices = new QComboBox(pContainer);
    pVoices->setObjectName("popupComboBoxVoices");
    pVoices->setMinimumContentsLength(6);
    RegisterDialogItem(pVoices, S::IDC_VOICE_EDITOR, CONTROL_KIND_COMBO);
    auto* pPartName = new TVQtEditComboBox(pContainer);
    pPartName->setObjectName("popupComboBoxPartName");
    pPartName->setEditable(true);
    pPartName->setInsertPolicy(QComboBox::NoInsert);
    RegisterDialogItem(pPartName, S::IDC_PART_NAME, CONTROL_KIND_COMBO_EDIT);
    auto* pDummyCombo = new QComboBox(pContainer);
    pDummyCombo->setObjectName("popupComboBoxDummy");
    RegisterDialogItem(pDummyCombo, S::IDC_DUMMY_COMBO, CONTROL_KIND_COMBO);
    // IsEditorOpen goes by visibility, so the editors have to start hidden; otherwise the dialog
    // would count as being in an edit from the first moment.
    for (QWidget* pEditor : std::initializer_list<QWidget*>{pAbbreviation, pDummyEdit, pVoices, pPartName, pDummyCombo})
        pEditor->hide();
    auto* pVisibilityIcon = new QLabel(pArea);
    pVisibilityIcon->setObjectName("label_2");
    pVisibilityIcon->setFixedWidth(16);
    pVisibilityIcon->setPixmap(QPixmap(":/icons/other/relinkVisibilityLine.svg").scaled(16, 16, Qt::KeepAspectRatio));
    pGrid->addWidget(pVisibilityIcon, 2, 0);
    auto* pVisibility = new QLabel(SystemDlgText("Visibility"), pArea);
    pVisibility->setObjectName("label");
    pGrid->addWidget(pVisibility, 2, 2);
    pGrid->addItem(new QSpacerItem(10, 20), 2, 3);
    auto* pLine = new QLabel(pArea);
    pLine->setObjectName("labelLine");
    pLine->setAlignment(Qt::AlignCenter);
    pLine->setPixmap(QPixmap(":/icons/other/systemVisibilityLine.svg"));
    pGrid->addWidget(pLine, 2, 4, 1, 2);
    for (int v = 0; v < 4; ++v) {
        const QByteArray name = QByteArray("checkBoxVoice") + QByteArray::number(v + 1);
        QCheckBox* pCheck = AddSystemDlgCheck(pDlg, pArea, name.constData(), "", S::IDC_VOICE_CHECK + v);
        pGrid->addWidget(pCheck, 2, 6 + v, Qt::AlignCenter);
    }
    // Ticking a row changes the item's data. Other changes, such as new text, carry other roles
    // and are passed over, as is an empty role list.
    QObject::connect(pList->model(), &QAbstractItemModel::dataChanged, pDlg,
                     [pDlg](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                         if (roles.contains(Qt::CheckStateRole))
                             pDlg->OnRowCheckToggled(topLeft.row());
                     });
    return pArea;
}

TVQtDialog* BuildSystemDlgForm(CScoreSystemDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CScoreSystemDlg");
    pDialog->setWindowTitle(SystemDlgText("System Manager"));
    pDialog->resize(705, 364);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_2");
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnAddPart", "Add Part", S::IDC_ADD_PART), 0, 0);
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnInstrumentTemplates", "Open Instrument Templates",
                                        S::IDC_INSTRUMENT_TEMPLATES),
                     0, 1);
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnFormatScore", "Format Score", S::IDC_FORMAT_SCORE), 0, 3);
    pGrid->addWidget(BuildStaffListArea(pDlg, pForm), 1, 0, 7, 3);
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnInsertAbove", "Insert Above", S::IDC_INSERT_ABOVE), 1, 3);
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnInsertBelow", "Insert Below", S::IDC_INSERT_BELOW), 2, 3);
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnRemove", "Remove", S::IDC_REMOVE), 3, 3);
    auto* pControlling = new QLabel(SystemDlgText("Controlling System"), pForm);
    pControlling->setObjectName("label_10");
    pControlling->setWordWrap(true);
    pGrid->addWidget(pControlling, 4, 3);
    // The item order is the numbering: the chosen index is stored as m_nControllingSystem, whose
    // values are SYSTEM_ACTIVE and SYSTEM_SUPER.
    pGrid->addWidget(AddSystemDlgCombo(pDlg, pForm, "comboBoxControllingSystem", S::IDC_CONTROLLING_SYSTEM,
                                       {"Active", "Super"}, &S::OnControllingSystemChanged,
                                       &S::OnControllingSystemFocus),
                     5, 3);
    pGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 3);
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnApply", "Apply", S::IDC_APPLY), 7, 3);
    auto* pGroup = new QGroupBox(SystemDlgText("Apply"), pForm);
    pGroup->setObjectName("groupBox");
    auto* pOptions = new QHBoxLayout(pGroup);
    pOptions->addWidget(AddSystemDlgCheck(pDlg, pGroup, "checkBoxVisibility", "Visibility", S::IDC_APPLY_VISIBILITY));
    pOptions->addWidget(AddSystemDlgCheck(pDlg, pGroup, "checkBoxPartNames", "Part names", S::IDC_APPLY_NAMES));
    pOptions->addWidget(AddSystemDlgCheck(pDlg, pGroup, "checkBoxVoices", "Voices", S::IDC_APPLY_VOICES));
    auto* pApplyTo = new QLabel(SystemDlgText("Apply To"), pGroup);
    pApplyTo->setObjectName("label_9");
    pApplyTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pOptions->addWidget(pApplyTo);
    // Here too the index is the value kept, in m_nApplyTo, from 0 for System to 4 for All.
    pOptions->addWidget(AddSystemDlgCombo(pDlg, pGroup, "comboBoxApplyTo", S::IDC_APPLY_TO,
                                          {"System", "System +", "Score \\ Part", "Super System", "All"},
                                          &S::OnApplyToChanged, &S::OnApplyToFocus));
    pGrid->addWidget(pGroup, 8, 0, 2, 3);
    pGrid->addWidget(AddSystemDlgButton(pDlg, pForm, "btnApplyToNew", "Apply to New", S::IDC_APPLY_TO_NEW), 8, 3);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 9, 3, 2, 1);
    auto* pSteps = new QHBoxLayout();
    pSteps->setObjectName("prevNextBtnLayout");
    pSteps->addWidget(pDlg->GetStepWidget());
    pGrid->addLayout(pSteps, 10, 0, 1, 3);
    // The list stays above the hidden editors that share its container, and
    // its columns follow the header on every resize.
    auto* pFilter = new LambdaEventFilter(pForm);
    pFilter->AddHandler(QEvent::Resize, [pDlg, pForm](QObject*, QEvent*) {
        if (auto* pList = pForm->findChild<QListWidget*>("listWidget"))
            pList->raise();
        // The filter sees the resize before the form has laid out its labels, so the stops are
        // measured in a later task; the QPointer drops the call if the form is gone by then.
        PostTask([pSelf = QPointer<QWidget>(pForm), pDlg] {
            if (pSelf != nullptr)
                pDlg->UpdateTabStops();
        });
        return false;
    });
    pForm->installEventFilter(pFilter);
    return pDialog.release();
}

} // namespace

// m_pSelf is a token of life: tasks posted later hold a weak pointer to it and do nothing once it
// has been reset. The form itself is built when the factory is called, not here.
CScoreSystemDlg::CScoreSystemDlg(CWnd* pParent)
    : CScorePrevNextDialog(IDD, pParent), m_pSelf(std::make_shared<CScoreSystemDlg*>(this))
{
    // An add-part request opens the dialog on the super system: OnInitDialog chooses the combo
    // entry by this flag, and OnShowWindow decides by it about the notice.
    m_nSuperMode = TakeSystemManagerAddPartRequest() ? 1 : 0;
    RegisterDialogFactory(this, [this] { return BuildSystemDlgForm(this); });
}

CScoreSystemDlg::~CScoreSystemDlg()
{
    // Let go before the base class is torn down, so a task still waiting in the queue finds no
    // dialog to call.
    m_pSelf.reset();
}

// The three apply options are not exchanged here; SyncApplyOptions writes them to their boxes and
// ReadApplyOptions reads them back.
void CScoreSystemDlg::DoDataExchange(CDataExchange* pDX)
{
    CScorePrevNextDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STAFF_LIST, m_list);
    DDX_Control(pDX, IDC_LIST_SCROLL, m_scrollBar);
    DDX_Text(pDX, IDC_ABBREVIATION, m_strAbbreviation);
    DDX_CBIndex(pDX, IDC_CONTROLLING_SYSTEM, m_nControllingSystem);
    DDX_CBIndex(pDX, IDC_APPLY_TO, m_nApplyTo);
    DDX_CBString(pDX, IDC_PART_NAME, m_strPartName);
    for (int v = 0; v < VOICES; ++v) {
        DDX_Control(pDX, IDC_VOICE_CHECK + v, m_voiceButtons[static_cast<size_t>(v)]);
        DDX_Check(pDX, IDC_VOICE_CHECK + v, m_voiceChecks[static_cast<size_t>(v)]);
    }
}

// Row checks are tried first, then the fixed IDs, then the voice checks, whose IDs follow each
// other from IDC_VOICE_CHECK. What none of them takes goes to the base class.
BOOL CScoreSystemDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nID = static_cast<int>(LOWORD(wParam));
    // Rows from the ninth on tell their checks directly: their ids would be
    // those of the voice check boxes.
    if (nID >= IDC_ROW_CHECK && nID < IDC_VOICE_CHECK) {
        OnRowCheckToggled(nID - IDC_ROW_CHECK);
        return TRUE;
    }
    switch (nID) {
    case IDC_INSERT_ABOVE:
        OnInsertAbove();
        return TRUE;
    case IDC_INSERT_BELOW:
        OnInsertBelow();
        return TRUE;
    case IDC_REMOVE:
        OnRemove();
        return TRUE;
    case IDC_APPLY_TO_NEW:
        OnApplyToNew();
        return TRUE;
    case IDC_APPLY:
        ApplyChanges();
        return TRUE;
    case IDC_APPLY_VISIBILITY:
    case IDC_APPLY_NAMES:
    case IDC_APPLY_VOICES:
        OnApplyOptionClicked(nID);
        return TRUE;
    case IDC_FORMAT_SCORE:
        OnFormatScore();
        return TRUE;
    case IDC_ADD_PART:
        OnAddPart();
        return TRUE;
    default:
        break;
    }
    if (nID >= IDC_VOICE_CHECK && nID < IDC_VOICE_CHECK + VOICES) {
        OnVoiceCheckClicked(nID - IDC_VOICE_CHECK);
        return TRUE;
    }
    return CScorePrevNextDialog::OnCommand(wParam, lParam);
}

// The order matters: entries are loaded before rows are counted and filled, the combo values are
// sent to their controls before the rules are worked out, and m_bReady is set last so that row and
// check signals raised by the filling are ignored.
BOOL CScoreSystemDlg::OnInitDialog()
{
    CScorePrevNextDialog::OnInitDialog();
    if (m_hWnd == nullptr)
        return TRUE;
    PostTask([pWeak = std::weak_ptr<CScoreSystemDlg*>(m_pSelf)] {
        if (auto pSelf = pWeak.lock())
            (*pSelf)->UpdateTabStops();
    });
    FilterQtEvents({QEvent::Show});
    m_list.EnableItemDelegate();
    // A press on a row opens the editor of the cell under the cursor once
    // the list has taken the press; a new current row sets the buttons.
    ForwardListPresses(m_list);
    if (QListWidget* pList = ScrollListWidget(m_list.m_hWnd)) {
        QObject::connect(pList, &QListWidget::currentRowChanged, this, [this](int) {
            if (m_bReady != 0) {
                UpdateStaffButtons();
                UpdateVoiceChecks();
            }
        });
    }
    m_list.SetListStyle(CScrollListBox::STYLE_SHORTEN | CScrollListBox::STYLE_NO_REDRAW | 0x05);
    FillInstrumentNames();
    // The instrument templates dialog is not part of the program yet.
    EnableControl(IDC_INSTRUMENT_TEMPLATES, FALSE);
    // The voice columns get at least the width the voice editor asks for, so the editor fits over
    // a cell; the width is taken from the hidden control's size hint.
    if (CWnd* pVoices = GetDlgItem(IDC_VOICE_EDITOR)) {
        pVoices->m_hWnd->hide();
        const int nWidth = pVoices->m_hWnd->sizeHint().width();
        for (int v = 1; v <= VOICES; ++v) {
            const QByteArray name = QByteArray("labelVoice") + QByteArray::number(v);
            if (auto* pLabel = m_hWnd->findChild<QLabel*>(name))
                pLabel->setMinimumWidth(nWidth);
        }
    }
    m_list.ResetContent();
    m_list.SetTabStops(7, SYSTEM_DLG_TAB_STOPS);
    m_nPartIndex = m_pContext != nullptr ? m_pContext->GetPartIndex() : 0;
    LoadEntries(TRUE);
    m_nApplyTo = 4;
    m_nControllingSystem = m_nSuperMode != 0 ? SYSTEM_SUPER : SYSTEM_ACTIVE;
    if (auto* pName = dynamic_cast<QComboBox*>(GetDlgItem(IDC_PART_NAME) != nullptr ? GetDlgItem(IDC_PART_NAME)->m_hWnd
                                                                                     : nullptr);
        pName != nullptr && pName->lineEdit() != nullptr)
        pName->lineEdit()->setMaxLength(127);
    if (auto* pAbbreviation = qobject_cast<QLineEdit*>(GetDlgItem(IDC_ABBREVIATION)->m_hWnd))
        pAbbreviation->setMaxLength(ABBREVIATION_LENGTH);
    UpdateData(FALSE);
    InitRowFlags();
    FillList();
    m_nScrollPos = m_nFirstRow;
    ApplyControllingSystem();
    // Every voice starts as kept. ApplyControllingSystem has already drawn the voice boxes from
    // the earlier values, so UpdateEditRules runs once more afterwards.
    for (auto& voices : m_voiceKeep)
        voices.fill(1);
    m_nApplyVisibility = m_nApplyNames = m_nApplyVoices = 0;
    UpdateEditRules();
    SyncApplyOptions();
    m_bReady = 1;
    return TRUE;
}

// One table holds two sets of 128 names: the drum scheme at 0 to 127 and the instrument scheme at
// 128 to 255. Program 40 is thus entry 168 for an instrument, in the half that FormatRowText
// reads.
void CScoreSystemDlg::FillInstrumentNames()
{
    const CScore* pScore = GetScore();
    const int nFirst = pScore != nullptr ? pScore->GetInstrumentTemplates().instrumentScheme : 0;
    const int nSecond = pScore != nullptr ? pScore->GetInstrumentTemplates().drumScheme : 7;
    for (int i = 0; i < 128; ++i) {
        m_instrumentNames[static_cast<size_t>(128 + i)] = GetInstrumentName(i, nFirst);
        CString strName = GetInstrumentName(i, nSecond);
        if (strName.IsEmpty())
            strName.Format("- %d - ", i);
        m_instrumentNames[static_cast<size_t>(i)] = strName;
    }
}

// Each column begins where its header label begins, measured from the left edge of the list's
// viewport: with the viewport at 12 and a label at 52 the stop is 40. With all labels present
// there are six such stops, and the viewport's width closes the last column as the seventh.
void CScoreSystemDlg::UpdateTabStops()
{
    QListWidget* pList = ScrollListWidget(m_list.m_hWnd);
    if (pList == nullptr || m_hWnd == nullptr)
        return;
    std::vector<int> stops;
    const int nOrigin = pList->viewport()->mapTo(m_hWnd, QPoint(0, 0)).x();
    for (const char* pszName : {"labelPartName", "labelAbbr", "labelVoice1", "labelVoice2", "labelVoice3",
                                "labelVoice4"}) {
        if (auto* pLabel = m_hWnd->findChild<QLabel*>(pszName))
            stops.push_back(pLabel->mapTo(m_hWnd, QPoint(0, 0)).x() - nOrigin);
    }
    stops.push_back(pList->viewport()->width());
    m_list.SetTabStops(static_cast<int>(stops.size()), stops.data());
}

// There is no separate flag for an open edit; one visible editor is enough. isVisible is also
// false while the dialog itself is hidden.
bool CScoreSystemDlg::IsEditorOpen() const
{
    for (const int nID : {IDC_DUMMY_EDIT, IDC_ABBREVIATION, IDC_DUMMY_COMBO, IDC_VOICE_EDITOR, IDC_PART_NAME}) {
        const CWnd* pEditor = const_cast<CScoreSystemDlg*>(this)->GetDlgItem(nID);
        if (pEditor != nullptr && pEditor->m_hWnd != nullptr && pEditor->m_hWnd->isVisible())
            return true;
    }
    return false;
}

// A box without a choice gives -1, which the change handlers clamp to 0; a missing box gives 0
// directly.
int CScoreSystemDlg::ComboIndex(int nID)
{
    CWnd* pCombo = GetDlgItem(nID);
    const auto* pWidget = pCombo != nullptr ? qobject_cast<QComboBox*>(pCombo->m_hWnd) : nullptr;
    return pWidget != nullptr ? pWidget->currentIndex() : 0;
}

// A row of -1, as from a list without a selection, is refused here, so callers can pass GetCurSel
// unchecked.
bool CScoreSystemDlg::IsCurrentPartRow(int nRow) const
{
    return nRow >= 0 && nRow < static_cast<int>(m_rowFlags.size()) &&
           (m_rowFlags[static_cast<size_t>(nRow)] & ROW_OTHER_PART) == 0;
}

COperationManager* CScoreSystemDlg::GetManager() const
{
    return m_pContext != nullptr ? m_pContext->GetOperationManager() : nullptr;
}

CScore* CScoreSystemDlg::GetScore() const
{
    return m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
}

// Rebuilds the tables from the model. With bReload FALSE the part's entries stay as the dialog
// holds them, but the line's entries, the visibility, the start positions and the modified marks
// are renewed either way.
void CScoreSystemDlg::LoadEntries(BOOL bReload)
{
    CPart* pPart = m_pContext != nullptr ? m_pContext->GetCurrentPart() : nullptr;
    if (bReload)
        m_partEntries.LoadFromPart(pPart);
    m_nEntryCount = m_partEntries.GetCount();
    const CLayoutLine* pLine = m_pContext != nullptr ? m_pContext->GetCurrentLine() : nullptr;
    m_lineEntries.LoadFromLine(pLine);
    // The active entries are the part's with the line's merged in, so the part's have to be loaded
    // first. Without a line they equal the part's.
    m_activeEntries = m_partEntries;
    if (m_lineEntries.GetPart() != nullptr)
        m_activeEntries.MergeLine(m_lineEntries);
    m_superVisibility.fill(0);
    m_activeVisibility.fill(0);
    // -1 marks a position that held no staff at loading; OnRowCheckToggled reads it when a staff
    // is hidden.
    m_startPositions.fill(-1);
    for (int i = 0; i < std::min(m_nEntryCount, MAX_STAVES); ++i) {
        m_superVisibility[static_cast<size_t>(i)] = m_partEntries.IsShownAnywhere(i) ? 1 : 0;
        m_startPositions[static_cast<size_t>(i)] = i;
    }
    // A staff in the current line is shown in both tables, even if IsShownAnywhere said no.
    for (int i = 0; i < m_lineEntries.GetCount(); ++i) {
        const int r = m_lineEntries[i].pStaff->GetRegularIndex();
        if (r >= 0 && r < MAX_STAVES)
            m_superVisibility[static_cast<size_t>(r)] = m_activeVisibility[static_cast<size_t>(r)] = 1;
    }
    m_nModified = 0;
    m_nDataLoss = 0;
    // The model's tables are by staff index; the dialog's by regular index.
    for (auto& row : m_partVoiceUse)
        row.fill(0);
    for (auto& row : m_lineVoiceUse)
        row.fill(0);
    const CSystemManager* pManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pManager == nullptr)
        return;
    CSystemManager::VoiceUseTable partUse{};
    pManager->GetVoiceUseTable(partUse);
    int lineUse[100][4] = {};
    if (pLine != nullptr)
        pLine->CollectVoiceUsage(lineUse);
    // Read at the staff index s, stored at the regular index r: staff 3 with regular index 2 fills
    // row 2. A staff whose regular index is negative or too large is left out.
    for (int s = 0; s < std::min(pManager->GetStaffCount(), MAX_STAVES); ++s) {
        const int r = pManager->GetStaff(s)->GetRegularIndex();
        if (r < 0 || r >= MAX_STAVES)
            continue;
        for (int v = 0; v < VOICES; ++v) {
            m_partVoiceUse[static_cast<size_t>(r)][static_cast<size_t>(v)] =
                partUse[static_cast<size_t>(s)][static_cast<size_t>(v)];
            m_lineVoiceUse[static_cast<size_t>(r)][static_cast<size_t>(v)] = lineUse[s][v];
        }
    }
}

// Takes in every part, as the list does, but just regular staves; a part without a system manager
// adds no rows.
int CScoreSystemDlg::CountListRows() const
{
    const CScore* pScore = GetScore();
    if (pScore == nullptr)
        return 0;
    int nRows = 0;
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        nRows += pManager != nullptr ? pManager->CountRegularStaves() : 0;
    }
    return nRows;
}

// With parts of 2, 3 and 4 staves and part index 1, m_nFirstRow is 2, rows 2 to 4 stay free of
// flags and the other six are marked ROW_OTHER_PART. m_nEntryCount must have been loaded before.
void CScoreSystemDlg::InitRowFlags()
{
    m_nRowCount = CountListRows();
    m_rowFlags.assign(static_cast<size_t>(m_nRowCount), 0);
    // Rows are counted as the list shows them: normal staves only.
    m_nFirstRow = 0;
    const CScore* pScore = GetScore();
    for (int p = 0; pScore != nullptr && p < m_nPartIndex && p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        m_nFirstRow += pManager != nullptr ? pManager->CountRegularStaves() : 0;
    }
    for (int i = 0; i < m_nRowCount; ++i) {
        if (i < m_nFirstRow || i >= m_nFirstRow + m_nEntryCount)
            m_rowFlags[static_cast<size_t>(i)] = ROW_OTHER_PART;
    }
}

// nPos counts from the current part's first row. It is turned into the staff's regular index, by
// which the part's entries and the voice tables are read. The text starts with a tab because the
// names begin at the first stop.
CString CScoreSystemDlg::FormatRowText(int nPos, BOOL bWithVoices) const
{
    const CStaffEntryList& current = IsSuper() ? m_partEntries : m_activeEntries;
    if (nPos < 0 || nPos >= current.GetCount())
        return CString();
    const int r = current[nPos].pStaff->GetRegularIndex();
    const int nEntry = r >= 0 && r < m_partEntries.GetCount() ? r : nPos;
    const tagStaffEntry& entry = m_partEntries[nEntry];
    const auto& use = IsSuper() ? m_partVoiceUse : m_lineVoiceUse;
    CString voices[VOICES];
    for (int v = 0; v < VOICES; ++v) {
        const int nProgram = entry.programs[static_cast<size_t>(v)];
        // A voice cell has a name only where the voice is in use and its program is 0 to 127;
        // program 0 reads entry 128.
        const bool bUsed = r >= 0 && r < MAX_STAVES && use[static_cast<size_t>(r)][static_cast<size_t>(v)] != 0;
        if (bWithVoices && bUsed && nProgram >= 0 && nProgram < 128)
            voices[v] = m_instrumentNames[static_cast<size_t>(128 + nProgram)];
    }
    CString strText;
    strText.Format("\t%s\t%s\t%s\t%s\t%s\t%s", static_cast<LPCSTR>(entry.strName),
                   static_cast<LPCSTR>(entry.strAbbreviation), static_cast<LPCSTR>(voices[0]),
                   static_cast<LPCSTR>(voices[1]), static_cast<LPCSTR>(voices[2]), static_cast<LPCSTR>(voices[3]));
    return strText;
}

// Rows go in by part and staff, the order in which InitRowFlags counted them; adding or skipping
// one here would shift every row number after it. Other parts show names and abbreviations alone
// and are disabled.
void CScoreSystemDlg::FillList()
{
    const CScore* pScore = GetScore();
    m_list.ResetContent();
    for (int p = 0; pScore != nullptr && p < pScore->GetPartCount(); ++p) {
        if (p == m_nPartIndex) {
            for (int i = 0; i < m_nEntryCount; ++i)
                m_list.SetItemEnabled(m_list.AddString(FormatRowText(i, TRUE)), TRUE);
            continue;
        }
        CStaffEntryList other;
        other.LoadFromPart(pScore->GetPart(p));
        for (int i = 0; i < other.GetCount(); ++i) {
            CString strText;
            strText.Format("\t%s\t%s\t\t\t\t", static_cast<LPCSTR>(other[i].strName),
                           static_cast<LPCSTR>(other[i].strAbbreviation));
            m_list.SetItemEnabled(m_list.AddString(strText), FALSE);
        }
    }
    SCROLLINFO info{};
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    // The last scroll position leaves 8 rows from the top row on: 20 rows give 12, and 8 or fewer
    // give 0. OnVScroll uses the same limit.
    info.nMax = std::max(0, m_nRowCount - 8);
    m_scrollBar.SetScrollInfo(&info);
}

void CScoreSystemDlg::RewriteRow(int nRow)
{
    if (IsCurrentPartRow(nRow))
        m_list.SetItemString(nRow, FormatRowText(nRow - m_nFirstRow, TRUE));
}

void CScoreSystemDlg::RestoreListPosition(int nSelected)
{
    m_list.SetTopIndex(std::clamp(m_nScrollPos, 0, std::max(0, m_nRowCount - 1)));
    if (nSelected >= 0)
        m_list.SetCurSel(nSelected);
}

// Runs on each change of controlling system or target and after a reload. Just the current part's
// rows are rewritten, since the text of the others does not depend on the choice. Selection and
// scroll position are put back before the rules are renewed, as these go by the selected row.
void CScoreSystemDlg::ApplyControllingSystem()
{
    const int nSelected = m_list.GetCurSel();
    for (BYTE& flags : m_rowFlags)
        flags = static_cast<BYTE>(flags & ~ROW_CHECKED);
    m_nSuperMode = IsSuper() ? 1 : 0;
    const auto& visibility = CurrentVisibility();
    for (int i = 0; i < m_nRowCount; ++i) {
        const int nPos = i - m_nFirstRow;
        // The first test also protects the index: a row above m_nFirstRow would give a negative
        // nPos, but it belongs to another part and ends the test there.
        if (!IsCurrentPartRow(i) || (nPos < MAX_STAVES && visibility[static_cast<size_t>(nPos)] != 0))
            m_rowFlags[static_cast<size_t>(i)] |= ROW_CHECKED;
    }
    for (int i = 0; i < m_nEntryCount; ++i) {
        RewriteRow(m_nFirstRow + i);
        m_list.SetItemEnabled(m_nFirstRow + i, TRUE);
    }
    RestoreListPosition(nSelected);
    UpdateEditRules();
    SyncApplyOptions();
    UpdateApplyButtons();
}

// Takes the table row of the controlling system and adjusts it to the target. The active system
// with the super system as target gives {0, 1, 1, 0, 0, 0}: visibility locked, names and voice
// cells open, no inserting or removing.
void CScoreSystemDlg::UpdateEditRules()
{
    const int* pRow = SYSTEM_DLG_PERMISSIONS[IsSuper() ? 1 : 0];
    m_permissions = {pRow[0], pRow[2], pRow[3], pRow[5], pRow[6], pRow[7]};
    const int nCode = ApplyCode();
    // The table closes the names for the active system; these three targets open them again.
    if (!IsSuper() && (nCode == APPLY_SUPER_SYSTEM || nCode == APPLY_ALL || nCode == APPLY_PART_MEASURES))
        m_permissions[1] = 1;
    if (nCode == APPLY_SUPER_SYSTEM)
        m_permissions[0] = 0;
    for (int i = 0; i < m_nEntryCount; ++i) {
        BYTE& flags = m_rowFlags[static_cast<size_t>(m_nFirstRow + i)];
        flags = static_cast<BYTE>(m_permissions[0] != 0 ? flags & ~ROW_LOCKED : flags | ROW_LOCKED);
    }
    RefreshRowStates();
    UpdateStaffButtons();
    m_list.SetColumnEnabled(0, m_permissions[1]);
    m_list.SetColumnEnabled(1, m_permissions[1]);
    for (int c = 2; c <= 5; ++c)
        m_list.SetColumnEnabled(c, pRow[3]);
    m_list.SetColumnEnabled(6, pRow[4]);
    m_list.SetColumnEnabled(7, pRow[4]);
    if (IsSuper()) {
        for (int v = 0; v < VOICES; ++v)
            CheckDlgButton(IDC_VOICE_CHECK + v, 0);
    } else {
        UpdateVoiceChecks();
    }
}

// A row can be ticked if neither flag stands against it. In the super system visibility is locked,
// yet the part's rows stay enabled, so a staff can still be chosen for the buttons and the names.
void CScoreSystemDlg::RefreshRowStates()
{
    const auto& visibility = CurrentVisibility();
    for (int i = 0; i < m_list.GetCount() && i < m_nRowCount; ++i) {
        const int nPos = i - m_nFirstRow;
        const bool bCurrent = IsCurrentPartRow(i);
        m_list.SetCheck(i, bCurrent && nPos < MAX_STAVES && visibility[static_cast<size_t>(nPos)] != 0);
        const bool bEditable = (m_rowFlags[static_cast<size_t>(i)] & (ROW_OTHER_PART | ROW_LOCKED)) == 0;
        m_list.SetItemCheckable(i, bEditable);
        m_list.SetItemEnabled(i, bEditable || (bCurrent && IsSuper()));
    }
    UpdateApplyButtons();
    UpdateStaffButtons();
    UpdateVoiceChecks();
}

void CScoreSystemDlg::EnableControl(int nID, BOOL bEnable)
{
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->EnableWindow(bEnable);
}

// During an edit Apply and Apply to New are off and OK is on, whatever is pending. Otherwise one
// ticked option or a modified entry is enough for Apply and OK; Apply to New also needs the active
// system and APPLY_ALL or APPLY_PART_MEASURES as target.
void CScoreSystemDlg::UpdateApplyButtons()
{
    if (IsEditorOpen()) {
        EnableControl(IDC_APPLY_TO_NEW, FALSE);
        EnableControl(IDC_APPLY, FALSE);
        EnableControl(IDOK, TRUE);
        return;
    }
    const bool bPending = m_nApplyVisibility != 0 || m_nApplyNames != 0 || m_nApplyVoices != 0 || m_nModified != 0;
    EnableControl(IDC_APPLY, bPending);
    EnableControl(IDOK, bPending);
    const int nCode = ApplyCode();
    EnableControl(IDC_APPLY_TO_NEW, bPending && (nCode == APPLY_PART_MEASURES || nCode == APPLY_ALL) && !IsSuper());
}

void CScoreSystemDlg::UpdateStaffButtons()
{
    const int nRow = m_list.GetCurSel();
    if (IsEditorOpen() || nRow < 0 || !IsCurrentPartRow(nRow)) {
        for (const int nID : {IDC_INSERT_ABOVE, IDC_INSERT_BELOW, IDC_REMOVE})
            EnableControl(nID, FALSE);
        return;
    }
    const BOOL bCanAdd = m_partEntries.CanAddStaff();
    EnableControl(IDC_INSERT_ABOVE, bCanAdd && m_permissions[3] != 0);
    EnableControl(IDC_INSERT_BELOW, bCanAdd && m_permissions[4] != 0);
    const int nPos = nRow - m_nFirstRow;
    // Remove asks for another staff that is visible, so the last visible one cannot go: if staff 0
    // alone is shown it must stay, while the hidden staff 1 may be removed.
    bool bOtherShown = false;
    for (int i = 0; i < m_nEntryCount && i < MAX_STAVES; ++i)
        bOtherShown = bOtherShown || (i != nPos && m_superVisibility[static_cast<size_t>(i)] != 0);
    EnableControl(IDC_REMOVE, m_partEntries.CanRemoveStaff() && m_permissions[5] != 0 && bOtherShown);
}

// The boxes show m_voiceKeep for the selected staff and are usable just when that staff is ticked
// and its visibility may be edited. Disabled boxes are cleared, but m_voiceKeep holds the choice
// for the next time.
void CScoreSystemDlg::UpdateVoiceChecks()
{
    const int nRow = m_list.GetCurSel();
    const bool bEnabled = nRow >= 0 && IsCurrentPartRow(nRow) && ApplyCode() != APPLY_SUPER_SYSTEM &&
                          (m_rowFlags[static_cast<size_t>(nRow)] & ROW_CHECKED) != 0 &&
                          SYSTEM_DLG_PERMISSIONS[IsSuper() ? 1 : 0][1] != 0 && m_permissions[0] != 0;
    const int nPos = nRow - m_nFirstRow;
    for (int v = 0; v < VOICES; ++v) {
        EnableControl(IDC_VOICE_CHECK + v, bEnabled);
        const int nKeep = bEnabled && nPos < MAX_STAVES ? m_voiceKeep[static_cast<size_t>(nPos)][static_cast<size_t>(v)] : 0;
        CheckDlgButton(IDC_VOICE_CHECK + v, static_cast<UINT>(nKeep));
        m_voiceChecks[static_cast<size_t>(v)] = nKeep;
    }
}

// An option the rules forbid is cleared as well as disabled; left set, it would count as pending
// in UpdateApplyButtons, which runs last for that reason.
void CScoreSystemDlg::SyncApplyOptions()
{
    const int* pRow = SYSTEM_DLG_PERMISSIONS[IsSuper() ? 1 : 0];
    EnableControl(IDC_APPLY_VISIBILITY, pRow[9] != 0 && m_permissions[0] != 0);
    EnableControl(IDC_APPLY_NAMES, pRow[10] != 0 || m_permissions[1] != 0);
    EnableControl(IDC_APPLY_VOICES, pRow[11]);
    if (pRow[9] == 0 || m_permissions[0] == 0)
        m_nApplyVisibility = 0;
    if (m_permissions[1] == 0)
        m_nApplyNames = 0;
    if (pRow[11] == 0)
        m_nApplyVoices = 0;
    CheckDlgButton(IDC_APPLY_VISIBILITY, static_cast<UINT>(m_nApplyVisibility));
    CheckDlgButton(IDC_APPLY_NAMES, static_cast<UINT>(m_nApplyNames));
    CheckDlgButton(IDC_APPLY_VOICES, static_cast<UINT>(m_nApplyVoices));
    UpdateApplyButtons();
}

// Compares with 1, so the undetermined state 2 counts as not ticked.
void CScoreSystemDlg::ReadApplyOptions()
{
    m_nApplyVisibility = IsDlgButtonChecked(IDC_APPLY_VISIBILITY) == 1 ? 1 : 0;
    m_nApplyNames = IsDlgButtonChecked(IDC_APPLY_NAMES) == 1 ? 1 : 0;
    m_nApplyVoices = IsDlgButtonChecked(IDC_APPLY_VOICES) == 1 ? 1 : 0;
}

// Follows the order of OnInitDialog, with the part index first, since InitRowFlags needs it to
// find the part's first row. The controlling system and the target keep their values.
void CScoreSystemDlg::ReloadFromContext()
{
    m_nPartIndex = m_pContext != nullptr ? m_pContext->GetPartIndex() : 0;
    LoadEntries(TRUE);
    InitRowFlags();
    FillList();
    m_nScrollPos = m_nFirstRow;
    m_list.SetTopIndex(std::max(0, m_nScrollPos));
    ApplyControllingSystem();
}

// An open edit is committed first, so QueryLeaveChanges meets its result.
BOOL CScoreSystemDlg::PrepareStep()
{
    if (IsEditorOpen())
        CommitOpenEditor();
    return QueryLeaveChanges();
}

void CScoreSystemDlg::OnControllingSystemChanged()
{
    m_nControllingSystem = std::clamp(ComboIndex(IDC_CONTROLLING_SYSTEM), 0, 1);
    ApplyControllingSystem();
}

// The target decides which rows and columns are open, so the whole rule set is renewed, not the
// buttons alone.
void CScoreSystemDlg::OnApplyToChanged()
{
    m_nApplyTo = std::clamp(ComboIndex(IDC_APPLY_TO), 0, 4);
    UpdateApplyButtons();
    ApplyControllingSystem();
}

void CScoreSystemDlg::OnApplyToFocus()
{
    if (IsEditorOpen())
        CommitOpenEditor();
}

void CScoreSystemDlg::OnControllingSystemFocus()
{
    if (IsEditorOpen())
        CommitOpenEditor();
}

// Adds nothing by itself: it switches to the super system, where the rules allow the insert
// buttons. If that is already chosen, nothing happens.
void CScoreSystemDlg::OnAddPart()
{
    if (IsSuper())
        return;
    if (auto* pCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_CONTROLLING_SYSTEM)->m_hWnd))
        pCombo->setCurrentIndex(SYSTEM_SUPER);
    // setCurrentIndex does not raise activated, so the change is carried out by hand.
    OnControllingSystemChanged();
}

// The property means that the notice is to be shown and defaults to true. Ticking the box gives
// nCheck 1 and stores false; without settings there is no notice.
void CScoreSystemDlg::ShowAddPartNotice()
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || !pSettings->GetVisibleBoolOr(PROPERTY_ADD_PART_NOTICE, true))
        return;
    int nCheck = 0;
    CCheckedMessageBox::Show(IDS_ADDING_PART_CAPTION, IDS_ADDING_PART_NOTICE, IDS_DONT_DISPLAY_INFORMATION_AGAIN,
                             MB_ICONINFORMATION, &nCheck, this);
    pSettings->SetVisibleBool(PROPERTY_ADD_PART_NOTICE, nCheck == 0);
}

void CScoreSystemDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CScorePrevNextDialog::OnShowWindow(bShow, nStatus);
    if (!bShow || m_nSuperMode == 0)
        return;
    // Posted, so the notice opens after the show has been dealt with and not in the middle of it.
    // It comes up at any show in super mode, not just after an add-part request.
    PostTask([pWeak = std::weak_ptr<CScoreSystemDlg*>(m_pSelf)] {
        if (auto pSelf = pWeak.lock())
            (*pSelf)->ShowAddPartNotice();
    });
}

// The command is posted, not sent, so OnCancel comes first and the main window acts on the command
// later.
void CScoreSystemDlg::OnFormatScore()
{
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_FORMAT_SCORE_COMMAND, 0);
    OnCancel();
}

// Turns the staff's visibility in the active table over and keeps the entries and the super table
// in step. Toggles before m_bReady is set, or on rows of other parts, are ignored.
void CScoreSystemDlg::OnRowCheckToggled(int nRow)
{
    if (!IsCurrentPartRow(nRow) || m_bReady == 0)
        return;
    if (IsEditorOpen())
        CommitOpenEditor();
    m_rowFlags[static_cast<size_t>(nRow)] =
        static_cast<BYTE>((m_rowFlags[static_cast<size_t>(nRow)] & ~ROW_CHECKED) | (m_list.GetCheck(nRow) ? 1 : 0));
    const int nPos = nRow - m_nFirstRow;
    if (nPos < 0 || nPos >= MAX_STAVES)
        return;
    const auto p = static_cast<size_t>(nPos);
    // The table, not the tick, decides the direction: a staff shown so far is hidden, any other is
    // shown.
    if (m_activeVisibility[p] != 0) {
        if (nPos < m_activeEntries.GetCount())
            m_activeEntries.ClearInLine(nPos);
        m_activeVisibility[p] = 0;
        m_nDataLoss = 1;
        // A staff that was there at loading stays visible in the super system when it is hidden in
        // the active one. A position with no staff at loading has -1 and is hidden there as well.
        m_superVisibility[p] = m_startPositions[p] != -1 ? 1 : 0;
    } else {
        const int nFound = m_activeEntries.FindOrInsert(nPos);
        if (nFound >= 0)
            m_activeEntries.SetInLine(nFound);
        m_activeVisibility[p] = m_superVisibility[p] = 1;
    }
    // The voice boxes and staff buttons follow the selection, so the row is selected before the
    // rules are renewed.
    m_list.SetCurSel(nRow);
    RewriteRow(nRow);
    UpdateEditRules();
    UpdateApplyButtons();
}

// The choice is stored under the selected staff before an open editor is committed, as
// UpdateVoiceChecks redraws the boxes from m_voiceKeep. Unticking a voice counts as data loss.
void CScoreSystemDlg::OnVoiceCheckClicked(int nVoice)
{
    const int nState = IsDlgButtonChecked(IDC_VOICE_CHECK + nVoice) == 1 ? 1 : 0;
    m_voiceChecks[static_cast<size_t>(nVoice)] = nState;
    if (nState == 0)
        m_nDataLoss = 1;
    const int nRow = m_list.GetCurSel();
    const int nPos = nRow - m_nFirstRow;
    if (nRow >= 0 && IsCurrentPartRow(nRow) && nPos < MAX_STAVES)
        m_voiceKeep[static_cast<size_t>(nPos)][static_cast<size_t>(nVoice)] = nState;
    if (IsEditorOpen())
        CommitOpenEditor();
}

void CScoreSystemDlg::OnApplyOptionClicked(int nID)
{
    if (nID == IDC_APPLY_VISIBILITY) {
        m_nApplyVisibility = IsDlgButtonChecked(IDC_APPLY_VISIBILITY) == 1 ? 1 : 0;
    } else if (nID == IDC_APPLY_NAMES) {
        // Names take voices with them, on and off; a click on voices leaves names alone.
        m_nApplyNames = m_nApplyVoices = IsDlgButtonChecked(IDC_APPLY_NAMES) == 1 ? 1 : 0;
        CheckDlgButton(IDC_APPLY_VOICES, static_cast<UINT>(m_nApplyVoices));
    } else if (nID == IDC_APPLY_VOICES) {
        m_nApplyVoices = IsDlgButtonChecked(IDC_APPLY_VOICES) == 1 ? 1 : 0;
    }
    UpdateApplyButtons();
    if (IsEditorOpen())
        CommitOpenEditor();
}

// The point is in dialog coordinates and is mapped twice: to the name box's parent, as geometry is
// relative to that, and to the viewport, where item positions count.
void CScoreSystemDlg::OnLButtonDown(UINT, CPoint point)
{
    CWnd* pName = GetDlgItem(IDC_PART_NAME);
    QListWidget* pList = ScrollListWidget(m_list.m_hWnd);
    if (m_hWnd == nullptr || pList == nullptr)
        return;
    if (pName != nullptr && pName->m_hWnd->isVisible() &&
        pName->m_hWnd->geometry().contains(pName->m_hWnd->parentWidget()->mapFrom(m_hWnd, QPoint(point.x, point.y))))
        return;
    // A press outside the visible name box ends the open edit by way of OnOK before a new one can
    // begin.
    if (IsEditorOpen())
        OnOK();
    const QPoint ptList = pList->viewport()->mapFrom(m_hWnd, QPoint(point.x, point.y));
    if (!pList->viewport()->rect().contains(ptList))
        return;
    BOOL bOutside = FALSE;
    const int nRow = m_list.ItemFromPoint(CPoint(ptList.x(), ptList.y()), &bOutside);
    if (nRow < 0 || nRow >= m_list.GetCount())
        return;
    m_list.SetCurSel(nRow);
    BeginCellEditAtCursor();
    UpdateVoiceChecks();
    UpdateStaffButtons();
}

// Keeps m_nScrollPos, the top row that RestoreListPosition goes back to. Page codes move by one
// row just like line codes; any other code takes over where the list now stands.
void CScoreSystemDlg::OnVScroll(UINT nSBCode, UINT, CWnd*)
{
    const int nMax = std::max(0, m_nRowCount - 8);
    if (nSBCode == SB_LINEUP || nSBCode == SB_PAGEUP)
        m_nScrollPos = std::max(0, m_nScrollPos - 1);
    else if (nSBCode == SB_LINEDOWN || nSBCode == SB_PAGEDOWN)
        m_nScrollPos = std::min(nMax, m_nScrollPos + 1);
    else
        m_nScrollPos = std::clamp(m_list.GetTopIndex(), 0, nMax);
}

} // namespace tv
