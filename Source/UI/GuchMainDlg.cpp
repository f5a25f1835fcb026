/*
 * Runs the chord dialog, where the user names a chord, browses the library for its shapes, edits
 * the library and sets the display and scale. The library, the current record's index (-1 for
 * none) and the working chord have to agree. Handlers change these first and then call the Refresh
 * methods, which show them and cap the index at the library's end. Flags tell the dialog's own
 * changes to the index and scale edits from the user's. OK and Cancel both go through Close, which
 * saves a changed library and keeps the working chord for a later opening. CGuchLibraryChooser
 * offers the same dialog through IGuitarChordDialog.
 */
#include "UI/GuchMainDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FieldText.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertiesOwner.h"
#include "UI/GuchAdvancedDlg.h"
#include "UI/GuchEditDlg.h"
#include "UI/GuchLabelControls.h"
#include "UI/GuchPopupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace tv {

namespace {

using GuchMain = CGuchMainDlg;

// The last-used chord's alterations until the dialog first closes.
constexpr const char* GUCH_UNUSED_MARK = "undefined";
constexpr int GUCH_NOTICE_TIME = 500;
constexpr int GUCH_SLIDER_PAGE = 10;
// An item's place is the value passed to SetDisplayOverride, 0 for the global properties up to 3
// for the name only. Reordering the list would change the meaning of overrides chords already
// have.
constexpr std::array<UINT, 4> GUCH_DISPLAY_ITEMS = {IDS_FROM_GLOBAL_PROPERTIES, IDS_CHORD_NAME_AND_FRETBOARD,
                                                    IDS_FRETBOARD_ONLY, IDS_CHORD_NAME_ONLY};

QString GuchMainText(const char* pszText)
{
    return QCoreApplication::translate("CGuchMainDlg", pszText);
}

// True until a library record, read in OnInitDialog, or the chord of a closing dialog has replaced
// the mark.
bool IsGuchUnused(const CGuitarChordChunk& chord)
{
    return FieldText(chord.GetData().alterations) == GUCH_UNUSED_MARK;
}

QPushButton* AddGuchMainButton(QWidget* pParent, const char* pszName, const char* pszText, int nId,
                               const std::function<void()>& onClick)
{
    auto* pButton = new QPushButton(GuchMainText(pszText), pParent);
    pButton->setObjectName(pszName);
    RegisterDialogItem(pButton, nId, CONTROL_KIND_BUTTON);
    QObject::connect(pButton, &QPushButton::clicked, pParent, onClick);
    return pButton;
}

QGroupBox* BuildGuchLibraryGroup(CGuchMainDlg* pDlg, QWidget* pParent)
{
    auto* pGroup = new QGroupBox(GuchMainText("Library"), pParent);
    pGroup->setObjectName("groupBox_2");
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->setObjectName("gridLayout_4");
    auto* pSlider = new QSlider(Qt::Vertical, pGroup);
    pSlider->setObjectName("slider");
    // A vertical slider has its minimum at the bottom. Inverted, the first record is at the top
    // and the list runs downwards, with the keys and the wheel following.
    pSlider->setInvertedAppearance(true);
    pSlider->setInvertedControls(true);
    RegisterDialogItem(pSlider, GuchMain::IDC_SLIDER, CONTROL_KIND_SLIDER);
    QObject::connect(pSlider, &QSlider::valueChanged, pGroup, [pDlg](int nValue) { pDlg->OnSliderChanged(nValue); });
    pGrid->addWidget(pSlider, 0, 0, 10, 1);
    // The range in parentheses is only a first text; RefreshIndexSpin cuts the caption at the
    // parenthesis and writes the real count.
    auto* pIndexLabel = new QLabel(GuchMainText("Index (1...757)"), pGroup);
    pIndexLabel->setObjectName("labelIndex");
    RegisterDialogItem(pIndexLabel, GuchMain::IDC_INDEX_LABEL, CONTROL_KIND_STATIC);
    pGrid->addWidget(pIndexLabel, 0, 1);
    auto* pSpin = new TVQtSpinBox(pGroup);
    pSpin->setObjectName("spinBoxFretboardPos");
    RegisterDialogItem(pSpin, GuchMain::IDC_INDEX_SPIN, CONTROL_KIND_SPIN);
    // The spin box and its edit are registered apart: positions go to the spin, while the typed
    // number is read from the edit by its own id.
    RegisterDialogItem(pSpin->GetLineEdit(), GuchMain::IDC_INDEX_EDIT, CONTROL_KIND_EDIT);
    // textChanged also comes when the dialog itself writes the number, which is why ShowIndexText
    // raises a flag around its writes.
    QObject::connect(pSpin->GetLineEdit(), &QLineEdit::textChanged, pGroup, [pDlg] { pDlg->OnIndexTextChanged(); });
    pGrid->addWidget(pSpin, 1, 1);
    auto* pVariant = new QLabel("2/2", pGroup);
    pVariant->setObjectName("labelFretboardPos");
    RegisterDialogItem(pVariant, GuchMain::IDC_VARIANT_LABEL, CONTROL_KIND_STATIC);
    pGrid->addWidget(pVariant, 2, 1);
    auto* pPrimary = new QCheckBox(GuchMainText("Primary"), pGroup);
    pPrimary->setObjectName("checkBoxPrimary");
    RegisterDialogItem(pPrimary, GuchMain::IDC_PRIMARY, CONTROL_KIND_CHECK_BOX);
    QObject::connect(pPrimary, &QCheckBox::clicked, pGroup, [pDlg] { pDlg->OnPrimary(); });
    pGrid->addWidget(pPrimary, 3, 1);
    pGrid->addWidget(AddGuchMainButton(pGroup, "btnReorder", "Reorder", GuchMain::IDC_REORDER, [pDlg] { pDlg->OnReorder(); }),
                     4, 1);
    pGrid->addWidget(AddGuchMainButton(pGroup, "btnFile", "File...", GuchMain::IDC_FILE, [pDlg] { pDlg->OnFile(); }), 5, 1);
    pGrid->addWidget(AddGuchMainButton(pGroup, "btnAdd", "Add...", GuchMain::IDC_ADD, [pDlg] { pDlg->OnAdd(); }), 6, 1);
    pGrid->addWidget(AddGuchMainButton(pGroup, "btnChange", "Change...", GuchMain::IDC_CHANGE, [pDlg] { pDlg->OnChange(); }),
                     7, 1);
    pGrid->addWidget(AddGuchMainButton(pGroup, "btnDelete", "Delete", GuchMain::IDC_DELETE, [pDlg] { pDlg->OnDelete(); }), 8,
                     1);
    // The frame is only a place to draw in: AttachControls makes m_diagram its owner.
    auto* pMatrix = new TVQtPaintFrame(pGroup);
    pMatrix->setObjectName("matrix");
    pMatrix->setMinimumSize(245, 144);
    pMatrix->setStyleSheet("background: rgb(238, 238, 236)");
    RegisterDialogItem(pMatrix, IDC_GUCH_MATRIX, CONTROL_KIND_STATIC);
    auto* pMatrixLayout = new QVBoxLayout(pMatrix);
    pMatrixLayout->setObjectName("verticalLayout");
    auto* pEmpty = new QLabel(GuchMainText("There is no entry for this label in the current Guitar Chord Library. "
                                           "Press [Add] button to create one."),
                              pMatrix);
    // OnInitDialog looks this label up by its object name, so the two strings must stay the same.
    pEmpty->setObjectName("labelMatrix");
    pEmpty->setWordWrap(true);
    pEmpty->setAlignment(Qt::AlignCenter);
    pMatrixLayout->addWidget(pEmpty);
    pGrid->addWidget(pMatrix, 0, 2, 9, 2);
    auto* pScaleLabel = new QLabel(GuchMainText("Scale (in %)"), pGroup);
    pScaleLabel->setObjectName("labelScale");
    pGrid->addWidget(pScaleLabel, 9, 2);
    auto* pScale = new TVQtSpinBox(pGroup);
    pScale->setObjectName("spinBoxScale");
    pScale->setRange(GuchMain::MIN_SCALE, GuchMain::MAX_SCALE);
    RegisterDialogItem(pScale, GuchMain::IDC_SCALE_SPIN, CONTROL_KIND_SPIN);
    RegisterDialogItem(pScale->GetLineEdit(), GuchMain::IDC_SCALE_EDIT, CONTROL_KIND_EDIT);
    QObject::connect(pScale->GetLineEdit(), &QLineEdit::textChanged, pGroup, [pDlg] { pDlg->OnScaleTextChanged(); });
    pGrid->addWidget(pScale, 9, 3);
    pGrid->setColumnStretch(2, 1);
    return pGroup;
}

QGroupBox* BuildGuchChordLabelGroup(CGuchMainDlg* pDlg, QWidget* pParent)
{
    auto* pGroup = new QGroupBox(GuchMainText("Chord Label"), pParent);
    pGroup->setObjectName("groupBox");
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->setObjectName("gridLayout_3");
    const tagGuchLabelNames names = {
        "CGuchMainDlg", {"label", "label_2", "label_3", "label_4", "label_5", "label_6"}, "lineEditPreview"};
    BuildGuchLabelControls(pGroup, pGrid, 0, names, [pDlg](int nId) { pDlg->OnLabelButton(nId); },
                           [pDlg] { pDlg->OnLabelChanged(); });
    // The shared label controls fill the rows 0 to 6, so the form's own row is 7, and the empty
    // row 8 takes the spare height.
    auto* pDisplayLabel = new QLabel(GuchMainText("Display"), pGroup);
    pDisplayLabel->setObjectName("label_7");
    pGrid->addWidget(pDisplayLabel, 7, 0);
    auto* pDisplay = new QComboBox(pGroup);
    pDisplay->setObjectName("comboBoxDisplay");
    RegisterDialogItem(pDisplay, GuchMain::IDC_DISPLAY, CONTROL_KIND_COMBO);
    QObject::connect(pDisplay, &QComboBox::currentIndexChanged, pGroup, [pDlg] { pDlg->OnDisplayChanged(); });
    pGrid->addWidget(pDisplay, 7, 1);
    pGrid->setRowStretch(8, 1);
    return pGroup;
}

TVQtDialog* BuildGuchMainForm(CGuchMainDlg* pDlg)
{
    // The unique_ptr deletes the half-built form if something below throws; release then hands the
    // finished one to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CGuchMainDlg");
    pDialog->setWindowTitle(GuchMainText("Guitar Chord"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    pGrid->addWidget(BuildGuchLibraryGroup(pDlg, pForm), 0, 0);
    pGrid->addWidget(BuildGuchChordLabelGroup(pDlg, pForm), 0, 1);
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName("horizontalLayout");
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pRow->addWidget(pButtons);
    pGrid->addLayout(pRow, 1, 0, 1, 2);
    return pDialog.release();
}

} // namespace

CGuchMainDlg::CGuchMainDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildGuchMainForm(this); });
}

