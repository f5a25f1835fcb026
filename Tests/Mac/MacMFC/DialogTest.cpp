/*
 * Exercises CDialog over real TVQtDialog forms: modal runs, modeless creation, data exchange,
 * cancelling, size constraints, command routing and help contexts. A dialog registers a factory in
 * its constructor; DoModal or CreateFromId calls it to build the form, data exchange fills the
 * form in, and OK reads it back. DoModal blocks, so a modal test first sets up a ModalDriver whose
 * callback works on the form while it is shown, and a ModalFailSafe for a run that nothing else
 * ends. CTestDialog builds its form by hand, while CNameDialog wraps a form class of the generated
 * kind.
 */
#include "Mac/MacMFC/Dialog.h"

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/QtUI.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "ModalDriver.h"
#include "../../ScopedEnv.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tv {
namespace {

constexpr UINT IDD_TEST = 4711;
constexpr int IDC_NAME = 1001;
constexpr int IDC_CAPTION = 1002;

// A form with a line edit, a label and OK/Cancel, whose members travel
// through data exchange.
class CTestDialog : public CDialog {
public:
    explicit CTestDialog(CWnd* pParent = nullptr) : CDialog(IDD_TEST, pParent)
    {
        // Registered for this object and not for the class: the lambda captures this, so each
        // dialog builds its own form and counts it in its own m_nBuilt.
        RegisterDialogFactory(this, [this] { return BuildForm(); });
    }

    TVQtDialog* BuildForm()
    {
        ++m_nBuilt;
        // Held by a smart pointer while the children are added and released to the caller at the
        // end. The children belong to the dialog, so they go with it.
        auto pDialog = std::make_unique<TVQtDialog>(nullptr, this);
        auto* pLayout = new QVBoxLayout(pDialog.get());
        auto* pEdit = new QLineEdit(pDialog.get());
        auto* pLabel = new QLabel(pDialog.get());
        auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
        pLayout->addWidget(pEdit);
        pLayout->addWidget(pLabel);
        pLayout->addWidget(pButtons);
        // A form built by hand has no generated class that could supply the button box, so the
        // dialog has to be told which one it is.
        pDialog->setButtonBox(pButtons);
        RegisterDialogItem(pEdit, IDC_NAME);
        RegisterDialogItem(pLabel, IDC_CAPTION);
        // Writing values must not look like the user typing.
        QObject::connect(pEdit, &QLineEdit::textChanged, [this] { ++m_nTextSignals; });
        return pDialog.release();
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDX_Text(pDX, IDC_CAPTION, m_strCaption);
        // Thrown after both fields have been exchanged and in either direction, so the flag can
        // make the initialisation fail as well as OK.
        if (m_bFailExchange)
            AfxThrowUserException();
    }

    void OnCancel() override
    {
        ++m_nCancels;
        // The base class is what ends the run. Skipping it leaves the dialog open, though the call
        // has still been counted.
        if (!m_bKeepOpenOnCancel)
            CDialog::OnCancel();
    }

