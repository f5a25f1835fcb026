/*
 * Runs the Transpose dialog from opening it to editing the score. Run loads the stored settings,
 * takes the starting clef and key from the score, shows the dialog and, after OK, saves the
 * settings and passes the chosen measures and amounts to the transposition. One scroll bar serves
 * both clef and key, and its range says which of the two it holds, so the order of reads, writes
 * and range changes matters. Mode, clef, key and direction live in members that the getters
 * refresh from the controls, so they can also be used while there is no window.
 */
#include "UI/TransposeDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/MeasureChunk.h"
#include "Score/Measure.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/TranspositionTask.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "UI/DialogItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace tv {

namespace {

using TransposeDialog = CTransposeDlg;

// The largest number of sharps or flats in a key. Keys run from -7 (seven flats) to 7 (seven
// sharps), which is why the name tables below have 2 * 7 + 1 = 15 entries.
constexpr int TRANSPOSE_KEY_LIMIT = 7;
constexpr int TRANSPOSE_HALF_STEP_LIMIT = 12;
constexpr int TRANSPOSE_OCTAVE_LIMIT = 2;
// The key suffixes are loaded through a 16-byte buffer.
constexpr int TRANSPOSE_SUFFIX_LENGTH = 15;

// Indexed by key + 7, flats first. Key -3 gives index 4, "Eb" here and its relative minor "C" in
// the next table; key 0 gives index 7, "C" and "A". Both tables must keep the same order.
constexpr std::array<const char*, 15> TRANSPOSE_MAJOR_NAMES = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                                               "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
constexpr std::array<const char*, 15> TRANSPOSE_MINOR_NAMES = {"Ab", "Eb", "Bb", "F",  "C",  "G",  "D", "A",
                                                               "E",  "B",  "F#", "C#", "G#", "D#", "A#"};

QString TransposeText(const char* pszText)
{
    return QCoreApplication::translate("CTransposeDlg", pszText);
}

QLabel* TransposeLabel(QWidget* pParent, const char* pszName, const char* pszText, int nId = 0)
{
    auto* pLabel = new QLabel(TransposeText(pszText), pParent);
    pLabel->setObjectName(pszName);
    // Labels whose text and state never change pass no id and are not registered, so they cannot
    // be reached through GetDlgItem.
    if (nId != 0)
        RegisterDialogItem(pLabel, nId, CONTROL_KIND_STATIC);
    return pLabel;
}

QCheckBox* TransposeCheck(QWidget* pParent, const char* pszName, const char* pszText, int nId)
{
    return NamedDialogItem(new QCheckBox(TransposeText(pszText), pParent), pszName, nId, CONTROL_KIND_CHECK_BOX);
}

// The range is the spin box's from the start, so that the first loading of
// the controls is not clamped to another one.
TVQtSpinBox* TransposeSpin(QWidget* pParent, const char* pszName, int nSpinId, int nEditId, int nMin, int nMax)
{
    auto* pSpin = new TVQtSpinBox(pParent);
    pSpin->setRange(nMin, nMax);
    pSpin->setObjectName(pszName);
    // One widget answers to two ids: the spin id is used for the range and the buddy, the id of
    // the inner line edit for exchanging the number in DoDataExchange.
    RegisterDialogItem(pSpin, nSpinId, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditId, CONTROL_KIND_EDIT);
    return pSpin;
}

QGroupBox* BuildTransposeClefKeyGroup(CTransposeDlg* pDlg, QWidget* pPage)
{
    auto* pGroup = new QGroupBox(TransposeText("Clef / Key"), pPage);
    pGroup->setObjectName("groupBox_3");
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->setObjectName("gridLayout_2");
    // Both key labels start without a name; ShowKeyNames fills them when the dialog is initialised
    // and after every move of the scroll bar.
    pGrid->addWidget(TransposeLabel(pGroup, "labelMajor", "", TransposeDialog::IDC_KEY_MAJOR), 0, 0);
    pGrid->addWidget(TransposeLabel(pGroup, "labelMinor", "", TransposeDialog::IDC_KEY_MINOR), 0, 1);
    auto* pFrame = new QFrame(pGroup);
    pFrame->setObjectName("frame");
    pFrame->setFrameShape(QFrame::Panel);
    pFrame->setFrameShadow(QFrame::Sunken);
    auto* pRow = new QHBoxLayout(pFrame);
    pRow->setObjectName("horizontalLayout_2");
    pRow->setSpacing(0);
    pRow->setContentsMargins(3, 3, 3, 3);
    auto* pPreview = new TVQtPaintFrame(pFrame);
    pPreview->setObjectName("framePreview");
    pPreview->setFrameShape(QFrame::StyledPanel);
    pPreview->setFrameShadow(QFrame::Raised);
    pPreview->setMinimumSize(190, 120);
    RegisterDialogItem(pPreview, TransposeDialog::IDC_THUMB, CONTROL_KIND_STATIC);
    pRow->addWidget(pPreview);
    auto* pScroll = NamedDialogItem(new QScrollBar(Qt::Vertical, pFrame), "scrollBar", TransposeDialog::IDC_SCROLL,
                                    CONTROL_KIND_SCROLL_BAR);
    // With steps of 0 the bar does not move by itself on an arrow or page click. OnVScroll gets
    // the action and moves the position by one, which would otherwise come on top of Qt's own
    // step.
    pScroll->setSingleStep(0);
    pScroll->setPageStep(0);
    pRow->addWidget(pScroll);
    pGrid->addWidget(pFrame, 1, 0, 1, 2);

    auto* pMoveNotes = TransposeCheck(pGroup, "checkBoxMoveNotes", "Move notes", TransposeDialog::IDC_MOVE_NOTES);
    // stateChanged also fires when code changes the box, whereas buttonClicked, used for the radio
    // buttons below, does not fire for setChecked.
    QObject::connect(pMoveNotes, &QCheckBox::stateChanged, pPage, [pDlg] { pDlg->OnMoveNotes(); });
    pGrid->addWidget(pMoveNotes, 2, 0, 1, 2);
    auto* pMoveGroup = new QButtonGroup(pPage);
    pMoveGroup->setObjectName("buttonGroupMoveNotes");
    auto* pMoveRow = new QHBoxLayout;
    const struct {
        const char* pszName;
        const char* pszText;
        int nId;
    } moves[] = {{"radioButtonMoveClosest", "Closest", TransposeDialog::IDC_MOVE_CLOSEST},
                 {"radioButtonMoveUp", "Up", TransposeDialog::IDC_MOVE_UP},
                 {"radioButtonMoveDown", "Down", TransposeDialog::IDC_MOVE_DOWN}};
    for (const auto& move : moves) {
        auto* pRadio = NamedDialogItem(new QRadioButton(TransposeText(move.pszText), pGroup), move.pszName, move.nId,
                                       move.nId == TransposeDialog::IDC_MOVE_CLOSEST ? CONTROL_KIND_GROUP_BUTTON
                                                                                     : CONTROL_KIND_RADIO);
        pMoveGroup->addButton(pRadio);
        pMoveRow->addWidget(pRadio);
    }
    pMoveGroup->buttons().first()->setChecked(true);
    QObject::connect(pMoveGroup, &QButtonGroup::buttonClicked, pPage, [pDlg] { pDlg->OnMoveNotes(); });
    pGrid->addLayout(pMoveRow, 3, 0, 1, 2);
    pGrid->addWidget(TransposeLabel(pGroup, "label_9", "No. of Octaves\n(from -2 to 2)"), 4, 0);
    pGrid->addWidget(
        TransposeSpin(pGroup, "spinBoxNOctaves", TransposeDialog::IDC_OCTAVES_SPIN, TransposeDialog::IDC_OCTAVES,
                      -TRANSPOSE_OCTAVE_LIMIT, TRANSPOSE_OCTAVE_LIMIT), 4, 1);
    return pGroup;
}

QVBoxLayout* BuildTransposeRightColumn(CTransposeDlg* pDlg, QWidget* pPage)
{
    auto* pColumn = new QVBoxLayout;
    auto* pChange = new QGroupBox(TransposeText("Change"), pPage);
    pChange->setObjectName("groupBox_5");
    auto* pChangeRow = new QHBoxLayout(pChange);
    pChangeRow->setObjectName("horizontalLayout_3");
    auto* pChangeGroup = new QButtonGroup(pPage);
    pChangeGroup->setObjectName("buttonGroupChange");
    auto* pClef = NamedDialogItem(new QRadioButton(TransposeText("Clef"), pChange), "radioButtonChangeClef",
                                  TransposeDialog::IDC_CHANGE_CLEF, CONTROL_KIND_GROUP_BUTTON);
    auto* pKey = NamedDialogItem(new QRadioButton(TransposeText("Key"), pChange), "radioButtonChangeKey",
                                 TransposeDialog::IDC_CHANGE_KEY, CONTROL_KIND_RADIO);
    auto* pPitch = new QRadioButton(TransposeText("Pitch"), pChange);
    pPitch->setObjectName("radioButtonChangePitch");
    // The order of insertion defines the mode numbers: GetMode takes the checked button's index in
    // this group as m_nMode, so clef is 0, key 1 and pitch 2. The pitch button has no dialog id
    // and is found only through the group.
    for (QRadioButton* pRadio : {pClef, pKey, pPitch}) {
        pChangeGroup->addButton(pRadio);
        pChangeRow->addWidget(pRadio);
    }
    pClef->setChecked(true);
    QObject::connect(pChangeGroup, &QButtonGroup::buttonClicked, pPage, [pDlg] { pDlg->OnChangeMode(); });
    pColumn->addWidget(pChange);

    auto* pPitchGroup = new QGroupBox(TransposeText("Pitch"), pPage);
    pPitchGroup->setObjectName("groupBox_4");
    auto* pForm = new QFormLayout(pPitchGroup);
    pForm->setObjectName("formLayout_2");
    pForm->addRow(TransposeLabel(pPitchGroup, "label_6", "No. of 1/2 Steps\n(from -12 to 12)"),
                  TransposeSpin(pPitchGroup, "spinBoxNSteps", TransposeDialog::IDC_STEPS_SPIN, TransposeDialog::IDC_STEPS,
                                -TRANSPOSE_HALF_STEP_LIMIT, TRANSPOSE_HALF_STEP_LIMIT));
    pForm->addRow(TransposeCheck(pPitchGroup, "checkBoxEnharmonic", "Enharmonicaly", TransposeDialog::IDC_ENHARMONIC));
    pColumn->addWidget(pPitchGroup);

    pColumn->addWidget(TransposeCheck(pPage, "checkBoxMoveRests", "Move rests", TransposeDialog::IDC_MOVE_RESTS));
    pColumn->addWidget(TransposeCheck(pPage, "checkBoxAdjustStems", "Adjust Stems", TransposeDialog::IDC_ADJUST_STEMS));
    auto* pSymbols =
        TransposeCheck(pPage, "checkBoxTransposeSymbols", "Transpose Symbols", TransposeDialog::IDC_TRANSPOSE_SYMBOLS);
    QObject::connect(pSymbols, &QCheckBox::stateChanged, pPage, [pDlg] { pDlg->OnTransposeSymbols(); });
    pColumn->addWidget(pSymbols);
    pColumn->addWidget(
        TransposeCheck(pPage, "checkBoxAskForNewChord", "Ask for New Chord Symbol", TransposeDialog::IDC_ASK_CHORD));
    pColumn->addWidget(TransposeLabel(pPage, "label_5", "Strategy"));
    auto* pStrategy =
        NamedDialogItem(new QComboBox(pPage), "comboBoxStrategy", TransposeDialog::IDC_STRATEGY, CONTROL_KIND_COMBO);
    // The item's index is the strategy number that is exchanged, saved and loaded, so new items
    // belong at the end, and the upper limit in Load has to grow with them.
    pStrategy->addItems({TransposeText("Keep Line-Space"), TransposeText("Link Accidentals")});
    pColumn->addWidget(pStrategy);
    pColumn->addStretch(1);
    return pColumn;
}

QWidget* BuildTransposeLimitsPage(CTransposeDlg* pDlg, QWidget* pTabs)
{
    auto* pPage = new QWidget(pTabs);
    pPage->setObjectName("pageLimits");
    auto* pRow = new QHBoxLayout(pPage);
    pRow->setObjectName("horizontalLayout");
    auto* pRange = new QGroupBox(TransposeText("Range"), pPage);
    pRange->setObjectName("groupBox");
    auto* pGrid = new QGridLayout(pRange);
    pGrid->setObjectName("gridLayout");
    auto* pRangeGroup = new QButtonGroup(pPage);
    pRangeGroup->setObjectName("buttonGroupRange");
    const struct {
        const char* pszName;
        const char* pszText;
        int nId;
    } ranges[] = {{"radioButtonEntire", "Entire Score", TransposeDialog::IDC_RANGE_ENTIRE},
                  {"radioButtonSelected", "Selected Area", TransposeDialog::IDC_RANGE_SELECTED},
                  {"radioButtonMeasure", "Measure", TransposeDialog::IDC_RANGE_MEASURES}};
    int nRow = 0;
    for (const auto& range : ranges) {
        auto* pRadio = NamedDialogItem(new QRadioButton(TransposeText(range.pszText), pRange), range.pszName,
                                       range.nId, CONTROL_KIND_RADIO);
        pRangeGroup->addButton(pRadio);
        // clicked is not emitted by setChecked, so setting the buttons that way does not enter
        // OnRange. The id is copied into the lambda because the loop variable is gone by the time
        // of the click.
        QObject::connect(pRadio, &QRadioButton::clicked, pPage, [pDlg, nId = range.nId] { pDlg->OnRange(nId); });
        pGrid->addWidget(pRadio, nRow++, 0, 1, 2);
    }
    pRangeGroup->buttons().first()->setChecked(true);
    pGrid->addWidget(TransposeLabel(pRange, "label", "from"), nRow, 0);
    // The bar numbers come from the dialog object, whose constructor reads them from the score
    // before it registers the function that builds this form.
    pGrid->addWidget(
        TransposeSpin(pRange, "spinBoxMeasureFrom", TransposeDialog::IDC_FROM_SPIN, TransposeDialog::IDC_FROM,
                      pDlg->m_nFirstMeasure, pDlg->m_nLastMeasure), nRow++, 1);
    pGrid->addWidget(TransposeLabel(pRange, "label_2", "through"), nRow, 0);
    pGrid->addWidget(
        TransposeSpin(pRange, "spinBoxMeasureThrough", TransposeDialog::IDC_THROUGH_SPIN, TransposeDialog::IDC_THROUGH,
                      pDlg->m_nFirstMeasure, pDlg->m_nLastMeasure),
        nRow, 1);
    pRow->addWidget(pRange);

    auto* pPartGroup = new QGroupBox(TransposeText("Part / Voice"), pPage);
    pPartGroup->setObjectName("groupBox_2");
    auto* pForm = new QFormLayout(pPartGroup);
    pForm->setObjectName("formLayout");
    auto* pPart =
        NamedDialogItem(new QComboBox(pPartGroup), "comboBoxPart", TransposeDialog::IDC_PART, CONTROL_KIND_COMBO);
    pPart->addItem(TransposeText("All Parts"));
    // Connected only after "All Parts" was added: the first item makes the combo's index go from
    // -1 to 0, and OnPartChange would then read controls of a form that is not finished.
    QObject::connect(pPart, &QComboBox::currentIndexChanged, pPage, [pDlg] { pDlg->OnPartChange(); });
    pForm->addRow(TransposeLabel(pPartGroup, "label_3", "Part"), pPart);
    auto* pVoice = NamedDialogItem(new QComboBox(pPartGroup), "comboBoxPartVoice", TransposeDialog::IDC_VOICE,
                                   CONTROL_KIND_COMBO);
    // Index 0 stands for all voices and index n for voice n. Run passes m_nVoice - 1, so all
    // voices become -1 and "Voice 3" becomes 2.
    pVoice->addItems({TransposeText("All Voices"), TransposeText("Voice 1"), TransposeText("Voice 2"),
                      TransposeText("Voice 3"), TransposeText("Voice 4")});
    pForm->addRow(TransposeLabel(pPartGroup, "label_4", "Part Voice"), pVoice);
    pRow->addWidget(pPartGroup);
    return pPage;
}

TVQtDialog* BuildTransposeForm(CTransposeDlg* pDlg)
{
    // The unique_ptr deletes the unfinished dialog together with its child widgets if a step
    // throws; release() at the end hands the finished one to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CTransposeDlg");
    pDialog->setWindowTitle(TransposeText("Transpose"));
    pDialog->resize(502, 448);
    auto* pColumn = new QVBoxLayout(pForm);
    pColumn->setObjectName("verticalLayout");
    auto* pTabs =
        NamedDialogItem(new QTabWidget(pForm), "tabWidget", TransposeDialog::IDC_TABS, CONTROL_KIND_TABS);
    auto* pTypePage = new QWidget(pTabs);
    pTypePage->setObjectName("pageType");
    auto* pTypeGrid = new QGridLayout(pTypePage);
    pTypeGrid->setObjectName("gridLayout_3");
    pTypeGrid->addWidget(BuildTransposeClefKeyGroup(pDlg, pTypePage), 0, 0, Qt::AlignTop);
    pTypeGrid->addLayout(BuildTransposeRightColumn(pDlg, pTypePage), 0, 1);
    pTabs->addTab(pTypePage, TransposeText("Type"));
    pTabs->addTab(BuildTransposeLimitsPage(pDlg, pTabs), TransposeText("Limits"));
    pTabs->setCurrentIndex(0);
    pColumn->addWidget(pTabs);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pColumn->addWidget(pButtons);
    return pDialog.release();
}

// Goes from the context to its current part and on to that part's system manager, and gives null
// as soon as one link is missing, so callers need to test only the result.
CSystemManager* TransposeManager(const CScoreContext* pContext)
{
    CPart* pPart = pContext != nullptr ? pContext->GetCurrentPart() : nullptr;
    return pPart != nullptr ? pPart->GetSystemManager() : nullptr;
}

// The systems of a part from the first to the last index, of one staff
// (-1: all), as a selection of measures.
void SelectTransposeSystems(CScoreSelection& selection, const CSystemManager& manager, int nFirst, int nLast,
                            int nStaff)
{
    // Both ends are included, and a first index above the last adds nothing. A system contributes
    // at most one measure per staff: systems 2 to 4 with nStaff 1 add up to three measures, with
    // nStaff -1 up to three for every staff.
    for (int nSystem = nFirst; nSystem <= nLast; ++nSystem) {
        const CSystem* pSystem = manager.GetSystem(nSystem);
        if (pSystem == nullptr)
            continue;
        for (int i = 0; i < manager.GetStaffCount(); ++i) {
            if (nStaff >= 0 && i != nStaff)
                continue;
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                selection.AddMeasure(pMeasure);
        }
    }
}

// Turns a bar number into a system index. A bar that no system holds gives the fallback; Run
// passes 0 for the start and the last index for the end, so an unknown bar widens the range to the
// end of the score on that side.
int TransposeSystemIndexOfBar(const CSystemManager& manager, int nBar, int nFallback)
{
    const CSystem* pSystem = manager.FindSystemByBarNumber(nBar);
    return pSystem != nullptr ? pSystem->GetIndex() : nFallback;
}

} // namespace

