/*
 * Builds the controls for a chord's label in a grid and moves the label between them and a
 * CGuitarChordChunk. Building registers the input controls under dialog ids, and the other
 * functions find them again by id through the dialog's window, so no widget pointer is held
 * between calls. Filling runs with the widgets' signals blocked, so that putting a chord into the
 * controls does not come back as an edit. Applying reads all five parts and passes them to SetName
 * in one call.
 */
#include "UI/GuchLabelControls.h"

#include "Mac/MacMFC/FieldText.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"
#include "Score/ChordHarmony.h"
#include "Score/GuitarChordChunk.h"
#include "Settings/PropertiesOwner.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <string>

namespace tv {

namespace {

// A note is one byte: the low six bits hold the letter's number, 1 for C to 7 for B in the order
// of the root list, and the two top bits hold the accidentals. F sharp is 4 with 0x40, so 0x44.
// Letter 0 means no note.
constexpr BYTE GUCH_NOTE_LETTER = 0x3F;
constexpr BYTE GUCH_NOTE_SHARP = 0x40;
constexpr BYTE GUCH_NOTE_FLAT = 0x80;

// The letters indented, so that the list reads as a keyboard.
constexpr std::array<const char*, 7> GUCH_ROOT_ITEMS = {
    "C", "   D", "      E", "         F", "           G", "              A", "                 B"};
// The empty first item is a choice of its own: that part is left out of the label. These three
// lists go into editable boxes, so other texts can be entered too.
constexpr std::array<const char*, 5> GUCH_TONALITY_ITEMS = {"", "maj", "min", "dim", "aug"};
constexpr std::array<const char*, 6> GUCH_EXTENSION_ITEMS = {"", "6", "7", "9", "11", "13"};
constexpr std::array<const char*, 19> GUCH_AUGMENTATION_ITEMS = {
    "", "(b5)", "(b9)", "(#5)", "(add9)", "(add13)", "-5", "+5", "#7", "-9", "+9", "+11", "#", "b", "sus",
    "(maj7)", "-", "+", "O"};

// Null when the id is not registered and also when its widget is not a combo box, so callers test
// the pointer.
QComboBox* GuchCombo(CWnd& dlg, int nId)
{
    return qobject_cast<QComboBox*>(tv::GetDlgItem(dlg.m_hWnd, nId));
}

QAbstractButton* GuchButton(CWnd& dlg, int nId)
{
    return qobject_cast<QAbstractButton*>(tv::GetDlgItem(dlg.m_hWnd, nId));
}

bool IsGuchChecked(CWnd& dlg, int nId)
{
    const QAbstractButton* pButton = GuchButton(dlg, nId);
    return pButton != nullptr && pButton->isChecked();
}

void SetGuchChecked(CWnd& dlg, int nId, bool bChecked)
{
    if (QAbstractButton* pButton = GuchButton(dlg, nId)) {
        // setChecked does not emit clicked, which the buttons report by; the blocker holds back
        // toggled as well.
        const TVQtSignalBlocker blocker({pButton});
        pButton->setChecked(bChecked);
    }
}

std::string GuchComboText(CWnd& dlg, int nId)
{
    const QComboBox* pCombo = GuchCombo(dlg, nId);
    return pCombo != nullptr ? pCombo->currentText().toStdString() : std::string();
}

void SetGuchComboText(CWnd& dlg, int nId, std::string_view text)
{
    QComboBox* pCombo = GuchCombo(dlg, nId);
    if (pCombo == nullptr)
        return;
    const TVQtSignalBlocker blocker({pCombo});
    // A string_view need not end in a zero byte, so the length goes along.
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The default match is exact and case sensitive. A text without an item goes into the edit
    // field of an editable box, and the list does not grow.
    const int nIndex = pCombo->findText(value);
    if (nIndex >= 0)
        pCombo->setCurrentIndex(nIndex);
    else
        pCombo->setCurrentText(value);
}

// A note byte from its list (item 0 the first letter, or "none" first) and
// its two buttons; no letter, no accidentals.
BYTE GuchNoteFromControls(CWnd& dlg, int nComboId, int nFirstLetterItem, int nSharpId, int nFlatId)
{
    const QComboBox* pCombo = GuchCombo(dlg, nComboId);
    const int nItem = pCombo != nullptr ? pCombo->currentIndex() : -1;
    if (nItem < 0)
        return 0;
    // The root list passes 0 as its first letter item, so item 0 gives 0 + 1 - 0 = 1, a C. The
    // bass list passes 1 for its leading "none": item 0 gives 0, no note, and item 1 gives 1, the
    // C.
    BYTE note = static_cast<BYTE>((nItem + 1 - nFirstLetterItem) & GUCH_NOTE_LETTER);
    // Without a letter the buttons are not read, so a sharp left checked beside "none" cannot get
    // into the byte.
    if (note == 0)
        return 0;
    if (IsGuchChecked(dlg, nSharpId))
        note |= GUCH_NOTE_SHARP;
    if (IsGuchChecked(dlg, nFlatId))
        note |= GUCH_NOTE_FLAT;
    return note;
}

void ShowGuchNote(CWnd& dlg, BYTE note, int nComboId, int nFirstLetterItem, int nSharpId, int nFlatId)
{
    if (QComboBox* pCombo = GuchCombo(dlg, nComboId)) {
        const TVQtSignalBlocker blocker({pCombo});
        const int nLetter = note & GUCH_NOTE_LETTER;
        // The reverse of GuchNoteFromControls. Letter 5, a G, selects item 4 in the root list and
        // item 5 in the bass list. Letter 0 clears the root's selection but selects "none", item
        // 0, for the bass.
        pCombo->setCurrentIndex(nLetter == 0 && nFirstLetterItem == 0 ? -1 : nLetter - 1 + nFirstLetterItem);
    }
    SetGuchChecked(dlg, nSharpId, (note & GUCH_NOTE_SHARP) != 0);
    SetGuchChecked(dlg, nFlatId, (note & GUCH_NOTE_FLAT) != 0);
}

QComboBox* AddGuchCombo(QWidget* pParent, const char* pszName, int nId, bool bEditable)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(pszName);
    pCombo->setEditable(bEditable);
    RegisterDialogItem(pCombo, nId, bEditable ? CONTROL_KIND_COMBO_EDIT : CONTROL_KIND_COMBO);
    return pCombo;
}

QPushButton* AddGuchAccidental(QWidget* pParent, const char* pszName, const char* pszText, int nId,
                               const std::function<void(int)>& onButton)
{
    auto* pButton = new QPushButton(QString::fromUtf8(pszText), pParent);
    pButton->setObjectName(pszName);
    pButton->setCheckable(true);
    pButton->setMaximumWidth(28);
    RegisterDialogItem(pButton, nId, CONTROL_KIND_CHECK_BOX);
    // clicked comes after the button has changed its state, so onButton already reads the new one.
    // The lambda holds its own copy of onButton because the caller's reference may be gone by
    // then, and pParent as context ends the connection with the parent.
    QObject::connect(pButton, &QPushButton::clicked, pParent, [onButton, nId] { onButton(nId); });
    return pButton;
}

} // namespace

