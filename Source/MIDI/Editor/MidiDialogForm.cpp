/*
 * Builds the forms and controls that the MIDI dialogs share, and converts a bar's meter and key to
 * list indexes and back. A form is made first, because its object name is the context in which the
 * controls made under it look up their texts. Each control is registered under its dialog id, by
 * which later code such as FillMidiMeterLists finds it. tagMidiBarSignature holds the values of
 * one bar: its index methods give the list selection, with -1 for a value not in the list, and its
 * reverse methods keep the bar's own value for such an index.
 */
#include "MIDI/Editor/MidiDialogForm.h"

#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiSystem.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpacerItem>

#include <memory>

namespace tv {

namespace {

// The text of a list entry for a value.
QString MidiListText(int nValue)
{
    return QString::number(nValue);
}

} // namespace

// The button box is made but not yet put into the grid; the caller chooses its cell. pszName
// serves as object name and as translation context, so changing it also changes where the texts
// are looked up. The caller takes over the released form.
tagMidiDialogShell BuildMidiDialogShell(CDialog* pDlg, const char* pszName, const char* pszTitle, int cx, int cy)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    pDialog->setObjectName(pszName);
    pDialog->setWindowTitle(QCoreApplication::translate(pszName, pszTitle));
    pDialog->resize(cx, cy);
    auto* pGrid = new QGridLayout(pDialog.get());
    pGrid->setObjectName("gridLayout");
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get());
    pButtons->setObjectName("buttonBox");
    pButtons->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtons);
    return {pDialog.release(), pGrid, pButtons};
}

TVQtDialog* BuildMidiDialogForm(CDialog* pDlg, const char* pszName, const char* pszTitle, int cx, int cy)
{
    const tagMidiDialogShell shell = BuildMidiDialogShell(pDlg, pszName, pszTitle, cx, cy);
    shell.pButtons->setOrientation(Qt::Horizontal);
    // Row 0 stays free for the dialog's own content, which callers reach through
    // GetMidiDialogGrid.
    shell.pGrid->addWidget(shell.pButtons, 1, 0);
    return shell.pForm;
}

// Null when the form has a layout of another kind; the form itself must not be null.
QGridLayout* GetMidiDialogGrid(TVQtDialog* pForm)
{
    return qobject_cast<QGridLayout*>(pForm->layout());
}

QString MidiDialogText(const QWidget* pForm, const char* pszText)
{
    const QWidget* pWindow = pForm != nullptr ? pForm->window() : nullptr;
    // The context is the name of the top-level window, so the widget must already sit in the named
    // form. Under a parent that is not yet in it, the lookup would use another name. The byte
    // array is kept in a variable because translate reads its characters through a bare pointer.
    const QByteArray context = pWindow != nullptr ? pWindow->objectName().toLatin1() : QByteArray();
    return QCoreApplication::translate(context.constData(), pszText);
}

QLineEdit* MakeMidiDialogEdit(QWidget* pParent, const char* pszName, int nID)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(pszName);
    RegisterDialogItem(pEdit, nID, CONTROL_KIND_EDIT);
    return pEdit;
}

QScrollBar* MakeMidiDialogScrollBar(QWidget* pParent, const char* pszName, int nID, Qt::Orientation orientation)
{
    auto* pBar = new QScrollBar(orientation, pParent);
    pBar->setObjectName(pszName);
    RegisterDialogItem(pBar, nID, CONTROL_KIND_SCROLL_BAR);
    return pBar;
}

QComboBox* MakeMidiDialogCombo(QWidget* pParent, const char* pszName, int nID,
                               std::initializer_list<const char*> items)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(pszName);
    for (const char* pszItem : items)
        pCombo->addItem(MidiDialogText(pParent, pszItem));
    RegisterDialogItem(pCombo, nID, CONTROL_KIND_COMBO);
    return pCombo;
}