// Reads the last used values, with defaults for those not stored: mode 1 is the key mode and
// direction 2 is "Closest". The five check boxes share one integer and are taken apart bit by bit.
void CTransposeSettings::Load()
{
    const int nFlags = GetInternalSettingIntOr(SETTING_FLAGS, 6);
    nMode = GetInternalSettingIntOr(SETTING_MODE, 1);
    nDirection = GetInternalSettingIntOr(SETTING_DIRECTION, 2);
    nHalfSteps = GetInternalSettingIntOr(SETTING_HALF_STEPS, 0);
    nOctaves = GetInternalSettingIntOr(SETTING_OCTAVES, 0);
    // Only two strategies exist, so a larger stored number becomes 1: a stored 5 selects "Link
    // Accidentals".
    nStrategy = std::min(GetInternalSettingIntOr(SETTING_STRATEGY, 0), 1);
    bEnharmonic = (nFlags & FLAG_ENHARMONIC) != 0;
    bAdjustStems = (nFlags & FLAG_ADJUST_STEMS) != 0;
    bTransposeSymbols = (nFlags & FLAG_TRANSPOSE_SYMBOLS) != 0;
    bAskChord = (nFlags & FLAG_ASK_CHORD) != 0;
    bMoveRests = (nFlags & FLAG_MOVE_RESTS) != 0;
}