CGuchMainDlg::~CGuchMainDlg()
{
    // RefreshDiagram gave the diagram a pointer to m_working, which is taken back before the
    // members are destroyed.
    m_diagram.SetChord(nullptr);
}

CGuitarChordChunk& CGuchMainDlg::GetLastUsedChord()
{
    static CGuitarChordChunk chord;
    // A static's initializer runs once, so the mark is written at the first call only. The comma
    // expression does the copying and then yields true.
    static const bool bMarked =
        (CopyChordNameField(chord.Data().alterations, GUCH_UNUSED_MARK, sizeof(chord.Data().alterations)), true);
    (void)bMarked;
    return chord;
}

int CGuchMainDlg::RunForChord(GuitarChordState& chord, IPropertiesOwner* pDocument)
{
    CGuchMainDlg dlg;
    CGuitarChordChunk& working = dlg.GetWorkingChord();
    const CGuitarChordChunk& last = GetLastUsedChord();
    // Root 0 stands for no chord. A given chord brings its data and display choice; without one
    // the last-used chord is taken whole; with neither, OnInitDialog picks one from the library.
    if (chord.data.root != 0) {
        working.Data() = chord.data;
        working.SetDisplayOverride(chord.nDisplayOverride);
    } else if (!IsGuchUnused(last)) {
        working = last;
    }
    // Set after the assignment above, so that this document holds whatever the copied chord
    // brought along.
    working.SetPropertyOwner(pDocument);
    const int nResult = dlg.DoModal();
    // Only OK writes to the caller's chord. Changes to the library are kept after Cancel too,
    // because Close saves them either way.
    if (nResult == IDOK)
        chord = working.GetState();
    return nResult;
}

