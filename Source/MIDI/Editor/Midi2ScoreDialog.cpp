/*
 * Builds the options form for turning MIDI into a score, keeps its controls consistent and turns
 * the choices into MidiToScoreOptions. The constructor registers a factory for the Qt form,
 * OnInitDialog sets the starting values, and after that the widgets' signals call the handlers.
 * The two grid handlers correct each other's list, and OnNoQuantization resets both grids. The
 * helpers change widgets with signals blocked, so code that needs a handler's effect calls the
 * handler itself. Some values reach the members only through DoDataExchange, so read the options
 * after it has run.
 */
#include "MIDI/Editor/Midi2ScoreDialog.h"

#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiQuantize.h"
#include "MIDI/MidiToScore.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "UI/DialogItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

using M2S = CMidi2ScoreDialog;

QString Midi2ScoreText(const char* pszText)
{
    // The first argument is the context under which translations are looked up; changing it would
    // leave the texts untranslated.
    return QCoreApplication::translate("CMidi2ScoreDialog", pszText);
}

// The position is the grid index and must agree with GRID_128TH, GRID_16TH and IsTripletGrid. Each
// triplet comes right after its plain grid, such as 6 "1/16" and 7 "1/16 Triplet", and the steps
// of one in the grid handlers rely on that.
constexpr const char* MIDI_TO_SCORE_GRID_TEXTS[M2S::GRID_COUNT] = {
    "1/128", "1/1", "1/2", "1/4", "1/8", "1/8 Triplet", "1/16", "1/16 Triplet", "1/32", "1/32 Triplet"};

QComboBox* AddMidi2ScoreList(QWidget* pParent, const char* pszName, int nID, std::initializer_list<const char*> texts)
{
    auto* pCombo = NamedDialogItem(new QComboBox(pParent), pszName, nID, CONTROL_KIND_COMBO);
    for (const char* pszText : texts)
        pCombo->addItem(Midi2ScoreText(pszText));
    return pCombo;
}

QComboBox* AddMidi2ScoreGridList(QWidget* pParent, const char* pszName, int nID)
{
    auto* pCombo = NamedDialogItem(new QComboBox(pParent), pszName, nID, CONTROL_KIND_COMBO);
    for (const char* pszText : MIDI_TO_SCORE_GRID_TEXTS)
        pCombo->addItem(Midi2ScoreText(pszText));
    return pCombo;
}

QCheckBox* AddMidi2ScoreCheck(QWidget* pParent, const char* pszName, int nID, const char* pszText)
{
    return NamedDialogItem(new QCheckBox(Midi2ScoreText(pszText), pParent), pszName, nID, CONTROL_KIND_CHECK_BOX);
}

TVQtRadioButtonG* AddMidi2ScoreRadio(QWidget* pParent, QButtonGroup* pGroup, const char* pszName, int nID,
                                     const char* pszText)
{
    auto* pButton = NamedDialogItem(new TVQtRadioButtonG(Midi2ScoreText(pszText), pParent), pszName, nID,
                                    CONTROL_KIND_GROUP_BUTTON);
    // Both sets of radio buttons sit in the same box, so each needs a button group of its own to
    // be exclusive by itself.
    pGroup->addButton(pButton);
    return pButton;
}