// Stores the values for the next run, or nothing when there is no settings owner. Range, part and
// voice are not kept; they start afresh from the score and selection.
void CTransposeSettings::Save() const
{
    IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr)
        return;
    pSettings->SetInt(SETTING_FLAGS, 0);
    pSettings->SetInt(SETTING_MODE, nMode);
    pSettings->SetInt(SETTING_DIRECTION, nDirection);
    pSettings->SetInt(SETTING_HALF_STEPS, nHalfSteps);
    int nFlags = bEnharmonic ? FLAG_ENHARMONIC : 0;
    pSettings->SetInt(SETTING_FLAGS, nFlags);
    pSettings->SetInt(SETTING_OCTAVES, nOctaves);
    // The other four flags are added to the enharmonic bit, and the write that follows replaces
    // the earlier partial values of SETTING_FLAGS. A new flag has to be added here and in Load.
    nFlags |= (bAdjustStems ? FLAG_ADJUST_STEMS : 0) | (bTransposeSymbols ? FLAG_TRANSPOSE_SYMBOLS : 0)
              | (bAskChord ? FLAG_ASK_CHORD : 0) | (bMoveRests ? FLAG_MOVE_RESTS : 0);
    pSettings->SetInt(SETTING_FLAGS, nFlags);
    pSettings->SetInt(SETTING_STRATEGY, nStrategy);
}