BOOL CGuchMainDlg::SetChord(const CGuitarChordChunk& chunk)
{
    // Copies the name and shape data only. The display override and the property owner stay as
    // they were and have to be set apart, as CGuchLibraryChooser does.
    m_working.Data() = chunk.GetData();
    return TRUE;
}

CGuchLibrary* CGuchMainDlg::GetLibrary()
{
    // Loads on first need. A library that already has records is not read again, so changes made
    // to it in memory are kept.
    if (m_library.GetCount() == 0 && m_library.Load() < 0)
        return nullptr;
    return &m_library;
}

void CGuchMainDlg::AttachControls()
{
    CDialog::AttachControls();
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_GUCH_MATRIX)))
        pFrame->SetOwner(&m_diagram);
}

void CGuchMainDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLIDER, m_slider);
    DDX_Control(pDX, IDC_INDEX_SPIN, m_spinIndex);
    DDX_Control(pDX, IDC_SCALE_SPIN, m_spinScale);
    DDX_Control(pDX, IDC_GUCH_MATRIX, m_diagram);
}

BOOL CGuchMainDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // A flag left raised would make the next edit by the user be skipped as the dialog's own.
    m_nFlags &= ~(FLAG_INDEX_FROM_DIALOG | FLAG_SCALE_FROM_DIALOG);
    if (m_library.GetCount() == 0)
        m_library.Load();
    // The first opening of the run gives the last-used chord a library
    // chord; a dialog opened without a chord takes it as well. A chord
    // being edited keeps its own.
    CGuitarChordChunk& last = GetLastUsedChord();
    // Takes the second record if there is one: with 5 records min(1, 4) is 1, with a single record
    // it is 0, and an empty library gives -1. The order of the tests matters: GetChord fills the
    // last-used chord before the root is looked at, so it gets its record even while another chord
    // is being edited.
    if (IsGuchUnused(last) && m_library.GetChord(std::min(1, m_library.GetCount() - 1), last) >= 0
        && m_working.GetData().root == 0)
        m_working.Data() = last.GetData();
    const CGuitarChunkData& data = m_working.GetData();
    m_nCurrent = -1;
    // A named chord with a shape is looked up in the library. A named chord without a shape stays
    // at -1 and keeps its name.
    if (data.root != 0 && data.shape != 0) {
        m_nCurrent = m_library.FindChord(&m_working);
    } else if (data.root == 0 && m_library.GetCount() > 0) {
        // No chord: the library's first one, shown as it is.
        m_nCurrent = 0;
        m_library.GetChord(0, m_working);
    }
    if (auto* pDisplay = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_DISPLAY))) {
        // Without the blocker, clearing and filling the list would call OnDisplayChanged, which
        // would overwrite the chord's override with item 0 before it is read below.
        const TVQtSignalBlocker blocker({pDisplay});
        pDisplay->clear();
        for (const UINT nId : GUCH_DISPLAY_ITEMS)
            pDisplay->addItem(LoadStringResource(nId).ToQString());
        // An override outside 0 to 3 is shown as the nearest item.
        pDisplay->setCurrentIndex(std::clamp(m_working.GetDisplayOverride(), 0, pDisplay->count() - 1));
    }
    // Goes before RefreshLabelControls, so that the chord's own alterations already have an item
    // when the label is filled in.
    FillGuchAugmentationItems(*this, m_working);
    RefreshLabelControls();
    m_spinIndex.SetBuddy(GetDlgItem(IDC_INDEX_EDIT));
    m_spinScale.SetBuddy(GetDlgItem(IDC_SCALE_EDIT));
    RefreshSlider();
    RefreshIndexSpin();
    m_slider.SetPageSize(GUCH_SLIDER_PAGE);
    m_spinScale.SetRange(MIN_SCALE, MAX_SCALE);
    // The flag keeps OnScaleTextChanged from writing the scale back to the document just because
    // the dialog opens. It is lowered by hand afterwards, since an edit that already shows the
    // number sends no change.
    m_nFlags |= FLAG_SCALE_FROM_DIALOG;
    m_spinScale.SetPos(m_working.GetScale());
    SetDlgItemInt(IDC_SCALE_EDIT, static_cast<UINT>(m_working.GetScale()));
    m_nFlags &= ~FLAG_SCALE_FROM_DIALOG;
    m_diagram.SetEmptyWidget(m_hWnd->findChild<QWidget*>("labelMatrix"));
    RefreshDiagram();
    RefreshVariantLabel();
    RefreshButtons();
    return TRUE;
}