    CString m_strName;
    CString m_strCaption;
    int m_nBuilt = 0;
    int m_nTextSignals = 0;
    int m_nCancels = 0;
    bool m_bFailExchange = false;
    bool m_bKeepOpenOnCancel = false;
};

QLineEdit* NameEdit(TVQtDialog* pDialog)
{
    // The lookup needs both number and kind to match. A missing control gives null, and the
    // callers use the result unchecked, so the form must have registered IDC_NAME as an edit.
    return qobject_cast<QLineEdit*>(FindChildControl(pDialog, ControlID{IDC_NAME, CONTROL_KIND_EDIT}));
}

TEST(Dialog, LiveDialogsOfOneClassHaveFactoriesOfTheirOwn)
{
    CTestDialog dialog;
    int nHelpOfGone = 0;
    {
        CTestDialog gone;
        nHelpOfGone = static_cast<int>(gone.m_nIDHelp);
        EXPECT_NE(gone.m_nIDHelp, dialog.m_nIDHelp);
    }
    // Made once gone has been destroyed, when its key would be free if keys were handed out again.
    CTestDialog later;
    EXPECT_NE(static_cast<int>(later.m_nIDHelp), nHelpOfGone) << "keys are never reused";

    // The remaining dialog still runs through its own factory.
    ModalFailSafe failSafe;
    // The callback runs inside DoModal. Returning true tells the driver it is done; false asks for
    // another try later.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        dialog.EndDialog(7);
        return pDialog != nullptr;
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.m_nBuilt, 1);
    EXPECT_EQ(later.m_nBuilt, 0);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, DialogWithoutTemplateOrFactoryShowsNoForm)
{
    // Registered, but made without any template: nothing is built.
    struct CNoTemplateDialog : CDialog {
        // The default constructor leaves the dialog without a template, and DoModal then gives up
        // before it asks the factory.
        CNoTemplateDialog()
        {
            RegisterDialogFactory(this, [this] {
                ++nBuilt;
                return new TVQtDialog(nullptr, this);
            });
        }
        int nBuilt = 0;
    } noTemplate;
    EXPECT_EQ(noTemplate.DoModal(), IDCANCEL);
    EXPECT_EQ(noTemplate.nBuilt, 0);

    // No factory at all: the user is told, unless notices are silenced.
    const ScopedEnv shown("TV_NOT_IMPLEMENTED", nullptr);
    QString strShown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The hook answers the notice, which would otherwise wait for a user. It refers to locals, so
    // it is removed right after the run.
    SetMessageBoxHook([&](QMessageBox& box) {
        strShown = box.text();
        icon = box.icon();
        return QMessageBox::Ok;
    });
    CDialog unregistered(IDD_TEST, nullptr);
    EXPECT_EQ(unregistered.DoModal(), IDCANCEL);
    SetMessageBoxHook({});
    EXPECT_EQ(strShown, "Not implemented yet. ");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(Dialog, OkReadsTheFormAndEveryRunBuildsANewForm)
{
    CTestDialog dialog;
    dialog.m_strName = "Alto";
    dialog.m_strCaption = "Voice";
    ModalFailSafe failSafe;
    QString strShownName;
    QString strShownCaption;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        // The texts are copied out here because the form no longer exists when DoModal returns.
        strShownName = NameEdit(pDialog)->text();
        strShownCaption = qobject_cast<QLabel*>(FindChildControl(pDialog, ControlID{IDC_CAPTION, CONTROL_KIND_STATIC}))->text();
        NameEdit(pDialog)->setText("Tenor");
        // The button box's Ok acts as control IDOK.
        qobject_cast<QPushButton*>(FindChildControl(pDialog, ControlID{IDOK, CONTROL_KIND_BUTTON}))->click();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(strShownName, "Alto");
    EXPECT_EQ(strShownCaption, "Voice");
    EXPECT_EQ(dialog.m_strName, "Tenor");
    // Filling in "Alto" was silent, so the single signal comes from the change to "Tenor" inside
    // the callback.
    EXPECT_EQ(dialog.m_nTextSignals, 1) << "only the user's edit signals";
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    // The second run builds a second form, so it needs a driver of its own. It leaves through
    // Cancel, and m_strName keeps what the first run read.
    ModalDriver again([&](TVQtDialog* pDialog) {
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_nBuilt, 2);
    EXPECT_EQ(dialog.m_strName, "Tenor") << "cancel exchanges nothing";
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, OkWithInvalidDataKeepsTheDialogOpen)
{
    CTestDialog dialog;
    ModalFailSafe failSafe;
    bool bStillShown = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        // Raised once the form is up. Raised before DoModal, it would make the initialisation fail
        // instead of OK.
        dialog.m_bFailExchange = true;
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        // The state is taken between the two clicks: the first OK fails in the exchange, and the
        // second, with the flag lowered, ends the run with IDOK.
        bStillShown = pDialog->isVisible() && ActiveModalDialog() == pDialog;
        dialog.m_bFailExchange = false;
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(bStillShown);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, EscapeAndCloseBoxGoThroughOnCancel)
{
    CTestDialog dialog;
    // OnCancel now counts without ending, so a single run can try three ways of cancelling.
    dialog.m_bKeepOpenOnCancel = true;
    ModalFailSafe failSafe;
    bool bStillShown = false;
    bool bEscapeBound = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        auto* pEscape = pDialog->findChild<QShortcut*>();
        bEscapeBound = pEscape != nullptr && pEscape->key() == QKeySequence(Qt::Key_Escape);
        // Emitting the shortcut's signal directly avoids the need for an active window, which a
        // real key press would have.
        if (pEscape != nullptr)
            Q_EMIT pEscape->activated();
        // Escape, the close box and the Cancel button each reach OnCancel once, which makes the
        // expected count 3. EndDialog(5) then ends the run.
        pDialog->close();
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        bStillShown = pDialog->isVisible();
        dialog.EndDialog(5);
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), 5);
    EXPECT_TRUE(bEscapeBound);
    EXPECT_EQ(dialog.m_nCancels, 3);
    EXPECT_TRUE(bStillShown) << "an OnCancel that does not end keeps the dialog";
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, FailedInitialisationEndsTheRunWithMinusOne)
{
    CTestDialog dialog;
    // Raised before the run, so the exchange that fills in the new form throws and DoModal returns
    // -1.
    dialog.m_bFailExchange = true;
    ModalFailSafe failSafe(3000);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(failSafe.Fired()) << "the run must not wait for an event loop that nothing ends";
}