void CTransposeSettings::ApplyToDialog(CTransposeDlg& dlg) const
{
    dlg.m_nMode = nMode;
    // Run calls this before the window exists, so SetDirection only stores the number;
    // OnInitDialog calls it again to set the check box and the radio buttons.
    dlg.SetDirection(nDirection);
    dlg.m_nHalfSteps = nHalfSteps;
    dlg.m_bEnharmonic = bEnharmonic;
    dlg.m_nOctaves = nOctaves;
    dlg.m_bAdjustStems = bAdjustStems;
    dlg.m_bTransposeSymbols = bTransposeSymbols;
    dlg.m_bAskChord = bAskChord;
    dlg.m_bMoveRests = bMoveRests;
    dlg.m_nStrategy = nStrategy;
}

void CTransposeSettings::ReadFromDialog(CTransposeDlg& dlg)
{
    // Mode and direction are taken through the getters, which refresh them from the controls if
    // these still exist and otherwise return the last value. The other values are those of the
    // last UpdateData.
    nMode = dlg.GetMode();
    nDirection = dlg.GetDirection();
    nHalfSteps = dlg.m_nHalfSteps;
    bEnharmonic = dlg.m_bEnharmonic;
    nOctaves = dlg.m_nOctaves;
    bAdjustStems = dlg.m_bAdjustStems;
    bTransposeSymbols = dlg.m_bTransposeSymbols;
    bAskChord = dlg.m_bAskChord;
    bMoveRests = dlg.m_bMoveRests;
    nStrategy = dlg.m_nStrategy;
}