void CGuchMainDlg::RefreshLabelControls()
{
    // The items are respelled first, so that the quality filled in next finds its item in the same
    // spelling.
    RefreshGuchTonalityItems(*this, IsGuchLongTonality(m_working));
    FillGuchLabelControls(*this, m_working);
    ShowGuchLabel(*this, IDC_GUCH_PREVIEW, m_working);
}

void CGuchMainDlg::ShowCurrentRecord()
{
    // Without a record the chord keeps its name and loses its shape, so the label stays while the
    // diagram is empty. The slider and the index edit are left to the callers, which have set them
    // already.
    if (m_library.GetChord(m_nCurrent, m_working) < 0)
        m_working.Data().ClearShape();
    RefreshDiagram();
    RefreshVariantLabel();
    RefreshLabelControls();
    RefreshButtons();
}

void CGuchMainDlg::RefreshSlider()
{
    const int nCount = m_library.GetCount();
    // After records have gone the index falls back to the last one; in an empty library min gives
    // -1, no record.
    m_nCurrent = std::min(m_nCurrent, nCount - 1);
    if (m_slider.m_hWnd == nullptr)
        return;
    m_slider.EnableWindow(nCount > 0);
    // The range starts at -1 to give "no record" a position of its own. It is set before the
    // position, which the old range might not hold.
    m_slider.SetRange(-1, nCount - 1);
    m_slider.SetPos(m_nCurrent);
}