// The left column: staff voicing and density.
void BuildMidi2ScoreLayoutColumn(QWidget* pForm, QGridLayout* pOuter)
{
    auto* pVoicing = new QGroupBox(Midi2ScoreText("Staff Voicing"), pForm);
    pVoicing->setObjectName("static0");
    auto* pVoicingLayout = new QVBoxLayout(pVoicing);
    pVoicingLayout->setObjectName("verticalLayout");
    auto* pVoicesLabel = new QLabel(Midi2ScoreText("Maximum voices"), pVoicing);
    pVoicesLabel->setObjectName("static5");
    pVoicingLayout->addWidget(pVoicesLabel);
    pVoicingLayout->addWidget(AddMidi2ScoreList(pVoicing, "comboBox5", M2S::IDC_MAXIMUM_VOICES, {"1", "2", "3", "4"}));
    pVoicingLayout->addWidget(AddMidi2ScoreCheck(pVoicing, "checkBox3", M2S::IDC_BY_CHANNEL, "By MIDI Channel"));
    pOuter->addWidget(pVoicing, 0, 0);

    auto* pDensity = new QGroupBox(Midi2ScoreText("Density"), pForm);
    pDensity->setObjectName("static1");
    auto* pDensityLayout = new QVBoxLayout(pDensity);
    pDensityLayout->setObjectName("verticalLayout_2");
    auto* pMeasuresLabel = new QLabel(Midi2ScoreText("Measures per System"), pDensity);
    pMeasuresLabel->setObjectName("static3");
    pDensityLayout->addWidget(pMeasuresLabel);
    pDensityLayout->addWidget(AddMidi2ScoreList(pDensity, "comboBox3", M2S::IDC_MEASURES_PER_SYSTEM,
                                                {"Auto", "1", "2", "3", "4", "5", "6"}));
    auto* pSystemsLabel = new QLabel(Midi2ScoreText("Systems per Page"), pDensity);
    pSystemsLabel->setObjectName("static4");
    pDensityLayout->addWidget(pSystemsLabel);
    // Only "Auto" is added here; OnInitDialog appends the numbers.
    pDensityLayout->addWidget(AddMidi2ScoreList(pDensity, "comboBox4", M2S::IDC_SYSTEMS_PER_PAGE, {"Auto"}));
    pOuter->addWidget(pDensity, 1, 0);
    pOuter->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
}

// The right column: the grids and the rounding.
void BuildMidi2ScoreQuantizeGroup(CMidi2ScoreDialog* pDlg, QWidget* pForm, QGridLayout* pOuter)
{
    auto* pBox = new QGroupBox(Midi2ScoreText("Quantization"), pForm);
    pBox->setObjectName("static2");
    auto* pGrid = new QGridLayout(pBox);
    pGrid->setObjectName("gridLayout");
    auto* pNone = AddMidi2ScoreCheck(pBox, "checkBox1", M2S::IDC_NONE, "None");
    // With pForm as the context object the connection ends with the form. The lambda holds a plain
    // pointer, so the dialog object must outlive the form.
    QObject::connect(pNone, &QCheckBox::toggled, pForm, [pDlg] { pDlg->OnNoQuantization(); });
    pGrid->addWidget(pNone, 0, 0);
    pGrid->addWidget(NamedDialogItem(new QLabel(Midi2ScoreText("NoteOn"), pBox), "label2", M2S::IDC_START_LABEL,
                                     CONTROL_KIND_STATIC),
                     0, 2);

    auto* pModeGroup = new QButtonGroup(pForm);
    pModeGroup->setObjectName("buttonGroup_2");
    auto* pNoteOff = AddMidi2ScoreRadio(pBox, pModeGroup, "radioButton4", M2S::IDC_QUANTIZE_NOTE_OFF, "NoteOn / NoteOff");
    auto* pNoteDuration = AddMidi2ScoreRadio(pBox, pModeGroup, "radioButton5", M2S::IDC_QUANTIZE_NOTE_DURATION,
                                             "NoteOn / NoteDuration");
    for (auto [pButton, nID] : {std::pair{pNoteOff, M2S::IDC_QUANTIZE_NOTE_OFF},
                                std::pair{pNoteDuration, M2S::IDC_QUANTIZE_NOTE_DURATION}}) {
        // The init capture copies the id into the lambda; a plain capture of a structured binding
        // is not allowed before C++20.
        QObject::connect(pButton, &QAbstractButton::toggled, pForm, [pDlg, nID = nID] { pDlg->OnQuantizeMode(nID); });
    }
    pGrid->addWidget(pNoteOff, 1, 0);
    auto* pStart = AddMidi2ScoreGridList(pBox, "comboBox1", M2S::IDC_START_GRID);
    // Connected only after the list is filled: adding the first entry moves the current index from
    // -1 to 0, which would otherwise run the handler on a half-built form.
    QObject::connect(pStart, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnSelChangeStartGrid(); });
    pGrid->addWidget(pStart, 1, 2);
    pGrid->addWidget(NamedDialogItem(new QLabel(Midi2ScoreText("NoteDuration"), pBox), "label1", M2S::IDC_END_LABEL,
                                     CONTROL_KIND_STATIC),
                     2, 2);
    pGrid->addWidget(pNoteDuration, 3, 0);
    auto* pEnd = AddMidi2ScoreGridList(pBox, "comboBox2", M2S::IDC_END_GRID);
    QObject::connect(pEnd, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnSelChangeEndGrid(); });
    pGrid->addWidget(pEnd, 3, 2);

    auto* pRoundGroup = new QButtonGroup(pForm);
    pRoundGroup->setObjectName("buttonGroup");
    struct RoundingRow {
        const char* pszRadio;
        int nRadioID;
        const char* pszRadioText;
        const char* pszCheck;
        int nCheckID;
        const char* pszCheckText;
    };
    // The order of the radio buttons gives the value of m_nDurationMode: Shorten 0, Lengthen 1,
    // Justify 2. The check box on the same row is a separate option that only shares the line.
    const RoundingRow rows[] = {
        {"radioButton6", M2S::IDC_SHORTEN, "Shorten", "checkBox2", M2S::IDC_INTERPRET_TUPLETS, "Interpret Tuplets"},
        {"radioButton7", M2S::IDC_LENGTHEN, "Lengthen", "checkBox4", M2S::IDC_DIVIDE_BY_BEATS, "Divide by Beats"},
        {"radioButton8", M2S::IDC_JUSTIFY, "Justify", "checkBox5", M2S::IDC_SMOOTH_VOICES, "Smooth Voices"},
    };
    int nRow = 4;
    for (const RoundingRow& row : rows) {
        pGrid->addItem(new QSpacerItem(28, nRow == 4 ? 20 : 19, QSizePolicy::Fixed, QSizePolicy::Minimum), nRow, 0);
        auto* pRadio = AddMidi2ScoreRadio(pBox, pRoundGroup, row.pszRadio, row.nRadioID, row.pszRadioText);
        QObject::connect(pRadio, &QAbstractButton::toggled, pForm,
                         [pDlg, nID = row.nRadioID] { pDlg->OnDurationMode(nID); });
        pGrid->addWidget(pRadio, nRow, 1);
        pGrid->addWidget(AddMidi2ScoreCheck(pBox, row.pszCheck, row.nCheckID, row.pszCheckText), nRow, 2);
        ++nRow;
    }
    // Spans rows 0 to 2 beside the left column, which leaves row 3 for the dialog buttons.
    pOuter->addWidget(pBox, 0, 1, 3, 1);
}