// Takes the rows nRow to nRow + 6: five label parts, the preview, and the check box across both
// columns. A form's own rows start after that.
void BuildGuchLabelControls(QWidget* pParent, QGridLayout* pGrid, int nRow, const tagGuchLabelNames& names,
                            const std::function<void(int)>& onButton, const std::function<void()>& onLabel)
{
    // Captions are looked up in the form's own translation context, so each form needs them under
    // its pszContext.
    const auto text = [&names](const char* pszText) { return QCoreApplication::translate(names.pszContext, pszText); };
    const char* const captions[] = {"Root", "Bass", "Tonality", "Extension", "Augmentation", "Label Preview: "};
    for (int i = 0; i < 6; ++i) {
        auto* pLabel = new QLabel(text(captions[i]), pParent);
        if (names.labels[i] != nullptr)
            pLabel->setObjectName(names.labels[i]);
        pGrid->addWidget(pLabel, nRow + i, 0);
    }
    const auto noteRow = [&](int nOffset, const char* pszCombo, int nComboId, bool bNone, const char* pszSharp,
                             int nSharpId, const char* pszFlat, int nFlatId) {
        auto* pRow = new QHBoxLayout;
        QComboBox* pCombo = AddGuchCombo(pParent, pszCombo, nComboId, false);
        // The extra item shifts the letters by one. It must agree with the 1 that
        // FillGuchLabelControls and ApplyGuchLabelControls pass for the bass.
        if (bNone)
            pCombo->addItem(text("none"));
        for (const char* pszItem : GUCH_ROOT_ITEMS)
            pCombo->addItem(QString::fromUtf8(pszItem));
        // Connected only after the items are in: the first item added to an empty combo box
        // becomes current, which would call onLabel while the form is still being built.
        QObject::connect(pCombo, &QComboBox::currentIndexChanged, pParent, [onLabel] { onLabel(); });
        pRow->addWidget(pCombo, 1);
        pRow->addWidget(AddGuchAccidental(pParent, pszSharp, "#", nSharpId, onButton));
        pRow->addWidget(AddGuchAccidental(pParent, pszFlat, "b", nFlatId, onButton));
        pGrid->addLayout(pRow, nRow + nOffset, 1);
    };
    noteRow(0, "comboBoxRoot", IDC_GUCH_ROOT, false, "btnSharpRoot", IDC_GUCH_SHARP_ROOT, "btnFlatRoot",
            IDC_GUCH_FLAT_ROOT);
    noteRow(1, "comboBoxBass", IDC_GUCH_BASS, true, "btnSharpBass", IDC_GUCH_SHARP_BASS, "btnFlatBass",
            IDC_GUCH_FLAT_BASS);
    // The item lists differ in length and therefore in type, hence the auto parameter.
    const auto textRow = [&](int nOffset, const char* pszCombo, int nId, auto items) {
        QComboBox* pCombo = AddGuchCombo(pParent, pszCombo, nId, true);
        for (const char* pszItem : items)
            pCombo->addItem(QString::fromUtf8(pszItem));
        // Unlike the note rows this follows the text, so onLabel runs for typed characters as well
        // as for a chosen item.
        QObject::connect(pCombo, &QComboBox::currentTextChanged, pParent, [onLabel] { onLabel(); });
        pGrid->addWidget(pCombo, nRow + nOffset, 1);
    };
    textRow(2, "comboBoxTonality", IDC_GUCH_TONALITY, GUCH_TONALITY_ITEMS);
    textRow(3, "comboBoxExtension", IDC_GUCH_EXTENSION, GUCH_EXTENSION_ITEMS);
    textRow(4, "comboBoxAugmentation", IDC_GUCH_AUGMENTATION, GUCH_AUGMENTATION_ITEMS);
    auto* pPreview = new QLineEdit(pParent);
    pPreview->setObjectName(names.pszPreview);
    pPreview->setReadOnly(true);
    RegisterDialogItem(pPreview, IDC_GUCH_PREVIEW, CONTROL_KIND_EDIT);
    pGrid->addWidget(pPreview, nRow + 5, 1);
    auto* pLong = new QCheckBox(text("Long Tonality Form"), pParent);
    pLong->setObjectName("checkBoxLongTonality");
    RegisterDialogItem(pLong, IDC_GUCH_LONG_TONALITY, CONTROL_KIND_CHECK_BOX);
    QObject::connect(pLong, &QCheckBox::clicked, pParent, [onButton] { onButton(IDC_GUCH_LONG_TONALITY); });
    pGrid->addWidget(pLong, nRow + 6, 0, 1, 2);
}