void CGuchMainDlg::ShowIndexText(int nValue)
{
    auto* pSpin = qobject_cast<QSpinBox*>(tv::GetDlgItem(m_hWnd, IDC_INDEX_SPIN));
    if (pSpin == nullptr)
        return;
    // Also when nothing changes: the rule must not take the next real edit
    // for the dialog's own.
    m_nFlags |= FLAG_INDEX_FROM_DIALOG;
    // The first text change uses the flag up in OnIndexTextChanged; a second write of the same
    // number changes no text and so sends nothing.
    pSpin->setValue(nValue);
    SetDlgItemInt(IDC_INDEX_EDIT, static_cast<UINT>(nValue));
    m_nFlags &= ~FLAG_INDEX_FROM_DIALOG;
}

void CGuchMainDlg::RefreshIndexSpin()
{
    const int nCount = m_library.GetCount();
    m_nCurrent = std::min(m_nCurrent, nCount - 1);
    if (m_spinIndex.m_hWnd == nullptr)
        return;
    m_spinIndex.EnableWindow(nCount > 0);
    // The range includes 0, shown when no record is current. By the Win32 rule for up-down
    // controls, bounds given in this falling order make the up arrow count down.
    m_spinIndex.SetRange32(nCount, 0);
    ShowIndexText(m_nCurrent + 1);
    CString strLabel;
    GetDlgItemText(IDC_INDEX_LABEL, strLabel);
    // Cuts off the old range, be it the form's text or an earlier refresh: "Index (1...757)"
    // becomes "Index " and, with 12 records, "Index (1..12)". A caption without a parenthesis gets
    // the range appended.
    const int nParen = strLabel.Find('(');
    if (nParen >= 0)
        strLabel = strLabel.Left(nParen);
    CString strRange;
    strRange.Format("(1..%d)", nCount);
    SetDlgItemText(IDC_INDEX_LABEL, (strLabel + strRange).GetString());
}

void CGuchMainDlg::RefreshDiagram()
{
    m_nCurrent = std::min(m_nCurrent, m_library.GetCount() - 1);
    // A null chord stands for "no record" here, even though m_working still holds the name being
    // looked for.
    m_diagram.SetChord(m_nCurrent >= 0 ? &m_working : nullptr);
}

void CGuchMainDlg::RefreshVariantLabel()
{
    int nPosition = m_nCurrent;
    // CountVariants may change its argument: the library index goes in and the place among the
    // chord's variants comes out. The local copy protects m_nCurrent. A 2 out of 4 variants is
    // shown as "3/4".
    const int nVariants = m_library.CountVariants(nPosition);
    CString strText;
    strText.Format("%d/%d", nPosition + 1, nVariants);
    SetDlgItemText(IDC_VARIANT_LABEL, strText.GetString());
    // The count is tested first, so GetAt is not asked for a record when there are no variants.
    const bool bPrimary =
        nVariants > 0 && (m_library.GetAt(m_nCurrent).position & CHORD_PRIMARY_VARIANT) != 0;
    CheckDlgButton(IDC_PRIMARY, bPrimary ? 1 : 0);
    // Being primary is a choice between variants, so a single one leaves nothing to choose.
    if (CWnd* pPrimary = GetDlgItem(IDC_PRIMARY))
        pPrimary->EnableWindow(nVariants > 1);
}

void CGuchMainDlg::RefreshButtons()
{
    const BOOL bCurrent = m_nCurrent >= 0;
    // Changing and deleting need a current record, reordering needs at least two records. Adding
    // and the file dialog are left alone, as they also serve an empty library.
    for (const int nId : {IDC_CHANGE, IDC_DELETE}) {
        if (CWnd* pButton = GetDlgItem(nId))
            pButton->EnableWindow(bCurrent);
    }
    if (CWnd* pReorder = GetDlgItem(IDC_REORDER))
        pReorder->EnableWindow(m_library.GetCount() > 1);
}