TVQtDialog* BuildMidi2ScoreForm(CMidi2ScoreDialog* pDlg)
{
    // The unique_ptr frees the half-built form, and with it the child widgets, if a step throws.
    // On success release() hands ownership to the caller.
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CMidi2ScoreDialog");
    pDialog->setWindowTitle(Midi2ScoreText("MIDI To ZUZ"));
    pDialog->resize(551, 361);
    auto* pOuter = new QGridLayout(pForm);
    pOuter->setObjectName("gridLayout_2");
    BuildMidi2ScoreLayoutColumn(pForm, pOuter);
    BuildMidi2ScoreQuantizeGroup(pDlg, pForm, pOuter);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pOuter->addWidget(pButtons, 3, 1);
    return pDialog.release();
}

} // namespace

CMidi2ScoreDialog::CMidi2ScoreDialog(CMidi* pMidi, CWnd* pParent) : CDialog(IDD, pParent), m_pMidi(pMidi)
{
    // The factory keeps a plain this pointer, so it may run only while this dialog object exists.
    RegisterDialogFactory(this, [this] { return BuildMidi2ScoreForm(this); });
}

CMidi2ScoreDialog::~CMidi2ScoreDialog() = default;

int CMidi2ScoreDialog::GetGridTicks(int nIndex) const
{
    // The members start at -1, so a grid that has not been chosen yet also lands here and counts
    // as index 0.
    if (nIndex < 0 || nIndex >= GRID_COUNT)
        nIndex = GRID_128TH;
    return m_pMidi != nullptr ? std::max(1, GetMidiGridTicks(*m_pMidi, nIndex)) : 1;
}