bool IsGuchLongTonality(const CGuitarChordChunk& chord)
{
    const IPropertiesOwner* pProperties = chord.GetDocumentProperties();
    return pProperties == nullptr || pProperties->GetVisibleBoolOr(GUCH_PROPERTY_LONG_NAMES, true);
}

void FillGuchLabelControls(CWnd& dlg, const CGuitarChordChunk& chord)
{
    const CGuitarChunkData& data = chord.GetData();
    ShowGuchNote(dlg, data.root, IDC_GUCH_ROOT, 0, IDC_GUCH_SHARP_ROOT, IDC_GUCH_FLAT_ROOT);
    ShowGuchNote(dlg, data.bass, IDC_GUCH_BASS, 1, IDC_GUCH_SHARP_BASS, IDC_GUCH_FLAT_BASS);
    const std::string quality(FieldText(data.quality));
    // The quality is respelled the way the document wants it. It finds its item only if
    // RefreshGuchTonalityItems has run with the same spelling; otherwise it is shown as free text.
    SetGuchComboText(dlg, IDC_GUCH_TONALITY, NormalizeChordQuality(quality.c_str(), IsGuchLongTonality(chord)));
    SetGuchComboText(dlg, IDC_GUCH_EXTENSION, FieldText(data.extension));
    SetGuchComboText(dlg, IDC_GUCH_AUGMENTATION, FieldText(data.alterations));
    SetGuchChecked(dlg, IDC_GUCH_LONG_TONALITY, (chord.GetEditorFlags() & GUCH_FLAG_SHORT_TONALITY) == 0);
}