// For changes that may touch the name, the shape and the library at once. Callers set m_nCurrent
// and m_working first, since everything here is read from them.
void CGuchMainDlg::RefreshAll()
{
    if (m_diagram.m_hWnd != nullptr)
        m_diagram.Invalidate();
    RefreshLabelControls();
    RefreshSlider();
    RefreshIndexSpin();
    RefreshDiagram();
    RefreshVariantLabel();
    RefreshButtons();
}

void CGuchMainDlg::OnSliderChanged(int nPosition)
{
    if (m_hWnd == nullptr)
        return;
    // The slider's position is the record's index itself, with -1 for none, while the index edit
    // counts from 1.
    m_nCurrent = std::min(nPosition, m_library.GetCount() - 1);
    ShowIndexText(m_nCurrent + 1);
    ShowCurrentRecord();
}

void CGuchMainDlg::OnIndexTextChanged()
{
    // The change came from ShowIndexText, whose caller updates the rest itself.
    if ((m_nFlags & FLAG_INDEX_FROM_DIALOG) != 0) {
        m_nFlags &= ~FLAG_INDEX_FROM_DIALOG;
        return;
    }
    if (m_hWnd == nullptr)
        return;
    const int nCount = m_library.GetCount();
    const int n = GetDlgItemInt(IDC_INDEX_EDIT);
    // With 12 records, 20 gives min(19, 11) = 11, the last record, and 0 gives -1, which is raised
    // to 0, the first. In an empty library the result is -1.
    m_nCurrent = std::max(std::min(n - 1, nCount - 1), nCount > 0 ? 0 : -1);
    // Only a number that had to be corrected is written back, so a valid one is not replaced while
    // the user types.
    if (n != m_nCurrent + 1)
        ShowIndexText(m_nCurrent + 1);
    m_slider.SetPos(m_nCurrent);
    ShowCurrentRecord();
}

void CGuchMainDlg::OnScaleTextChanged()
{
    if ((m_nFlags & FLAG_SCALE_FROM_DIALOG) != 0) {
        m_nFlags &= ~FLAG_SCALE_FROM_DIALOG;
        return;
    }
    if (m_hWnd == nullptr)
        return;
    const int nScale = std::clamp(GetDlgItemInt(IDC_SCALE_EDIT), MIN_SCALE, MAX_SCALE);
    // Only the spin's position is set under the flag, so that the answering text change does not
    // run this handler again.
    m_nFlags |= FLAG_SCALE_FROM_DIALOG;
    m_spinScale.SetPos(nScale);
    m_nFlags &= ~FLAG_SCALE_FROM_DIALOG;
    // The scale goes to the document's properties at once, not when OK is pressed.
    SetDocumentInt(GUCH_PROPERTY_SCALE, nScale);
    m_diagram.SetChord(&m_working);
}

void CGuchMainDlg::OnLabelChanged()
{
    // An unchanged label ends here. Going on would throw away a variant chosen with the slider and
    // return to the first one.
    if (m_hWnd == nullptr || !ApplyGuchLabelControls(*this, m_working))
        return;
    // The search starts at index 0, so a new name shows its first record. If there is none, the
    // new name stays and only the shape is cleared.
    m_nCurrent = m_library.FindChordByName(&m_working, 0);
    if (m_library.GetChord(m_nCurrent, m_working) < 0)
        m_working.Data().ClearShape();
    // Just the preview is rewritten: the user may be typing in the label controls at this moment.
    ShowGuchLabel(*this, IDC_GUCH_PREVIEW, m_working);
    RefreshSlider();
    RefreshIndexSpin();
    RefreshDiagram();
    RefreshVariantLabel();
    RefreshButtons();
}

void CGuchMainDlg::OnLabelButton(int nButtonId)
{
    ExcludeGuchAccidental(*this, nButtonId);
    if (nButtonId == IDC_GUCH_LONG_TONALITY) {
        // The setting has to be stored before the items are respelled, because IsGuchLongTonality
        // reads it back from the document. Without a document the spelling stays long.
        SetDocumentBool(GUCH_PROPERTY_LONG_NAMES, IsDlgButtonChecked(IDC_GUCH_LONG_TONALITY) == 1);
        RefreshGuchTonalityItems(*this, IsGuchLongTonality(m_working));
        ShowGuchLabel(*this, IDC_GUCH_PREVIEW, m_working);
    }
    // An accidental changes the root or bass, so it takes the same way as a new choice in the
    // lists.
    OnLabelChanged();
}