// Needs a model, since m_pMidi is dereferenced. Smooth voices, divide by beats and systems per
// page are not passed on here; they remain in the public members.
MidiToScoreOptions CMidi2ScoreDialog::GetConversionOptions() const
{
    const auto valid = [](int nIndex) { return nIndex >= 0 && nIndex < GRID_COUNT ? nIndex : GRID_128TH; };
    MidiToScoreOptions options = MidiToScoreOptions::FromChoices(
        *m_pMidi, valid(m_nStartGrid), valid(m_nEndGrid), m_nDurationMode, m_nMaximumVoices,
        m_bInterpretTuplets != 0 ? TRUE : FALSE, m_nQuantizeMode == 1 ? TRUE : FALSE,
        m_bSplitByChannel != 0 ? TRUE : FALSE, m_nMeasuresPerSystem);
    // Set from the getters so that both grids are at least one tick, whatever FromChoices worked
    // out.
    options.nOnsetGrid = GetStartGridTicks();
    options.nDurationGrid = GetEndGridTicks();
    return options;
}

void CMidi2ScoreDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SMOOTH_VOICES, m_bSmoothVoices);
    DDX_Check(pDX, IDC_BY_CHANNEL, m_bSplitByChannel);
    DDX_Check(pDX, IDC_INTERPRET_TUPLETS, m_bInterpretTuplets);
    DDX_Check(pDX, IDC_DIVIDE_BY_BEATS, m_bDivideByBeats);
    DDX_Check(pDX, IDC_NONE, m_bNoQuantization);
    DDX_CBIndex(pDX, IDC_START_GRID, m_nStartGrid);
    DDX_CBIndex(pDX, IDC_END_GRID, m_nEndGrid);
    // A radio exchange names the first button of its group, and the value is the position of the
    // checked one. That has to match the numbers OnQuantizeMode and OnDurationMode store.
    DDX_Radio(pDX, IDC_QUANTIZE_NOTE_OFF, m_nQuantizeMode);
    DDX_Radio(pDX, IDC_SHORTEN, m_nDurationMode);
    DDX_CBIndex(pDX, IDC_MEASURES_PER_SYSTEM, m_nMeasuresPerSystem);
    DDX_CBIndex(pDX, IDC_SYSTEMS_PER_PAGE, m_nSystemsPerPage);
    DDX_CBIndex(pDX, IDC_MAXIMUM_VOICES, m_nMaximumVoices);
}

QComboBox* CMidi2ScoreDialog::GridList(int nID) const
{
    // Gives null when the item is missing or is not a combo box. Despite its name it also serves
    // the voices, measures and systems lists.
    return qobject_cast<QComboBox*>(tv::GetDlgItem(m_hWnd, nID));
}

// With signals blocked no selection handler runs, so the caller must set the matching member and
// call the handler where its effect is wanted.
void CMidi2ScoreDialog::SelectGrid(int nID, int nIndex)
{
    if (QComboBox* pList = GridList(nID)) {
        const TVQtSignalBlocker blocker({pList});
        pList->setCurrentIndex(nIndex);
    }
}

void CMidi2ScoreDialog::EnableItem(int nID, bool bEnable)
{
    if (QWidget* pItem = tv::GetDlgItem(m_hWnd, nID))
        pItem->setEnabled(bEnable);
}

// Changes the widget only; m_bInterpretTuplets keeps its value until DoDataExchange reads the box.
void CMidi2ScoreDialog::SetTupletsCheck(bool bChecked)
{
    if (auto* pBox = qobject_cast<QCheckBox*>(tv::GetDlgItem(m_hWnd, IDC_INTERPRET_TUPLETS))) {
        const TVQtSignalBlocker blocker({pBox});
        pBox->setChecked(bChecked);
    }
}