QAbstractButton* MakeMidiDialogRadio(QWidget* pParent, QButtonGroup* pGroup, const char* pszName, int nID,
                                     const char* pszText)
{
    // The first radio button of a group gets the group class and kind, the others the plain ones.
    // The order of creation therefore decides which button opens the group.
    const bool bFirst = pGroup->buttons().isEmpty();
    QRadioButton* pRadio = bFirst ? new TVQtRadioButtonG(pParent) : new QRadioButton(pParent);
    pRadio->setObjectName(pszName);
    pRadio->setText(MidiDialogText(pParent, pszText));
    pGroup->addButton(pRadio);
    RegisterDialogItem(pRadio, nID, bFirst ? CONTROL_KIND_GROUP_BUTTON : CONTROL_KIND_RADIO);
    return pRadio;
}

namespace {

QLabel* MakeNamedLabel(QWidget* pParent, const char* pszName, const QString& strText)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setObjectName(pszName);
    return pLabel;
}

} // namespace

QWidget* MakeMidiDialogLabel(QWidget* pParent, const char* pszName, const char* pszText)
{
    return MakeNamedLabel(pParent, pszName, MidiDialogText(pParent, pszText));
}

// Takes the context from the caller instead of from the window, so it also works under a parent
// that is not yet in its form.
QLabel* AddMidiDialogLabel(QWidget* pParent, const char* pszContext, const char* pszName, const char* pszText)
{
    return MakeNamedLabel(pParent, pszName, QCoreApplication::translate(pszContext, pszText));
}

