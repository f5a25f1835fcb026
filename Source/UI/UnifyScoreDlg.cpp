/*
 * Builds the form for the unify options in Qt and keeps its dependent choices in step with their
 * check boxes. Run copies the options into the members, and the exchange carries them to the
 * controls and back. A click on a box that has a dependent choice reads the form again and enables
 * or disables that choice. The do-not-launch box takes a path of its own outside the exchange, so
 * its state reaches the caller even when the dialog is cancelled.
 */
#include "UI/UnifyScoreDlg.h"

#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Score/Part.h"
#include "UI/DialogItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace tv {

namespace {

using UnifyDlg = CUnifyScoreDlg;

QString UnifyText(const char* pszText)
{
    return QCoreApplication::translate("CUnifyScoreDlg", pszText);
}

// A null handler means that a click needs no immediate reaction and the box is read at the next
// exchange. The handler is called through a member pointer, so an override in a derived class is
// the one that runs.
QCheckBox* UnifyCheck(CUnifyScoreDlg* pDlg, QWidget* pForm, const char* pszName, const char* pszText, int nId,
                      void (CUnifyScoreDlg::*handler)())
{
    auto* pBox = NamedDialogItem(new QCheckBox(UnifyText(pszText), pForm), pszName, nId, CONTROL_KIND_CHECK_BOX);
    // clicked comes from the user's action and not from setChecked, so ticks written by the
    // exchange or by OnInitDialog do not call the handler.
    if (handler != nullptr)
        QObject::connect(pBox, &QCheckBox::clicked, pForm, [pDlg, handler] { (pDlg->*handler)(); });
    return pBox;
}

// An indented column under a check box: its two layouts' names and widgets.
void AddUnifyIndented(QVBoxLayout* pColumn, const char* pszRow, const char* pszInner,
                      std::initializer_list<QWidget*> widgets)
{
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(pszRow);
    pRow->addSpacing(20);
    auto* pInner = new QVBoxLayout;
    pInner->setObjectName(pszInner);
    // The widgets appear from top to bottom in the order of the list.
    for (QWidget* pWidget : widgets)
        pInner->addWidget(pWidget);
    pRow->addLayout(pInner);
    pColumn->addLayout(pRow);
}

// The first radio button of a pair carries the id; the second has none.
std::pair<QRadioButton*, QRadioButton*> UnifyRadioPair(QWidget* pForm, const char* pszGroup, const char* pszFirst,
                                                       const char* pszFirstText, int nId, const char* pszSecond,
                                                       const char* pszSecondText)
{
    // The four radio buttons of the form share one parent, and Qt would by default let just one of
    // them be checked. A group of its own for each pair keeps the two choices independent.
    auto* pGroup = new QButtonGroup(pForm);
    pGroup->setObjectName(pszGroup);
    auto* pFirst = NamedDialogItem(new QRadioButton(UnifyText(pszFirstText), pForm), pszFirst, nId,
                                   CONTROL_KIND_GROUP_BUTTON);
    auto* pSecond = new QRadioButton(UnifyText(pszSecondText), pForm);
    pSecond->setObjectName(pszSecond);
    pGroup->addButton(pFirst);
    pGroup->addButton(pSecond);
    return {pFirst, pSecond};
}

TVQtDialog* BuildUnifyScoreForm(CUnifyScoreDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CUnifyScoreDlg");
    pDialog->setWindowTitle(UnifyText("Zivez Iraze"));
    auto* pColumn = new QVBoxLayout(pForm);
    pColumn->setObjectName("verticalLayout");
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    pColumn->setSizeConstraint(QLayout::SetFixedSize);
    const auto changed = &CUnifyScoreDlg::OnOptionsChanged;

    pColumn->addWidget(UnifyCheck(pDlg, pForm, "unifyKeySignaturesCheckBox", "Unify Key Signatures",
                                  UnifyDlg::IDC_UNIFY_KEYS, changed));
    const auto [pTopmost, pFirstMeasure] =
        UnifyRadioPair(pForm, "buttonGroup", "topMostStaffLineRadioButton", "Based on Topmost Staffline",
                       UnifyDlg::IDC_KEY_BASIS, "firstMeasureRadioButton", "Based on First Measure");
    AddUnifyIndented(pColumn, "horizontalLayout", "verticalLayout_2", {pTopmost, pFirstMeasure});
    // No handler, since no other control depends on this box.
    pColumn->addWidget(UnifyCheck(pDlg, pForm, "unifyTimeSignaturesCheckBox", "Unify Time Signatures",
                                  UnifyDlg::IDC_UNIFY_TIMES, nullptr));
    pColumn->addWidget(
        UnifyCheck(pDlg, pForm, "unifyClefSignsCheckBox", "Unify Clef Signs", UnifyDlg::IDC_UNIFY_CLEFS, changed));
    // The inner box is created within the call, with the same helper. It has no handler either,
    // because its state affects no other control.
    AddUnifyIndented(pColumn, "horizontalLayout_2", "verticalLayout_3",
                     {UnifyCheck(pDlg, pForm, "parseForChangesCheckBox", "Parse for changes",
                                 UnifyDlg::IDC_PARSE_FOR_CHANGES, nullptr)});
    pColumn->addWidget(UnifyCheck(pDlg, pForm, "unifySystemCheckBox", "Unify System, Staff and Line Spacing",
                                  UnifyDlg::IDC_UNIFY_SPACING, changed));
    const auto [pActive, pFirstSystem] =
        UnifyRadioPair(pForm, "buttonGroup_2", "activeSystemRadioButton", "Based on active System",
                       UnifyDlg::IDC_SPACING_BASIS, "firstSystemRadioButton", "Based on 1st System");
    AddUnifyIndented(pColumn, "horizontalLayout_3", "verticalLayout_4", {pActive, pFirstSystem});

    auto* pButtonRow = new QHBoxLayout;
    pButtonRow->setObjectName("horizontalLayout_4");
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pButtonRow->addWidget(pButtons);
    pColumn->addLayout(pButtonRow);
    // Needs its own handler because DoDataExchange does not cover this box. Without the handler a
    // click would not reach m_bDoNotLaunch.
    pColumn->addWidget(UnifyCheck(pDlg, pForm, "doNotLaunchCheckBox", "Do not launch Zivez Iraze after Recognition",
                                  UnifyDlg::IDC_DO_NOT_LAUNCH, &CUnifyScoreDlg::OnDoNotLaunch));
    auto* pNote = new QLabel(
        UnifyText("Note: Uncheck Unify Key Signatures if this is an orchestral score with transposed instruments"),
        pForm);
    pNote->setObjectName("label");
    // The text would otherwise stay on one line and stretch the fixed-size dialog to its full
    // length.
    pNote->setWordWrap(true);
    pColumn->addWidget(pNote);
    return pDialog.release();
}

} // namespace