// A form class as the designer compiler writes them: members for the
// widgets and a setupUi on the dialog.
class Ui_NameForm {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLineEdit* nameEdit = nullptr;
    QTextEdit* notesEdit = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // Until this has run the widget pointers are null, which is how a later test recognises a form
    // that was not built.
    void setupUi(QDialog* NameForm)
    {
        NameForm->setObjectName("NameForm");
        verticalLayout = new QVBoxLayout(NameForm);
        nameEdit = new QLineEdit(NameForm);
        verticalLayout->addWidget(nameEdit);
        notesEdit = new QTextEdit(NameForm);
        verticalLayout->addWidget(notesEdit);
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, NameForm);
        verticalLayout->addWidget(buttonBox);
    }
};

// A form without a button box, designed on a plain widget.
class Ui_PlainForm {
public:
    QLabel* label = nullptr;

    void setupUi(QWidget* PlainForm) { label = new QLabel("plain", PlainForm); }
};

constexpr UINT ID_PARENT_COMMAND = 0x8001;   // bit 15: goes on to the parent
constexpr UINT ID_LOCAL_COMMAND = 0x0101;    // stays with the dialog
// Bit 15 is set here too, so that bit alone does not decide whether a command goes on to the
// parent.
constexpr UINT ID_SYSTEM_COMMAND = 0xF001;   // a system command: stays too

// The dialog of a generated form, whose commands a parent window may take.
class CNameDialog : public CDialog {
public:
    explicit CNameDialog(CWnd* pParent = nullptr) : CDialog(IDD_TEST, pParent)
    {
        RegisterDialogFactory(this, [this] {
            auto* pUI = new TVQtDialogUIImpl<Ui_NameForm>;
            // Constructing the dialog builds the form. nameEdit is null before that, so its
            // registration has to come after this line.
            auto* pDialog = new TVQtDialog(pUI, nullptr, this);
            RegisterDialogItem(pUI->form().nameEdit, IDC_NAME);
            return pDialog;
        });
    }

    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NAME, m_strName); }
    void OnCancel() override
    {
        ++m_nCancels;
        if (!m_bKeepOpenOnCancel)
            CDialog::OnCancel();
    }
    void OnOwnCommand() { ++m_nOwnCommands; }
    void PreInitDialog() override { ++m_nPreInits; }
    // Keeps the pointer it is given, so a test can check that a font message arrives as the same
    // CFont object.
    void OnSetFont(CFont* pFont) override { m_pFont = pFont; }

    CString m_strName;
    int m_nCancels = 0;
    int m_nOwnCommands = 0;
    int m_nPreInits = 0;
    CFont* m_pFont = nullptr;
    bool m_bKeepOpenOnCancel = false;

    DECLARE_MESSAGE_MAP()
};