BOOL CMidi2ScoreDialog::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Sets a button without running its toggled handler, which would otherwise act while other
    // members still lack their starting values.
    const auto check = [this](int nID, bool bChecked) {
        if (auto* pButton = qobject_cast<QAbstractButton*>(tv::GetDlgItem(m_hWnd, nID))) {
            const TVQtSignalBlocker blocker({pButton});
            pButton->setChecked(bChecked);
        }
    };
    m_nStartGrid = m_nEndGrid = GRID_16TH;
    SelectGrid(IDC_START_GRID, GRID_16TH);
    SelectGrid(IDC_END_GRID, GRID_16TH);
    m_bInterpretTuplets = 0;
    SetTupletsCheck(false);
    EnableItem(IDC_INTERPRET_TUPLETS, false);
    m_nQuantizeMode = 0;
    check(IDC_QUANTIZE_NOTE_OFF, true);
    // The check above was silent, so this call is what sets the end label and the state of
    // Shorten.
    OnQuantizeMode(IDC_QUANTIZE_NOTE_OFF);
    m_nDurationMode = 2;
    check(IDC_JUSTIFY, true);
    check(IDC_SMOOTH_VOICES, m_bSmoothVoices != 0);
    check(IDC_DIVIDE_BY_BEATS, m_bDivideByBeats != 0);
    // A format 0 file keeps its channels in one track, so splitting by channel is preset and
    // offered there only. Without a model it is off and disabled.
    const bool bFormat0 = m_pMidi != nullptr && m_pMidi->GetSmfFormat() == 0;
    m_bSplitByChannel = bFormat0 ? 1 : 0;
    check(IDC_BY_CHANNEL, bFormat0);
    EnableItem(IDC_BY_CHANNEL, bFormat0);
    // Index 0 is the entry "1", a single voice.
    m_nMaximumVoices = 0;
    SelectGrid(IDC_MAXIMUM_VOICES, 0);
    OnNoQuantization();
    // Entry 0 is "Auto", so index 3 means three measures.
    m_nMeasuresPerSystem = 3;
    SelectGrid(IDC_MEASURES_PER_SYSTEM, 3);
    m_nSystemsPerPage = 0;
    if (QComboBox* pSystems = GridList(IDC_SYSTEMS_PER_PAGE)) {
        // With m_nExtraSystemsPerPage at 2 the list becomes "Auto", "1", "2", so the index equals
        // the number of systems. Set that member before the dialog is initialised.
        for (int n = 1; n <= m_nExtraSystemsPerPage; ++n)
            pSystems->addItem(QString::number(n));
    }
    SelectGrid(IDC_SYSTEMS_PER_PAGE, 0);
    SetTupletsCheck(IsTripletGrid(m_nStartGrid));
    EnableItem(IDC_INTERPRET_TUPLETS, false);
    // The box is hidden but still takes part in DoDataExchange: the grid handlers check it for a
    // triplet grid, and that is how the choice reaches m_bInterpretTuplets.
    if (QWidget* pTuplets = tv::GetDlgItem(m_hWnd, IDC_INTERPRET_TUPLETS))
        pTuplets->hide();
    SetHeightConstraint(constraintFixed);
    return TRUE;
}

// Runs when "None" is toggled, and is called directly from OnInitDialog and OnSelChangeStartGrid.
// It reads the state from the check box, so a caller must set the box first.
void CMidi2ScoreDialog::OnNoQuantization()
{
    m_bNoQuantization = IsDlgButtonChecked(IDC_NONE) != 0 ? 1 : 0;
    const bool bQuantize = m_bNoQuantization == 0;
    for (const int nID : {IDC_QUANTIZE_NOTE_OFF, IDC_SHORTEN, IDC_START_GRID, IDC_END_GRID, IDC_END_LABEL,
                          IDC_START_LABEL})
        EnableItem(nID, bQuantize);
    SetTupletsCheck(m_bInterpretTuplets != 0);
    // Earlier grid choices are not kept: clearing "None" puts both lists on "1/16", setting it
    // puts both on "1/128".
    const int nGrid = bQuantize ? GRID_16TH : GRID_128TH;
    m_nStartGrid = m_nEndGrid = nGrid;
    SelectGrid(IDC_START_GRID, nGrid);
    SelectGrid(IDC_END_GRID, nGrid);
    // Must follow the enabling loop, which switches Shorten on with the rest; OnQuantizeMode
    // switches it off again in the NoteOn / NoteOff mode.
    if (bQuantize)
        OnQuantizeMode(IDC_QUANTIZE_NOTE_OFF);
}