void CGuchMainDlg::OnDisplayChanged()
{
    const auto* pDisplay = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_DISPLAY));
    if (pDisplay == nullptr)
        return;
    // No selection, index -1, counts as item 0, the global properties.
    m_working.SetDisplayOverride(std::max(pDisplay->currentIndex(), 0));
    OnLabelChanged();
}

void CGuchMainDlg::OnPrimary()
{
    if (m_nCurrent < 0)
        return;
    if (IsDlgButtonChecked(IDC_PRIMARY) == 1) {
        m_library.SetPrimary(m_nCurrent);
        // Reordering sorts the library, finds the chord at its new index and refreshes the
        // controls, so this branch needs no refresh of its own.
        OnReorder();
    } else {
        // The record is read from the library, changed and written back to the same index; the
        // order of the records does not change.
        CGuitarChordChunk record;
        m_library.GetChord(m_nCurrent, record);
        // Clears the primary bit alone and keeps the rest of position. The cast is there because ~
        // works on a promoted int.
        record.Data().position &= static_cast<BYTE>(~CHORD_PRIMARY_VARIANT);
        m_library.SetChord(m_nCurrent, record);
        RefreshVariantLabel();
    }
    MarkChanged();
}

void CGuchMainDlg::OnReorder()
{
    if (m_library.GetCount() == 0)
        return;
    m_library.Sort();
    // Sorting moves the records, so the old index may point to another chord. The working chord
    // itself is unchanged, which is why the label and diagram are not refreshed.
    m_nCurrent = m_library.FindChord(&m_working);
    MarkChanged();
    ShowReadyNotice(GUCH_NOTICE_TIME, this);
    RefreshSlider();
    RefreshIndexSpin();
    RefreshVariantLabel();
    RefreshButtons();
}

void CGuchMainDlg::OnFile()
{
    // The dialog gets the library itself, not a copy, so what it does there is already in
    // m_library when it returns.
    CGuchAdvancedDlg advanced(&m_library, this);
    const int nResult = advanced.DoModal();
    // With any other result the current record and the working chord stay as they are.
    if (nResult != CGuchAdvancedDlg::RESULT_IMPORTED && nResult != CGuchAdvancedDlg::RESULT_RESET
        && nResult != CGuchAdvancedDlg::RESULT_CLEARED && nResult != -1)
        return;
    MarkChanged();
    if (m_library.GetCount() > 0) {
        // The old index has no meaning in a replaced library, so the first record is shown. An
        // empty library leaves no record, and the name is reset.
        m_nCurrent = 0;
        m_library.GetChord(0, m_working);
    } else {
        m_nCurrent = -1;
        m_working.ResetName();
    }
    RefreshAll();
}

void CGuchMainDlg::OnAdd()
{
    CGuchEditDlg editor(IDS_ADD_GUITAR_CHORDS, this, &m_library);
    CGuitarChordChunk& chord = editor.GetWorkingChord();
    // The editor starts from a copy, so m_working stays as it is until the result has been looked
    // up below.
    chord = m_working;
    if (chord.GetData().root == 0)
        chord.ResetName();
    if (chord.GetData().shape == 0)
        chord.Data().ResetShape();
    // The result is not used: the count tells whether chords were added, and the search whether
    // the editor's chord is now in the library and can become the current one.
    editor.DoModal();
    // Chords added and then left behind by further edits are saved too.
    if (editor.GetAddedCount() > 0)
        MarkChanged();
    const int nFound = m_library.FindChord(&chord);
    if (nFound >= 0) {
        m_working = chord;
        MarkChanged();
        m_nCurrent = nFound;
    }
    RefreshAll();
}

void CGuchMainDlg::OnChange()
{
    if (m_nCurrent < 0)
        return;
    // No library is passed here, unlike in OnAdd; the changed chord is written below, after OK.
    CGuchEditDlg editor(IDS_CHANGE_GUITAR_CHORD_CAPTION, this, nullptr);
    CGuitarChordChunk& chord = editor.GetWorkingChord();
    chord = m_working;
    if (editor.DoModal() != IDOK)
        return;
    // Replaces the record at its index without sorting, so m_nCurrent stays valid.
    m_library.SetChord(m_nCurrent, chord);
    m_working = chord;
    MarkChanged();
    RefreshAll();
}