// The dialog handles one ID from the parent range itself, which lets a test see that its own map
// is asked before the parent.
BEGIN_MESSAGE_MAP(CNameDialog, CDialog)
    ON_COMMAND(ID_PARENT_COMMAND, OnOwnCommand)
END_MESSAGE_MAP()

class CParentWnd : public CWnd {
public:
    void OnParentCommand(UINT nID) { m_ids.push_back(nID); }
    std::vector<UINT> m_ids;

    DECLARE_MESSAGE_MAP()
};

// The range covers the 16-bit IDs except 0. An ID that is missing from m_ids was therefore not
// passed on, rather than refused here.
BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_COMMAND_RANGE(0x0001, 0xFFFF, OnParentCommand)
END_MESSAGE_MAP()

TEST(Dialog, AGeneratedFormRunsThroughItsButtonBoxAndEscape)
{
    CNameDialog dialog;
    dialog.m_strName = "Soprano";
    dialog.m_bKeepOpenOnCancel = true;
    ModalFailSafe failSafe;
    QString strShown;
    bool bOpenAfterEscape = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        auto* pUI = dynamic_cast<TVQtDialogUIImpl<Ui_NameForm>*>(pDialog->ui());
        if (pUI == nullptr || pDialog->buttonBox() != pUI->form().buttonBox)
            return true;   // fails below: the dialog stays open until the fail-safe
        if (!pDialog->isActiveWindow())
            return false;   // Escape is a window shortcut: it needs the window active
        strShown = pUI->form().nameEdit->text();
        // These are real key presses, unlike the emitted signal in the earlier test. The first is
        // counted and leaves the dialog open; once the flag is lowered, the second is counted too
        // and ends the run with IDCANCEL.
        QTest::keyClick(pUI->form().nameEdit, Qt::Key_Escape);
        bOpenAfterEscape = ActiveModalDialog() == pDialog;
        dialog.m_bKeepOpenOnCancel = false;
        QTest::keyClick(pUI->form().nameEdit, Qt::Key_Escape);
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(strShown, "Soprano");
    EXPECT_TRUE(bOpenAfterEscape) << "an OnCancel that does not end keeps the dialog";
    EXPECT_EQ(dialog.m_nCancels, 2);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, FormsAreBuiltOnTheWidgetsTheyWereDesignedFor)
{
    QDialog dialog;
    TVQtDialogUIImpl<Ui_NameForm> nameUI;
    nameUI.setupUi(&dialog);
    EXPECT_EQ(nameUI.buttonBox()->parent(), &dialog);

    QWidget plain;
    // This form's setupUi takes a QDialog. On a plain widget the wrapper skips it, so the pointers
    // keep their initial null.
    TVQtDialogUIImpl<Ui_NameForm> wrongUI;
    wrongUI.setupUi(&plain);
    EXPECT_EQ(wrongUI.form().nameEdit, nullptr) << "a dialog form is not built on a plain widget";

    TVQtDialogUIImpl<Ui_PlainForm> plainUI;
    plainUI.setupUi(&plain);
    EXPECT_EQ(plainUI.form().label->text(), "plain");
    // Ui_PlainForm has no buttonBox member at all, and the wrapper still compiles and answers
    // null.
    EXPECT_EQ(plainUI.buttonBox(), nullptr);
}