CTransposeDlg::CTransposeDlg(CScoreContext* pContext, CScoreSelection* pSelection, BOOL bSelection)
    : CDialog(IDD, nullptr), m_pContext(pContext)
{
    if (const CSystemManager* pManager = TransposeManager(pContext)) {
        m_nFirstMeasure = pManager->GetFirstBarNumber();
        m_nLastMeasure = pManager->GetLastBarNumber();
    }
    // The selection is kept as a plain pointer and not owned, so it has to outlive the dialog. A
    // null m_pSelection later disables the "Selected Area" button.
    if (bSelection && pSelection != nullptr) {
        m_pSelection = pSelection;
        m_nRange = RANGE_SELECTED;
        m_nFrom = pSelection->GetFirstBarNumber();
        m_nThrough = pSelection->GetLastBarNumber();
    } else {
        m_nRange = RANGE_ENTIRE;
        m_nFrom = m_nFirstMeasure;
        m_nThrough = m_nLastMeasure;
    }
    m_thumb.SetSource(this);
    // The form is not built here but by the registered function. It uses m_nFirstMeasure and
    // m_nLastMeasure for the spin ranges, so those have to be set above.
    RegisterDialogFactory(this, [this] { return BuildTransposeForm(this); });
    QObject::connect(&m_scrollKey, &CScrollBar::scrollActionTriggered, &m_scrollKey,
                     [this](UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { OnVScroll(nSBCode, nPos, pScrollBar); });
}

CTransposeDlg::~CTransposeDlg() = default;

// Shows the dialog for the context's current part and carries out the transposition on OK. It
// returns DoModal's result; the selection state is reset and the view refreshed on Cancel as well.
int CTransposeDlg::Run(CScoreContext& context)
{
    CTransposeSettings settings;
    settings.Load();
    // Declared before dlg and therefore destroyed after it, which the dialog's unowned pointer
    // needs.
    std::unique_ptr<CScoreSelection> pSelection = context.CopyOfSelection();
    const BOOL bSelection = pSelection != nullptr && !pSelection->IsEmpty();
    if (bSelection)
        pSelection->CollectMeasures();
    CTransposeDlg dlg(&context, bSelection ? pSelection.get() : nullptr, bSelection);
    settings.ApplyToDialog(dlg);
    const CSystemManager* pManager = TransposeManager(&context);
    // The first measure of the current line is only the starting suggestion for clef and key;
    // InitFromScore replaces it when there is a selection.
    CLayoutLine* pLine = context.GetCurrentLine();
    CSystem* pLineSystem = pLine != nullptr ? pLine->GetFirstSystem() : nullptr;
    dlg.InitFromScore(pLineSystem != nullptr ? pLineSystem->GetMeasure(0) : nullptr);
    // Taken before DoModal, because the user's choice overwrites the same members. They are the
    // starting point that the key difference and the request need afterwards.
    const int nStartClef = dlg.GetClef();
    const int nStartKey = dlg.GetKey();
    const int nResult = dlg.DoModal();
    if (nResult == IDOK && pManager != nullptr) {
        // Limits the numbers before they are saved, so that the stored octaves stay within -2 to 2
        // and the half steps within -12 to 12.
        dlg.m_nOctaves = std::clamp(dlg.m_nOctaves, -TRANSPOSE_OCTAVE_LIMIT, TRANSPOSE_OCTAVE_LIMIT);
        dlg.m_nHalfSteps = std::clamp(dlg.m_nHalfSteps, -TRANSPOSE_HALF_STEP_LIMIT, TRANSPOSE_HALF_STEP_LIMIT);
        settings.ReadFromDialog(dlg);
        settings.Save();
        // The part combo lists "All Parts" first and then the staves, so index 0 becomes -1 for
        // all staves and index 3 becomes staff 2.
        const int nStaff = dlg.m_nPart - 1;
        CScoreSelection range;
        CScoreSelection* pRange = &range;
        // A selection is used just as it was collected, without the staff filter. For the other
        // two ranges the measures are gathered here into the local selection, either between two
        // bars or over the whole part.
        if (dlg.m_nRange == RANGE_SELECTED && bSelection)
            pRange = pSelection.get();
        else if (dlg.m_nRange == RANGE_MEASURES)
            SelectTransposeSystems(range, *pManager, TransposeSystemIndexOfBar(*pManager, dlg.m_nFrom, 0),
                                   TransposeSystemIndexOfBar(*pManager, dlg.m_nThrough, pManager->GetSystemCount() - 1),
                                   nStaff);
        else
            SelectTransposeSystems(range, *pManager, 0, pManager->GetSystemCount() - 1, nStaff);
        CTransposeRequest::Settings request;
        // This is the score's part being edited, not the dialog's part combo, whose choice is a
        // staff and goes into nStaff.
        request.nPart = context.GetScore()->IndexOfPart(context.GetCurrentPart());
        request.nFirstBar = dlg.m_nFrom;
        request.nLastBar = dlg.m_nThrough;
        request.nStaff = nStaff;
        request.nSourceKey = nStartKey;
        request.nTargetKey = dlg.GetKey();
        request.nVoice = dlg.m_nVoice - 1;
        request.bAdjustStems = dlg.m_bAdjustStems;
        request.bChordSymbols = dlg.m_bTransposeSymbols;
        // ReadFromDialog has already brought this mode up to date with the dialog.
        request.nMode = settings.nMode;
        request.bEnharmonic = dlg.m_bEnharmonic;
        request.nStartClef = nStartClef;
        request.bMoveRests = dlg.m_bMoveRests;
        CTransposeRequest transpose(&context, pRange, request);
        const auto [nAmount, nSecond] = EngineAmount(dlg, nStartKey);
        transpose.SetAmount(context.GetOperationManager(), nAmount, nSecond, dlg.m_bAskChord);
        TransposeAsOneStep(transpose);
    }
    context.ResetSelectionState(true);
    context.RefreshAfterEdit();
    return nResult;
}

// Gives the two numbers that SetAmount takes, whose meaning depends on the mode: target clef and
// octaves, key difference and direction, or half steps and direction.
std::pair<int, int> CTransposeDlg::EngineAmount(CTransposeDlg& dlg, int nStartKey)
{
    switch (dlg.GetMode()) {
    case MODE_CLEF:
        return {dlg.GetClef(), std::clamp(dlg.m_nOctaves, -TRANSPOSE_OCTAVE_LIMIT, TRANSPOSE_OCTAVE_LIMIT)};
    case MODE_KEY:
        // The amount is relative: from F major (-1) to D major (2) it is 2 - (-1) = 3, and the
        // same key gives 0.
        return {dlg.GetKey() - nStartKey, dlg.GetDirection()};
    default:
        return {std::clamp(dlg.m_nHalfSteps, -TRANSPOSE_HALF_STEP_LIMIT, TRANSPOSE_HALF_STEP_LIMIT),
                dlg.GetDirection()};
    }
}

// Finds the clef and key the dialog starts with. The defaults, key 0 and clef kind 1, are set
// first and remain if no measure can be found at all.
void CTransposeDlg::InitFromScore(CMeasure* pMeasure)
{
    SetKey(0);
    SetClef(1);
    int nPosition = 0;
    // With a selection its top left measure replaces the given one. The first chunk found in that
    // measure supplies the position, so a clef change inside the measure counts if it applies
    // where the selection starts; without such a chunk the position stays 0.
    if (m_pSelection != nullptr) {
        pMeasure = m_pSelection->GetTopLeftMeasure(-1);
        for (CChunk* pChunk : m_pSelection->GetChunks()) {
            auto* pMeasureChunk = TagCast<CMeasureChunk>(pChunk);
            if (pMeasureChunk != nullptr && pMeasureChunk->GetMeasure() == pMeasure) {
                nPosition = pMeasureChunk->GetPosition();
                break;
            }
        }
    }
    // Reached with null when the caller had no measure or the selection gave none; the part's
    // first measure then serves.
    if (pMeasure == nullptr) {
        if (const CSystemManager* pManager = TransposeManager(m_pContext))
            pMeasure = pManager->GetFirstMeasure(FALSE);
    }
    if (pMeasure != nullptr) {
        const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        SetKey(pKey != nullptr ? pKey->GetKey() : 0);
        const CClefChunk* pClef = pMeasure->GetClefAt(nPosition);
        SetClef(pClef != nullptr ? pClef->GetKind() : 1);
    }
    // The score's own values are kept apart from the user's choice. OnChangeMode goes back to them
    // for whichever of clef and key is not being changed.
    m_nStaffClef = GetClef();
    m_nStaffKey = GetKey();
}

void CTransposeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TABS, m_tab);
    DDX_Control(pDX, IDC_SCROLL, m_scrollKey);
    DDX_Control(pDX, IDC_THUMB, m_thumb);
    DDX_Control(pDX, IDC_STEPS_SPIN, m_spinSteps);
    DDX_TextInt(pDX, IDC_STEPS, m_nHalfSteps);
    DDX_Check(pDX, IDC_ENHARMONIC, m_bEnharmonic);
    DDX_Control(pDX, IDC_OCTAVES_SPIN, m_spinOctaves);
    DDX_TextInt(pDX, IDC_OCTAVES, m_nOctaves);
    DDX_Check(pDX, IDC_ADJUST_STEMS, m_bAdjustStems);
    DDX_Check(pDX, IDC_TRANSPOSE_SYMBOLS, m_bTransposeSymbols);
    DDX_Check(pDX, IDC_ASK_CHORD, m_bAskChord);
    DDX_Check(pDX, IDC_MOVE_RESTS, m_bMoveRests);
    DDX_CBIndex(pDX, IDC_STRATEGY, m_nStrategy);
    // The index in this array is the value of m_nRange, so the order has to follow the RANGE_
    // constants.
    const int rangeIds[] = {IDC_RANGE_ENTIRE, IDC_RANGE_SELECTED, IDC_RANGE_MEASURES};
    if (pDX->m_bSaveAndValidate) {
        // The loop does not stop at a hit, so the last checked button wins; with none checked
        // m_nRange keeps its value.
        for (int i = 0; i < 3; ++i) {
            if (IsDlgButtonChecked(rangeIds[i]) != 0)
                m_nRange = i;
        }
    } else {
        for (int i = 0; i < 3; ++i)
            CheckDlgButton(rangeIds[i], i == m_nRange ? 1 : 0);
    }
    DDX_TextInt(pDX, IDC_FROM, m_nFrom);
    DDV_MinMaxInt(pDX, m_nFrom, m_nFirstMeasure, m_nLastMeasure);
    // Must follow the exchange of m_nFrom, which is the lower limit of the check below: with
    // "from" at 5, "through" may be 5 up to the last bar but not 3.
    DDX_TextInt(pDX, IDC_THROUGH, m_nThrough);
    DDV_MinMaxInt(pDX, m_nThrough, m_nFrom, m_nLastMeasure);
    DDX_Control(pDX, IDC_FROM_SPIN, m_spinFrom);
    DDX_Control(pDX, IDC_THROUGH_SPIN, m_spinThrough);
    DDX_CBIndex(pDX, IDC_PART, m_nPart);
    DDX_CBIndex(pDX, IDC_VOICE, m_nVoice);
}