QLayout* MakeMidiMeterRow(QWidget* pParent)
{
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName("horizontalLayout_2");
    // Both lists start empty; FillMidiMeterLists fills them once the dialog's window exists.
    pRow->addWidget(MakeMidiDialogCombo(pParent, "comboBoxTimeSignNum", IDC_MIDI_NUMERATOR, {}));
    pRow->addWidget(MakeMidiDialogLabel(pParent, "label_7", ":"));
    pRow->addWidget(MakeMidiDialogCombo(pParent, "comboBoxTimeSignDen", IDC_MIDI_DENOMINATOR, {}));
    pRow->addItem(new QSpacerItem(50, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return pRow;
}

QComboBox* MakeMidiKeyCombo(QWidget* pParent)
{
    // The order is part of the data: the index less 7 is the number of fifths, from -7 for "7
    // flats" through 0 to 7 for "7 sharps". KeyIndex and FifthsOf rely on it.
    return MakeMidiDialogCombo(pParent, "comboBoxKeySign", IDC_MIDI_KEY,
                               {"7 flats", "6 flats", "5 flats", "4 flats", "3 flats", "2 flats", "1 flat",
                                "No Key Signature", "1 sharp", "2 sharps", "3 sharps", "4 sharps", "5 sharps",
                                "6 sharps", "7 sharps"});
}

QLayout* MakeMidiModeRow(QWidget* pParent)
{
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName("horizontalLayout");
    auto* pGroup = new QButtonGroup(pParent);
    pGroup->setObjectName("buttonGroup");
    // Major comes first and so opens the group; ModeOf takes the choices 0 and 1 as modes.
    pRow->addWidget(MakeMidiDialogRadio(pParent, pGroup, "radioButtonMajor", IDC_MIDI_MAJOR, "Major"));
    pRow->addWidget(MakeMidiDialogRadio(pParent, pGroup, "radioButtonMinor", IDC_MIDI_MINOR, "Minor"));
    return pRow;
}

QLineEdit* MakeMidiTempoEdit(QWidget* pParent)
{
    QLineEdit* pEdit = MakeMidiDialogEdit(pParent, "lineEdit", IDC_MIDI_TEMPO);
    pEdit->setMaximumWidth(50);
    return pEdit;
}

QScrollBar* MakeMidiTempoScrollBar(QWidget* pParent)
{
    QScrollBar* pBar = MakeMidiDialogScrollBar(pParent, "scrollBar", IDC_MIDI_TEMPO_SCROLL, Qt::Horizontal);
    pBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return pBar;
}

// A null bar gives the default values, and a bar without a key signature keeps the default key and
// mode.
tagMidiBarSignature tagMidiBarSignature::Of(const CMidiSystem* pBar)
{
    tagMidiBarSignature bar;
    if (pBar == nullptr)
        return bar;
    bar.nNumerator = pBar->GetNumerator();
    bar.nDenominator = pBar->GetDenominator();
    if (const CMidiMetaKeySignature* pKey = pBar->GetAnyKeySignature()) {
        bar.nFifths = pKey->GetKey();
        bar.nMode = pKey->GetMode();
    }
    return bar;
}

int tagMidiBarSignature::NumeratorIndex() const
{
    return nNumerator >= 1 && nNumerator <= MIDI_NUMERATOR_COUNT ? nNumerator - 1 : -1;
}

// Only powers of two are in the list, at the index of their exponent: 8 is found at 3, while 6
// gives -1.
int tagMidiBarSignature::DenominatorIndex() const
{
    for (int i = 0; i < MIDI_DENOMINATOR_COUNT; ++i) {
        if (1 << i == nDenominator)
            return i;
    }
    return -1;
}

// Three flats, -3, give index 4, the entry "3 flats".
int tagMidiBarSignature::KeyIndex() const
{
    return nFifths >= -7 && nFifths <= 7 ? nFifths + 7 : -1;
}

// An index outside the list, such as -1 for no selection, leaves the bar's own numerator, so a
// meter the list cannot show is not changed by accident.
int tagMidiBarSignature::NumeratorOf(int nIndex) const
{
    return nIndex >= 0 && nIndex < MIDI_NUMERATOR_COUNT ? nIndex + 1 : nNumerator;
}

// Index 3 gives 1 << 3, which is 8; an index outside the list keeps the bar's denominator.
int tagMidiBarSignature::DenominatorOf(int nIndex) const
{
    return nIndex >= 0 && nIndex < MIDI_DENOMINATOR_COUNT ? 1 << nIndex : nDenominator;
}

// MIDI_KEY_COUNT has to agree with the number of key texts and with the limits in KeyIndex. Index
// 4 gives -3 again.
int tagMidiBarSignature::FifthsOf(int nKeyIndex) const
{
    return nKeyIndex >= 0 && nKeyIndex < MIDI_KEY_COUNT ? nKeyIndex - 7 : nFifths;
}

// Any choice but 0 or 1, such as -1 when no button is set, keeps the bar's mode.
int tagMidiBarSignature::ModeOf(int nChoice) const
{
    return nChoice == 0 || nChoice == 1 ? nChoice : nMode;
}

void FillMidiMeterLists(CWnd& dlg, const tagMidiBarSignature& bar, int& nNumeratorIndex, int& nDenominatorIndex)
{
    // The indexes are set before the lists are looked up, so the caller gets them even when a
    // combo box is absent.
    nNumeratorIndex = bar.NumeratorIndex();
    nDenominatorIndex = bar.DenominatorIndex();
    auto* pNumerators = qobject_cast<QComboBox*>(tv::GetDlgItem(dlg.m_hWnd, IDC_MIDI_NUMERATOR));
    auto* pDenominators = qobject_cast<QComboBox*>(tv::GetDlgItem(dlg.m_hWnd, IDC_MIDI_DENOMINATOR));
    if (pNumerators == nullptr || pDenominators == nullptr)
        return;
    // Clearing, filling and selecting would each report a changed selection; the blocker keeps the
    // dialog from taking these for choices of the user.
    const TVQtSignalBlocker blocker({pNumerators, pDenominators});
    pNumerators->clear();
    for (int i = 0; i < MIDI_NUMERATOR_COUNT; ++i)
        pNumerators->addItem(MidiListText(i + 1));
    pDenominators->clear();
    for (int i = 0; i < MIDI_DENOMINATOR_COUNT; ++i)
        pDenominators->addItem(MidiListText(1 << i));
    // Selected last, because a combo box picks its first entry by itself when it is filled from
    // empty. An index of -1 clears that selection again.
    pNumerators->setCurrentIndex(nNumeratorIndex);
    pDenominators->setCurrentIndex(nDenominatorIndex);
}

} // namespace tv