BOOL ApplyGuchLabelControls(CWnd& dlg, CGuitarChordChunk& chord)
{
    // The first letter items, 0 and 1, must be the ones FillGuchLabelControls uses, or a label
    // would shift by a letter on its way through the controls.
    const BYTE root = GuchNoteFromControls(dlg, IDC_GUCH_ROOT, 0, IDC_GUCH_SHARP_ROOT, IDC_GUCH_FLAT_ROOT);
    const BYTE bass = GuchNoteFromControls(dlg, IDC_GUCH_BASS, 1, IDC_GUCH_SHARP_BASS, IDC_GUCH_FLAT_BASS);
    const std::string quality = GuchComboText(dlg, IDC_GUCH_TONALITY);
    const std::string extension = GuchComboText(dlg, IDC_GUCH_EXTENSION);
    const std::string alterations = GuchComboText(dlg, IDC_GUCH_AUGMENTATION);
    return chord.SetName(root, bass, quality.c_str(), extension.c_str(), alterations.c_str());
}

void ExcludeGuchAccidental(CWnd& dlg, int nButtonId)
{
    // Both directions are listed, so the clicked button is looked up in the first place of a pair
    // only. An id outside the table, such as the long-quality box, matches nothing.
    static constexpr std::array<std::pair<int, int>, 4> PARTNERS = {
        std::pair{IDC_GUCH_SHARP_ROOT, IDC_GUCH_FLAT_ROOT}, {IDC_GUCH_FLAT_ROOT, IDC_GUCH_SHARP_ROOT},
        {IDC_GUCH_SHARP_BASS, IDC_GUCH_FLAT_BASS}, {IDC_GUCH_FLAT_BASS, IDC_GUCH_SHARP_BASS}};
    for (const auto& [nButton, nPartner] : PARTNERS) {
        // Only a button that has just been checked clears its partner; unchecking a sharp leaves
        // the flat as it is.
        if (nButton == nButtonId && IsGuchChecked(dlg, nButton))
            SetGuchChecked(dlg, nPartner, false);
    }
}

void RefreshGuchTonalityItems(CWnd& dlg, bool bLong)
{
    QComboBox* pCombo = GuchCombo(dlg, IDC_GUCH_TONALITY);
    if (pCombo == nullptr)
        return;
    const TVQtSignalBlocker blocker({pCombo});
    // Read before the loop, since renaming the current item can change the text shown in the box.
    const std::string current = pCombo->currentText().toStdString();
    const QString shown = QString::fromUtf8(NormalizeChordQuality(current.c_str(), bLong));
    for (int i = 0; i < pCombo->count(); ++i) {
        const std::string item = pCombo->itemText(i).toStdString();
        pCombo->setItemText(i, QString::fromUtf8(NormalizeChordQuality(item.c_str(), bLong)));
    }
    // A quality typed by the user may have no item even after respelling; it then stays as free
    // text.
    const int nIndex = pCombo->findText(shown);
    if (nIndex >= 0)
        pCombo->setCurrentIndex(nIndex);
    else
        pCombo->setCurrentText(shown);
}

void FillGuchAugmentationItems(CWnd& dlg, const CGuitarChordChunk& chord)
{
    QComboBox* pCombo = GuchCombo(dlg, IDC_GUCH_AUGMENTATION);
    if (pCombo == nullptr)
        return;
    const TVQtSignalBlocker blocker({pCombo});
    // Clearing also removes the item appended for an earlier chord, so such texts do not pile up.
    pCombo->clear();
    for (const char* pszItem : GUCH_AUGMENTATION_ITEMS)
        pCombo->addItem(QString::fromUtf8(pszItem));
    const std::string_view own = FieldText(chord.GetData().alterations);
    const QString text = QString::fromUtf8(own.data(), static_cast<qsizetype>(own.size()));
    int nIndex = pCombo->findText(text);
    // With the 19 fixed items in place the chord's own text becomes item 19. Empty alterations
    // match item 0 and add nothing.
    if (nIndex < 0) {
        pCombo->addItem(text);
        nIndex = pCombo->count() - 1;
    }
    pCombo->setCurrentIndex(nIndex);
}

void ShowGuchLabel(CWnd& dlg, int nEditId, const CGuitarChordChunk& chord)
{
    std::string label;
    chord.GetDocumentLabel(label);
    if (auto* pEdit = qobject_cast<QLineEdit*>(tv::GetDlgItem(dlg.m_hWnd, nEditId))) {
        const TVQtSignalBlocker blocker({pEdit});
        pEdit->setText(QString::fromStdString(label));
    }
}

} // namespace tv