void CTransposeDlg::AttachControls()
{
    CDialog::AttachControls();
    // The preview widget is a plain frame that has to be told which window object it belongs to.
    // If the widget is of another type, the link is left out.
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_THUMB)))
        pFrame->SetOwner(&m_thumb);
}

BOOL CTransposeDlg::OnInitDialog()
{
    // The part combo gets its staves before the controls are loaded.
    if (auto* pPart = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_PART))) {
        // Keeps the filling from reaching OnPartChange, whose UpdateData(TRUE) would overwrite the
        // members with controls that have not been loaded yet.
        const QSignalBlocker blocker(pPart);
        if (const CSystemManager* pManager = TransposeManager(m_pContext)) {
            for (int i = 0; i < pManager->GetStaffCount(); ++i) {
                const CStaff* pStaff = pManager->GetStaff(i);
                // A missing staff still gets an entry, with empty text, because the combo's index
                // minus 1 is used as the staff index everywhere else.
                pPart->addItem(pStaff != nullptr ? pStaff->GetName().ToQString() : QString());
            }
        }
    }
    CDialog::OnInitDialog();
    m_spinFrom.SetBuddy(GetDlgItem(IDC_FROM));
    m_spinThrough.SetBuddy(GetDlgItem(IDC_THROUGH));
    m_spinSteps.SetBuddy(GetDlgItem(IDC_STEPS));
    m_spinOctaves.SetBuddy(GetDlgItem(IDC_OCTAVES));
    m_spinFrom.SetRange(static_cast<short>(m_nFirstMeasure), static_cast<short>(m_nLastMeasure));
    m_spinThrough.SetRange(static_cast<short>(m_nFirstMeasure), static_cast<short>(m_nLastMeasure));
    UpdateData(FALSE);
    // The controls exist now, so this call puts the direction loaded from the settings into the
    // check box and the radio buttons.
    SetDirection(m_nDirection);
    // The dialog opens in key mode whatever mode was loaded. Button, member and scroll range are
    // set together, because GetMode reads the button and GetKey trusts the range.
    CheckDlgButton(IDC_CHANGE_KEY, 1);
    m_nMode = MODE_KEY;
    ConfigureScroll(MODE_KEY);
    m_spinSteps.SetRange(-TRANSPOSE_HALF_STEP_LIMIT, TRANSPOSE_HALF_STEP_LIMIT);
    m_spinOctaves.SetRange(-TRANSPOSE_OCTAVE_LIMIT, TRANSPOSE_OCTAVE_LIMIT);
    UpdateData(FALSE);
    ShowKeyNames();
    UpdateControls();
    // Fills the memory that OnChangeMode restores from, so this has to come before the call to it
    // below. Key mode starts with all parts, clef mode with the staff of the current row.
    m_nKeyModeKey = m_nKey;
    m_nClefModeClef = m_nClef;
    m_nKeyModePart = 0;
    m_nClefModePart = SelectCurrentStaff();
    // SelectCurrentStaff has changed m_nPart as a side effect; the dialog opens in key mode, which
    // starts with all parts.
    m_nPart = 0;
    // Old and new mode are both key here, so nothing is saved; the call only brings the scroll
    // bar, preview, names and enabled states into line.
    OnChangeMode();
    OnTransposeSymbols();
    if (auto* pButtons = m_hWnd->findChild<QDialogButtonBox*>("buttonBox"))
        pButtons->button(QDialogButtonBox::Ok)->setFocus();
    return TRUE;
}

// The lower end of the range tells what the bar holds: 0 means clefs, -7 means keys, as set by
// ConfigureScroll. Reading the position without this test would take a key for a clef.
bool CTransposeDlg::ScrollHasClefRange() const
{
    if (m_scrollKey.m_hWnd == nullptr)
        return false;
    int nMin = 0, nMax = 0;
    m_scrollKey.GetScrollRange(&nMin, &nMax);
    return nMin == 0;
}

bool CTransposeDlg::ScrollHasKeyRange() const
{
    if (m_scrollKey.m_hWnd == nullptr)
        return false;
    int nMin = 0, nMax = 0;
    m_scrollKey.GetScrollRange(&nMin, &nMax);
    return nMin == -TRANSPOSE_KEY_LIMIT;
}