// Ignores the id and reads the group instead. A change toggles two buttons, one off and one on,
// and both calls then come to the same result.
void CMidi2ScoreDialog::OnQuantizeMode(int)
{
    const auto* pFirst = qobject_cast<QAbstractButton*>(tv::GetDlgItem(m_hWnd, IDC_QUANTIZE_NOTE_OFF));
    if (pFirst == nullptr)
        return;
    // Position 1 gives mode 1; 0 or a negative result gives mode 0.
    m_nQuantizeMode = GetCheckedInGroup(pFirst) > 0 ? 1 : 0;
    // The first button is disabled while "None" is set, so its state tells whether quantisation is
    // on. Shorten needs both that and mode 1.
    EnableItem(IDC_SHORTEN, m_nQuantizeMode == 1 && pFirst->isEnabled());
    SetDlgItemText(IDC_END_LABEL, LoadStringResource(m_nQuantizeMode == 1 ? IDS_MIDI_TO_SCORE_NOTE_DURATION
                                                                          : IDS_MIDI_TO_SCORE_NOTE_OFF));
}

// Reads the buttons rather than the id, as the button being switched off reports too. Justify, or
// no checked button, gives 2.
void CMidi2ScoreDialog::OnDurationMode(int)
{
    if (IsDlgButtonChecked(IDC_SHORTEN) != 0)
        m_nDurationMode = 0;
    else if (IsDlgButtonChecked(IDC_LENGTHEN) != 0)
        m_nDurationMode = 1;
    else
        m_nDurationMode = 2;
}

void CMidi2ScoreDialog::OnSelChangeStartGrid()
{
    const QComboBox* pList = GridList(IDC_START_GRID);
    if (pList == nullptr)
        return;
    m_nStartGrid = pList->currentIndex();
    // Picking "1/128" for the starts means no quantisation. The box is checked silently and
    // OnNoQuantization called once by hand; it sets both grids to 0, so the pairing below finds
    // nothing to move.
    if (m_nStartGrid == GRID_128TH) {
        if (auto* pNone = qobject_cast<QCheckBox*>(tv::GetDlgItem(m_hWnd, IDC_NONE))) {
            const TVQtSignalBlocker blocker({pNone});
            pNone->setChecked(true);
        }
        OnNoQuantization();
    }
    SetTupletsCheck(IsTripletGrid(m_nStartGrid));
    // Keeps the end index at or below the start index and adjusts a mix of triplet and plain.
    // Start 7 with end 6 gives min(7, 7), so the end becomes 7; start 8 with end 7 gives min(8,
    // 6), so it becomes 6; start 4 with end 6 pulls the end down to 4.
    const int S = m_nStartGrid;
    const int E = m_nEndGrid;
    int nEnd = E;
    if (IsTripletGrid(S) && !IsTripletGrid(E))
        nEnd = std::min(S, E + 1);
    else if (IsTripletGrid(E) && !IsTripletGrid(S))
        nEnd = std::min(S, E - 1);
    else if (S < E)
        nEnd = S;
    // The list is changed silently, so the other handler is called to take over the new index. The
    // two call each other until one finds nothing to move; without this test they would never
    // stop.
    if (nEnd != E) {
        SelectGrid(IDC_END_GRID, nEnd);
        OnSelChangeEndGrid();
    }
}

// The mirror of OnSelChangeStartGrid: the end grid stands as picked and the start grid moves.
// Picking "1/128" here does not set "None".
void CMidi2ScoreDialog::OnSelChangeEndGrid()
{
    const QComboBox* pList = GridList(IDC_END_GRID);
    if (pList == nullptr)
        return;
    m_nEndGrid = pList->currentIndex();
    SetTupletsCheck(IsTripletGrid(m_nEndGrid));
    // Here the start index is raised where needed. End 7 with start 6 gives max(7, 7), so the
    // start becomes 7; end 6 with start 7 gives max(6, 6), so it becomes 6; end 6 with start 4
    // raises the start to 6.
    const int S = m_nStartGrid;
    const int E = m_nEndGrid;
    int nStart = S;
    if (IsTripletGrid(S) && !IsTripletGrid(E))
        nStart = std::max(S - 1, E);
    else if (IsTripletGrid(E) && !IsTripletGrid(S))
        nStart = std::max(E, S + 1);
    else if (E > S)
        nStart = E;
    // After end 7 has moved the start from 6 to 7, OnSelChangeStartGrid sees 7 and 7, changes
    // nothing and the exchange ends.
    if (nStart != S) {
        SelectGrid(IDC_START_GRID, nStart);
        OnSelChangeStartGrid();
    }
}

} // namespace tv