TEST(Dialog, AModelessDialogIsCreatedHiddenAndDestroyed)
{
    CNameDialog dialog;
    dialog.m_strName = "Bass";
    // The casts choose between the two overloads, since a bare nullptr would not say which one is
    // meant.
    EXPECT_FALSE(dialog.CreateIndirect(static_cast<const DLGTEMPLATE*>(nullptr)));
    EXPECT_FALSE(dialog.CreateIndirect(static_cast<HGLOBAL>(nullptr)));
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    ASSERT_TRUE(dialog.CreateFromId(IDD_TEST));
    // A QPointer turns null when its widget is deleted, so the deletion can be checked at the end
    // without touching freed memory.
    QPointer<QWidget> pWidget = dialog.m_hWnd;
    ASSERT_NE(pWidget, nullptr);
    EXPECT_FALSE(pWidget->isVisible()) << "the caller shows it";
    // Creation has already run the data exchange, so the name is in the form before anything is
    // shown.
    EXPECT_EQ(NameEdit(dynamic_cast<TVQtDialog*>(pWidget.data()))->text(), "Bass");
    EXPECT_EQ(pWidget->property("WPID").toInt(), static_cast<int>(IDD_TEST));
    EXPECT_FALSE(dialog.Create(MAKEINTRESOURCE(IDD_TEST))) << "it exists already";

    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(pWidget->isVisible());
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // The widget is deleted by a posted event. No event loop runs here, so the event is delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pWidget.isNull());

    // Without a factory nothing is made.
    CDialog unregistered;
    EXPECT_FALSE(unregistered.Create(MAKEINTRESOURCE(IDD_TEST)));
    EXPECT_EQ(unregistered.m_nIDHelp, IDD_TEST) << "the template id is the help id of a dialog without one";
    EXPECT_EQ(unregistered.m_hWnd, nullptr);
}