// Refreshes m_nMode from the checked button and returns it. It changes the member, so a caller
// that needs the previous mode has to copy it first.
int CTransposeDlg::GetMode()
{
    // An attached scroll bar is the sign, here and in the other getters and setters, that the
    // controls can be used.
    if (m_scrollKey.m_hWnd != nullptr) {
        if (auto* pClef = qobject_cast<QAbstractButton*>(tv::GetDlgItem(m_hWnd, IDC_CHANGE_CLEF));
            pClef != nullptr && pClef->group() != nullptr) {
            const int nChecked = static_cast<int>(pClef->group()->buttons().indexOf(pClef->group()->checkedButton()));
            // No checked button gives index -1, and the last known mode stays.
            if (nChecked >= 0)
                m_nMode = nChecked;
        }
    }
    return m_nMode;
}

int CTransposeDlg::GetClef()
{
    // The bar is read only while it holds clefs. In the other modes, or without a window, the last
    // stored clef is returned.
    if (ScrollHasClefRange())
        m_nClef = CThumbKey::ClefOfScrollPosition(m_scrollKey.GetScrollPos());
    return m_nClef;
}

int CTransposeDlg::GetKey()
{
    // The sign is reversed so that moving up adds sharps: one step up from position 0 gives
    // position -1 and thus key 1, G major. The topmost position -7 is C# major.
    if (ScrollHasKeyRange())
        m_nKey = -m_scrollKey.GetScrollPos();
    return m_nKey;
}

// Returns 0 for not moving the notes, 1 for up, -1 for down and 2 for closest, and stores the
// answer in m_nDirection.
int CTransposeDlg::GetDirection()
{
    if (m_scrollKey.m_hWnd == nullptr)
        return m_nDirection;
    if (IsDlgButtonChecked(IDC_MOVE_NOTES) == 0) {
        m_nDirection = 0;
        return m_nDirection;
    }
    if (IsDlgButtonChecked(IDC_MOVE_UP) != 0) {
        m_nDirection = 1;
    } else if (IsDlgButtonChecked(IDC_MOVE_DOWN) != 0) {
        m_nDirection = -1;
    } else {
        m_nDirection = 2;
        // Also reached when no radio button is checked; checking "Closest" then makes the form
        // show what the member says.
        CheckDlgButton(IDC_MOVE_CLOSEST, 1);
    }
    return m_nDirection;
}

void CTransposeDlg::SetClef(int nClef)
{
    // The bar is moved only if it holds clefs at the moment. Otherwise the number is just stored,
    // and ConfigureScroll applies it when the range changes.
    if (ScrollHasClefRange())
        m_scrollKey.SetScrollPos(CThumbKey::ScrollPositionOfClef(nClef));
    m_nClef = nClef;
}

void CTransposeDlg::SetKey(int nKey)
{
    if (ScrollHasKeyRange())
        m_scrollKey.SetScrollPos(-nKey);
    m_nKey = nKey;
}

void CTransposeDlg::SetDirection(int nDirection)
{
    if (m_scrollKey.m_hWnd != nullptr) {
        CheckDlgButton(IDC_MOVE_NOTES, nDirection != 0 ? 1 : 0);
        const int nRadio = nDirection == 1 ? IDC_MOVE_UP : nDirection == 2 ? IDC_MOVE_CLOSEST
                                                         : nDirection == -1 ? IDC_MOVE_DOWN
                                                                            : 0;
        // Direction 0 only clears the check box. The radio buttons keep their choice, so it is
        // there again when the box is ticked.
        if (nRadio != 0)
            CheckDlgButton(nRadio, 1);
    }
    // Stored last on purpose of order: if changing the check box above leads to OnMoveNotes,
    // GetDirection reads radio buttons that are not set yet and overwrites the member.
    m_nDirection = nDirection;
}

// Switches the bar between clefs and keys and moves it to the stored value. The members are read
// directly, since during the switch the getters would interpret the position by the range.
void CTransposeDlg::ConfigureScroll(int nMode)
{
    if (m_scrollKey.m_hWnd == nullptr)
        return;
    if (nMode == MODE_CLEF) {
        m_scrollKey.SetScrollRange(0, CThumbKey::CLEF_COUNT - 1);
        m_scrollKey.SetScrollPos(CThumbKey::ScrollPositionOfClef(m_nClef));
    } else {
        m_scrollKey.SetScrollRange(-TRANSPOSE_KEY_LIMIT, TRANSPOSE_KEY_LIMIT);
        m_scrollKey.SetScrollPos(-m_nKey);
    }
}

// Puts the staff of the current row into m_nPart, as its index plus 1 because entry 0 is "All
// Parts": staff 0 becomes 1. Without a current staff m_nPart stays as it is.
int CTransposeDlg::SelectCurrentStaff()
{
    const CLayoutStaffRow* pRow = m_pContext != nullptr ? m_pContext->GetCurrentRow() : nullptr;
    const CStaff* pStaff = pRow != nullptr ? pRow->GetStaff() : nullptr;
    if (pStaff != nullptr && pStaff->GetIndex() >= 0)
        m_nPart = pStaff->GetIndex() + 1;
    return m_nPart;
}

void CTransposeDlg::OnChangeMode()
{
    // GetMode keeps what it reads: the kind shown until now is taken first.
    const int nOldMode = m_nMode;
    const int nNewMode = GetMode();
    // The mode being left saves its value and part. This has to happen while the bar still has the
    // old range, because GetClef and GetKey read it only then.
    if (nOldMode == MODE_CLEF && nNewMode != MODE_CLEF) {
        m_nClefModeClef = GetClef();
        m_nClefModePart = m_nPart;
    } else if (nOldMode == MODE_KEY && nNewMode != MODE_KEY) {
        m_nKeyModeKey = GetKey();
        m_nKeyModePart = m_nPart;
    }
    // Clef and key mode each remember their own part; pitch mode starts with all parts each time.
    m_nPart = nNewMode == MODE_CLEF ? m_nClefModePart : nNewMode == MODE_KEY ? m_nKeyModePart : 0;
    // The value that is not being changed goes back to the score's, so the preview shows the
    // staff's clef with the new key or the reverse. ConfigureScroll comes last and moves the bar
    // to the value just stored. Pitch mode leaves the bar, clef and key alone.
    if (nNewMode == MODE_KEY) {
        SetClef(m_nStaffClef);
        SetKey(m_nKeyModeKey);
        ConfigureScroll(MODE_KEY);
    } else if (nNewMode == MODE_CLEF) {
        SetKey(m_nStaffKey);
        SetClef(m_nClefModeClef);
        ConfigureScroll(MODE_CLEF);
    }
    m_nMode = GetMode();
    m_thumb.Invalidate();
    // Called before and after UpdateData: the first call sets m_nVoice to 0 when voices do not
    // apply, so that 0 is written out, and the second sees the part index that UpdateData has just
    // put into the combo.
    UpdateControls();
    UpdateData(FALSE);
    ShowKeyNames();
    UpdateControls();
}