void CGuchMainDlg::OnDelete()
{
    if (!m_library.RemoveChord(m_nCurrent))
        return;
    MarkChanged();
    // The name is kept, so the search finds the first remaining variant of the deleted chord. If
    // none is left the index is -1, and the cleared shape keeps the deleted one from being shown.
    m_working.Data().ClearShape();
    m_nCurrent = m_library.FindChordByName(&m_working, 0);
    if (m_nCurrent >= 0)
        m_library.GetChord(m_nCurrent, m_working);
    if (m_diagram.m_hWnd != nullptr)
        m_diagram.Invalidate();
    RefreshSlider();
    RefreshIndexSpin();
    RefreshDiagram();
    RefreshVariantLabel();
    RefreshButtons();
}

void CGuchMainDlg::SetDocumentInt(UINT nId, int nValue)
{
    // A chord without a document has nowhere to keep settings, so the value is dropped.
    // SetDocumentBool does the same.
    if (IPropertiesOwner* pProperties = m_working.GetDocumentProperties())
        pProperties->SetVisibleInt(nId, nValue);
}

void CGuchMainDlg::SetDocumentBool(UINT nId, bool bValue)
{
    if (IPropertiesOwner* pProperties = m_working.GetDocumentProperties())
        pProperties->SetVisibleBool(nId, bValue);
}

void CGuchMainDlg::SaveLibrary()
{
    CString strPath;
    if ((m_nFlags & FLAG_LIBRARY_CHANGED) == 0 || GetChordLibraryPath(strPath) == 0)
        return;
    // Lowered before the question, so a No is not followed by the same question until the library
    // changes again.
    m_nFlags &= ~FLAG_LIBRARY_CHANGED;
    // The file that could not be read may still hold the user's chords, so it is replaced only
    // after a Yes; a No leaves it as it is.
    if (m_library.IsUserFileDamaged()) {
        const QString strQuestion =
            GuchMainText("The chord library \"%1\" could not be read when this dialog opened.\n\nReplace it with the "
                         "library shown here?")
                .arg(strPath.ToQString());
        if (AfxMessageBox(strQuestion.toUtf8().constData(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_library.AllowUserFileOverwrite();
    }
    // A failed save is reported, but it does not keep the dialog open: Close goes on.
    if (m_library.SaveFile(strPath.GetString()) < 0)
        ShowChordLibraryNotSaved(strPath.GetString());
}

void CGuchMainDlg::Close(int nResult)
{
    // Runs for Cancel as well, since edits to the library are separate from the chord that the
    // dialog returns.
    SaveLibrary();
    CGuitarChordChunk& last = GetLastUsedChord();
    last = m_working;
    // The document may go before the chord is used again.
    last.SetPropertyOwner(nullptr);
    // Calls the base class by name; the dialog's own OnOK and OnCancel would lead back into Close.
    if (nResult == IDOK)
        CDialog::OnOK();
    else
        CDialog::OnCancel();
}

void CGuchMainDlg::OnOK()
{
    Close(IDOK);
}

void CGuchMainDlg::OnCancel()
{
    Close(IDCANCEL);
}

CGuchLibraryChooser::CGuchLibraryChooser() = default;

CGuchLibraryChooser::~CGuchLibraryChooser() = default;

BOOL CGuchLibraryChooser::SetChord(const CGuitarChordChunk& chunk)
{
    // The chord keeps its display choice and is shown in its document's
    // settings.
    CGuitarChordChunk& working = m_dialog.GetWorkingChord();
    working.SetDisplayOverride(chunk.GetDisplayOverride());
    working.SetPropertyOwner(chunk.GetDocumentProperties());
    // The dialog's SetChord copies the chord's data alone, which is why the two settings above are
    // carried over separately.
    return m_dialog.SetChord(chunk);
}

CGuchLibrary* CGuchLibraryChooser::GetLibrary()
{
    return m_dialog.GetLibrary();
}

CGuitarChordChunk& CGuchLibraryChooser::GetWorkingChord()
{
    return m_dialog.GetWorkingChord();
}

void CGuchLibraryChooser::SelectLibraryChord(int nIndex)
{
    // Fills the working chord but does not set the dialog's index. OnInitDialog looks the chord up
    // again, so this belongs before DoModal.
    m_dialog.Library().GetChord(nIndex, m_dialog.GetWorkingChord());
}

BOOL CGuchLibraryChooser::DoModal()
{
    return m_dialog.DoModal() == IDOK ? TRUE : FALSE;
}

int CGuchLibraryChooser::GetChosenIndex() const
{
    // The record current in the dialog, after Cancel too, so DoModal's result tells whether it was
    // chosen. It is -1 when the label has no record.
    return m_dialog.GetCurrentIndex();
}

std::unique_ptr<IGuitarChordDialog> CGuchLibraryChooser::Make()
{
    return std::make_unique<CGuchLibraryChooser>();
}

} // namespace tv