CUnifyScoreDlg::CUnifyScoreDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildUnifyScoreForm(this); });
}

CUnifyScoreDlg::~CUnifyScoreDlg() = default;

// The do-not-launch choice is passed apart from the options because the two follow different rules
// at the end: the options change on OK alone, while the choice is handed back on Cancel too.
int CUnifyScoreDlg::Run(tagUnifyScoreOptions& options, BOOL& bDoNotLaunch)
{
    CUnifyScoreDlg dlg;
    dlg.m_bDoNotLaunch = bDoNotLaunch ? 1 : 0;
    dlg.m_bUnifyKeys = options.bKeySignatures;
    dlg.m_bUnifyTimes = options.bTimeSignatures;
    dlg.m_bUnifyClefs = options.bClefs;
    dlg.m_bUnifySpacing = options.bSpacing;
    dlg.m_nKeyBasis = options.nKeyBasis;
    dlg.m_nSpacingBasis = options.nSpacingBasis;
    dlg.m_bParseForChanges = options.bParseForChanges;
    const int nResult = dlg.DoModal();
    // Stands before the test for IDOK so that cancelling does not lose the choice. The member is
    // already current, as OnDoNotLaunch updates it at the click.
    bDoNotLaunch = dlg.m_bDoNotLaunch != 0 ? TRUE : FALSE;
    if (nResult == IDOK) {
        options.bKeySignatures = dlg.m_bUnifyKeys;
        options.bTimeSignatures = dlg.m_bUnifyTimes;
        options.bClefs = dlg.m_bUnifyClefs;
        options.bSpacing = dlg.m_bUnifySpacing;
        options.nKeyBasis = dlg.m_nKeyBasis;
        options.nSpacingBasis = dlg.m_nSpacingBasis;
        options.bParseForChanges = dlg.m_bParseForChanges;
    }
    return nResult;
}

void CUnifyScoreDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_UNIFY_KEYS, m_bUnifyKeys);
    DDX_Check(pDX, IDC_UNIFY_TIMES, m_bUnifyTimes);
    DDX_Check(pDX, IDC_UNIFY_CLEFS, m_bUnifyClefs);
    DDX_Check(pDX, IDC_UNIFY_SPACING, m_bUnifySpacing);
    // The radio members hold the position within the pair. An m_nKeyBasis of 0 is the topmost
    // staff line and 1 the first measure; for m_nSpacingBasis 0 is the active system and 1 the
    // first.
    DDX_Radio(pDX, IDC_KEY_BASIS, m_nKeyBasis);
    DDX_Radio(pDX, IDC_SPACING_BASIS, m_nSpacingBasis);
    DDX_Check(pDX, IDC_PARSE_FOR_CHANGES, m_bParseForChanges);
}

BOOL CUnifyScoreDlg::OnInitDialog()
{
    // Has to come first: it transfers the members to the controls, and the calls below need the
    // controls to exist.
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_DO_NOT_LAUNCH, m_bDoNotLaunch != 0 ? 1 : 0);
    // Gives the dependent choices their first state, as no click has happened yet. With the
    // constructor's defaults the key basis is enabled and the other two are disabled.
    EnableDependents();
    return TRUE;
}

void CUnifyScoreDlg::OnOptionsChanged()
{
    // EnableDependents looks at the members, not at the boxes. Without this read it would follow
    // the state from before the click.
    UpdateData(TRUE);
    EnableDependents();
}

// Reads this one box and leaves the option members alone.
void CUnifyScoreDlg::OnDoNotLaunch()
{
    m_bDoNotLaunch = IsDlgButtonChecked(IDC_DO_NOT_LAUNCH) != 0 ? 1 : 0;
}

// Disabling a choice does not reset it. With key signatures unticked, m_nKeyBasis keeps its value
// and Run still copies it out, so a user who ticks the box again finds the earlier choice. The
// three ids must be registered by the form, because the result of GetDlgItem is used directly.
void CUnifyScoreDlg::EnableDependents()
{
    GetDlgItem(IDC_KEY_BASIS)->EnableWindow(m_bUnifyKeys != 0);
    GetDlgItem(IDC_PARSE_FOR_CHANGES)->EnableWindow(m_bUnifyClefs != 0);
    GetDlgItem(IDC_SPACING_BASIS)->EnableWindow(m_bUnifySpacing != 0);
}

} // namespace tv