// Moves the bar and updates preview and key names. Arrow and page clicks both count as one step,
// and actions other than these and dragging change nothing.
void CTransposeDlg::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (pScrollBar != &m_scrollKey)
        return;
    int nPosition = m_scrollKey.GetScrollPos();
    switch (nSBCode) {
    case SB_LINEUP:
    case SB_PAGEUP:
        --nPosition;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        ++nPosition;
        break;
    case SB_THUMBTRACK:
        // The position arrives unsigned, but key positions may be negative; the cast turns it back
        // into, say, -3.
        nPosition = static_cast<int>(nPos);
        break;
    default:
        return;
    }
    int nMin = 0, nMax = 0;
    m_scrollKey.GetScrollRange(&nMin, &nMax);
    // Limits by the range now in force, so the same code serves clefs and keys: a step up from -7
    // stays at -7.
    m_scrollKey.SetScrollPos(std::clamp(nPosition, nMin, nMax));
    // Called to refresh the members; only the one that matches the bar's range changes its value.
    GetClef();
    GetKey();
    ShowKeyNames();
    m_thumb.Invalidate();
}

void CTransposeDlg::ShowKeyNames()
{
    // Key -7 to 7 becomes index 0 to 14: two flats, -2, give 5, "Bb" and "G". The clamp keeps a
    // key from the score outside these limits from indexing past the tables.
    const size_t nIndex = static_cast<size_t>(std::clamp(GetKey(), -TRANSPOSE_KEY_LIMIT, TRANSPOSE_KEY_LIMIT) + 7);
    const CString strMajor = LoadStringResource(IDS_KEY_MAJOR_SUFFIX).Left(TRANSPOSE_SUFFIX_LENGTH);
    const CString strMinor = LoadStringResource(IDS_KEY_MINOR_SUFFIX).Left(TRANSPOSE_SUFFIX_LENGTH);
    SetDlgItemText(IDC_KEY_MAJOR, CString(TRANSPOSE_MAJOR_NAMES[nIndex]) + strMajor);
    SetDlgItemText(IDC_KEY_MINOR, CString(TRANSPOSE_MINOR_NAMES[nIndex]) + strMinor);
}

void CTransposeDlg::OnRange(int nId)
{
    // The buttons must show the new choice before UpdateData(TRUE), because DoDataExchange derives
    // m_nRange from them.
    for (int nRadio : {IDC_RANGE_ENTIRE, IDC_RANGE_SELECTED, IDC_RANGE_MEASURES})
        CheckDlgButton(nRadio, nRadio == nId ? 1 : 0);
    UpdateData(TRUE);
    UpdateControls();
}

void CTransposeDlg::OnMoveNotes()
{
    // Called for its side effect: it stores the new direction in m_nDirection.
    GetDirection();
    UpdateControls();
}

void CTransposeDlg::OnPartChange()
{
    // Brings the new index into m_nPart, which OnChangeMode remembers for the mode and Run turns
    // into a staff.
    UpdateData(TRUE);
    UpdateControls();
}

void CTransposeDlg::OnTransposeSymbols()
{
    // Asking for a new chord symbol makes sense only while symbols are transposed. The box is just
    // disabled and keeps its tick.
    EnableItem(IDC_ASK_CHORD, IsDlgButtonChecked(IDC_TRANSPOSE_SYMBOLS) != 0);
}

void CTransposeDlg::EnableItem(int nId, bool bEnable)
{
    if (CWnd* pItem = GetDlgItem(nId))
        pItem->EnableWindow(bEnable ? TRUE : FALSE);
}

// Enables the controls that fit the mode, range and part, and can be called at any time after one
// of these has changed. It reads the part from the combo itself, not from m_nPart.
void CTransposeDlg::UpdateControls()
{
    const int nMode = GetMode();
    const bool bMeasures = m_nRange == RANGE_MEASURES;
    for (int nId : {IDC_FROM, IDC_THROUGH, IDC_FROM_SPIN, IDC_THROUGH_SPIN})
        EnableItem(nId, bMeasures);
    auto* pPart = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_PART));
    auto* pVoice = qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, IDC_VOICE));
    if (pPart != nullptr && pVoice != nullptr) {
        // One voice can be chosen only in pitch mode and for a single staff. Otherwise combo and
        // member both go back to 0, so that Run does not use a voice chosen earlier.
        const bool bVoice = pPart->currentIndex() > 0 && nMode == MODE_PITCH;
        if (!bVoice) {
            const QSignalBlocker blocker(pVoice);
            pVoice->setCurrentIndex(0);
            m_nVoice = 0;
        }
        pVoice->setEnabled(bVoice);
    }
    EnableItem(IDC_RANGE_SELECTED, m_pSelection != nullptr);
    // A selection already says which staves are meant, so the part cannot be chosen with it.
    EnableItem(IDC_PART, m_nRange != RANGE_SELECTED);
    for (int nId : {IDC_KEY_MAJOR, IDC_KEY_MINOR, IDC_SCROLL})
        EnableItem(nId, nMode != MODE_PITCH);
    EnableItem(IDC_OCTAVES, nMode == MODE_CLEF);
    EnableItem(IDC_OCTAVES_SPIN, nMode == MODE_CLEF);
    EnableItem(IDC_MOVE_NOTES, nMode == MODE_KEY);
    // GetDirection is asked only in key mode, so in the other modes this line does not touch
    // m_nDirection.
    const bool bMoveGroup = nMode == MODE_KEY && GetDirection() != 0;
    for (int nId : {IDC_MOVE_CLOSEST, IDC_MOVE_UP, IDC_MOVE_DOWN})
        EnableItem(nId, bMoveGroup);
    EnableItem(IDC_STEPS, nMode == MODE_PITCH);
    EnableItem(IDC_STEPS_SPIN, nMode == MODE_PITCH);
    EnableItem(IDC_ENHARMONIC, nMode == MODE_PITCH);
    OnTransposeSymbols();
}

} // namespace tv