TEST(Dialog, SizeConstraintsHoldTheLaidOutSize)
{
    for (int nWidth = 0; nWidth <= 3; ++nWidth) {
        // Width and height add up to 3 and so are never equal, which would expose a mix-up of the
        // two axes.
        const int nHeight = 3 - nWidth;
        SCOPED_TRACE(nWidth);
        CNameDialog dialog;
        dialog.SetSizeConstraints(nWidth, nHeight);
        ASSERT_TRUE(dialog.CreateFromId(IDD_TEST));
        QWidget* pWidget = dialog.m_hWnd;
        const QSize size = pWidget->sizeHint();
        EXPECT_EQ(pWidget->size(), size) << "laid out at its preferred size";
        // The conditions spell out the values: 0 sets no limit, 1 fixes the size, 2 holds the
        // minimum and 3 the maximum. With a width of 2 the height is 1, so the width can still
        // grow while the height cannot change.
        EXPECT_EQ(pWidget->minimumWidth() == size.width(), nWidth == 1 || nWidth == 2);
        EXPECT_EQ(pWidget->maximumWidth() == size.width(), nWidth == 1 || nWidth == 3);
        EXPECT_EQ(pWidget->minimumHeight() == size.height(), nHeight == 1 || nHeight == 2);
        EXPECT_EQ(pWidget->maximumHeight() == size.height(), nHeight == 1 || nHeight == 3);
        // QWIDGETSIZE_MAX is Qt's default maximum, so it must remain wherever no upper limit was
        // asked for.
        EXPECT_EQ(pWidget->maximumWidth() == QWIDGETSIZE_MAX, nWidth == 0 || nWidth == 2);
    }

    // A modal run applies them after its initialisation.
    CNameDialog dialog;
    dialog.SetWidthConstraint(CDialog::constraintFixed);
    dialog.SetHeightConstraint(CDialog::constraintMaximum);
    ModalFailSafe failSafe;
    QSize minimum;
    QSize maximum;
    QSize size;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        // Read during the run, because the form and its limits are gone afterwards.
        minimum = pDialog->minimumSize();
        maximum = pDialog->maximumSize();
        size = pDialog->size();
        dialog.EndDialog(IDOK);
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(minimum.width(), size.width());
    // A fixed width and a maximum height both cap the dialog at its current size, so the whole
    // maximum equals it.
    EXPECT_EQ(maximum, size);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(Dialog, CommandsOfTheParentRangeGoOnToTheParent)
{
    CParentWnd parent;
    CNameDialog dialog(&parent);
    // The dialog's own map comes first.
    EXPECT_TRUE(dialog.OnCmdMsg(ID_PARENT_COMMAND, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(dialog.m_nOwnCommands, 1);
    EXPECT_TRUE(parent.m_ids.empty());

    // 0x8002 has bit 15 set and no entry in the dialog's map, so the parent takes it and the call
    // reports success.
    EXPECT_TRUE(dialog.OnCmdMsg(0x8002, CN_COMMAND, nullptr, nullptr));
    // The parent's map would accept these IDs, so FALSE shows that it was not asked.
    EXPECT_FALSE(dialog.OnCmdMsg(ID_LOCAL_COMMAND, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(dialog.OnCmdMsg(ID_SYSTEM_COMMAND, CN_COMMAND, nullptr, nullptr));
    // The notification code carries the message in its upper 16 bits. With WM_NOTIFY there, even
    // an ID from the parent range stays with the dialog.
    EXPECT_FALSE(dialog.OnCmdMsg(0x8003, static_cast<int>(WM_NOTIFY << 16), nullptr, nullptr))
        << "only commands and update requests go on";
    EXPECT_EQ(parent.m_ids, std::vector<UINT>{0x8002});
}

TEST(Dialog, HelpContextsAndInitialisationHooks)
{
    CNameDialog registered;
    // The context is the help ID on top of a base of 0x20000. A dialog without a help ID answers
    // 0, not the bare base.
    const LRESULT nContext = 0x20000 + registered.m_nIDHelp;
    EXPECT_EQ(registered.OnHelpHitTest(0, 0), nContext);
    EXPECT_TRUE(registered.OnCommandHelp(0, 0));
    CDialog noHelp;
    EXPECT_EQ(noHelp.OnHelpHitTest(0, 0), 0);
    EXPECT_FALSE(noHelp.OnCommandHelp(0, 0));
    EXPECT_TRUE(noHelp.OnCommandHelp(0, 0x20005)) << "an explicit context needs no help id";

    RECT rect{1, 2, 30, 40};
    registered.MapDialogRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(1, 2, 30, 40)) << "dialog units are pixels";

    CFont font;
    // The two handlers are called directly, without creating a form, and each must reach its
    // virtual hook.
    registered.HandleInitDialog(0, 0);
    // The message carries a GDI handle as an integer, so the font is turned into an HGDIOBJ first;
    // the handler has to get back to the same CFont.
    registered.HandleSetFont(reinterpret_cast<WPARAM>(static_cast<HGDIOBJ>(&font)), 0);
    EXPECT_EQ(registered.m_nPreInits, 1);
    EXPECT_EQ(registered.m_pFont, &font);
}

TEST(Dialog, EscapeInAMultiLineEditIsSwallowedWhileCancelWorks)
{
    CNameDialog dialog;
    ASSERT_TRUE(dialog.CreateFromId(IDD_TEST));
    auto* pNotes = new QTextEdit(dialog.m_hWnd);
    RegisterDialogItem(pNotes, 1003, CONTROL_KIND_EDIT);
    // The style bit marks the control as multi-line; the kind alone is the same as that of the
    // single-line name edit.
    SetWindowLongA(pNotes, GWL_STYLE, static_cast<LONG>(ES_MULTILINE));
    MSG escape{pNotes, WM_KEYDOWN, static_cast<WPARAM>(VK_ESCAPE), 0, 0, {}};
    // TRUE means the message is used up, so Escape pressed in this control does not go on to
    // cancel the dialog.
    EXPECT_TRUE(dialog.PreTranslateMessage(&escape));

    MSG inName{NameEdit(dynamic_cast<TVQtDialog*>(dialog.m_hWnd)), WM_KEYDOWN, static_cast<WPARAM>(VK_ESCAPE), 0, 0, {}};
    EXPECT_FALSE(dialog.PreTranslateMessage(&inName)) << "a single-line edit lets Escape cancel";

    // The same message as before now passes through: swallowing it depends on the Cancel button
    // being enabled.
    dynamic_cast<TVQtDialog*>(dialog.m_hWnd)->buttonBox()->button(QDialogButtonBox::Cancel)->setEnabled(false);
    EXPECT_FALSE(dialog.PreTranslateMessage(&escape)) << "a disabled Cancel button leaves the key alone";
}

} // namespace
} // namespace tv
