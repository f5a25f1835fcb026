/*
 * Runs the dialog that puts a drum track together from a library of named patterns. LoadLibrary
 * reads the pattern folders into m_library and FillTable shows it, while the ranges of measures
 * live in m_drumTrack. An edit changes m_drumTrack first; RefreshRanges then refills the list and
 * passes the selection on to UpdateRangeControls, which writes the bounds. Because Qt also signals
 * changes made by code, m_bWriting is set around such writes and the range, bound and part
 * handlers return while it is. Measures count from 0 in the track and from 1 in the controls.
 */
#include "UI/SelectAutoDrumPtrn.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace tv {

namespace {

using AutoDrumDlg = CSelectAutoDrumPtrn;

// The list box's tab stop, in dialog units.
constexpr int DRUM_RANGES_TAB_STOP = 70;

QString SelectAutoDrumText(const char* pszText)
{
    return QCoreApplication::translate("CSelectAutoDrumPtrn", pszText);
}

QPushButton* AddSelectAutoDrumButton(QWidget* pForm, QGridLayout* pGrid, int nRow, int nColumn, const char* pszName,
                                     const char* pszText, int nID)
{
    auto* pButton = new QPushButton(SelectAutoDrumText(pszText), pForm);
    pButton->setObjectName(pszName);
    // Qt makes buttons in a dialog auto-default, so Enter would press the one that has the focus.
    pButton->setAutoDefault(false);
    // An nID of 0 leaves the button without a dialog item, as for Clone, which works through its
    // signal alone.
    if (nID != 0)
        RegisterDialogItem(pButton, nID, CONTROL_KIND_BUTTON);
    pGrid->addWidget(pButton, nRow, nColumn);
    return pButton;
}

QLabel* AddSelectAutoDrumLabel(QWidget* pForm, QGridLayout* pGrid, int nRow, int nColumn, const char* pszName,
                               const char* pszText)
{
    auto* pLabel = new QLabel(SelectAutoDrumText(pszText), pForm);
    pLabel->setObjectName(pszName);
    pGrid->addWidget(pLabel, nRow, nColumn);
    return pLabel;
}

// Registers the spin box and the text field inside it as two dialog items. OnInitDialog joins them
// again with SetBuddy, and DoDataExchange reads and writes the number through the field's id.
TVQtSpinBox* AddSelectAutoDrumSpin(QWidget* pForm, QGridLayout* pGrid, int nRow, int nColumn, const char* pszName,
                                   int nSpinId, int nEditId)
{
    auto* pSpin = new TVQtSpinBox(pForm);
    pSpin->setObjectName(pszName);
    RegisterDialogItem(pSpin, nSpinId, CONTROL_KIND_SPIN);
    RegisterDialogItem(pSpin->GetLineEdit(), nEditId, CONTROL_KIND_EDIT);
    pGrid->addWidget(pSpin, nRow, nColumn);
    return pSpin;
}

QTableWidget* AddSelectAutoDrumTable(QWidget* pForm, CSelectAutoDrumPtrn* pDlg)
{
    auto* pTable = new QTableWidget(0, 4, pForm);
    pTable->setObjectName("tableWidgetDrum");
    RegisterDialogItem(pTable, AutoDrumDlg::IDC_PATTERN_TABLE, CONTROL_KIND_LIST_CTRL);
    pTable->setHorizontalHeaderLabels({SelectAutoDrumText("Drum pattern"), SelectAutoDrumText("Style"),
                                       SelectAutoDrumText("Beats"), SelectAutoDrumText("Measures")});
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTable->verticalHeader()->hide();
    QHeaderView* pHeader = pTable->horizontalHeader();
    pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
    pHeader->setSectionResizeMode(1, QHeaderView::Stretch);
    pHeader->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    pHeader->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    pHeader->setSectionsClickable(true);
    pHeader->setSortIndicatorShown(true);
    // The library's own order is by beats: no column shows as sorted.
    pHeader->setSortIndicator(-1, Qt::AscendingOrder);
    // A header click sorts by that column, a second click the other way.
    QObject::connect(pHeader, &QHeaderView::sectionClicked, pTable, [pTable, pHeader](int nColumn) {
        // The header turns its indicator before it emits sectionClicked, so the order read here is
        // already the new one. Sorting moves the table's rows but not m_library, so a row number
        // is no index into the library.
        pTable->sortItems(nColumn, pHeader->sortIndicatorOrder());
    });
    QObject::connect(pTable, &QTableWidget::itemSelectionChanged, pForm, [pDlg] { pDlg->OnSelchangeTable(); });
    return pTable;
}

// Builds the widgets and wires each signal straight to a method of pDlg. The form is the context
// object of the connections, so they end with it, and the unique_ptr holds the form until release
// hands it to the caller.
TVQtDialog* BuildSelectAutoDrumForm(CSelectAutoDrumPtrn* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CSelectAutoDrumPtrn");
    pDialog->setWindowTitle(SelectAutoDrumText("Automatic Drum Track"));
    pDialog->resize(760, 520);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    // Left: the library, its buttons and the part choice.
    auto* pLeft = new QGridLayout;
    pLeft->setObjectName("gridLayoutLibrary");
    pLeft->addWidget(AddSelectAutoDrumTable(pForm, pDlg), 0, 0, 1, 4);
    QObject::connect(AddSelectAutoDrumButton(pForm, pLeft, 1, 0, "btnModify", "Modify", AutoDrumDlg::RESULT_MODIFY),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnModify(); });
    QObject::connect(AddSelectAutoDrumButton(pForm, pLeft, 1, 1, "btnDelete", "Delete", AutoDrumDlg::IDC_DELETE_PATTERN), &QPushButton::clicked,
                     pForm, [pDlg] { pDlg->OnDeletePattern(); });
    QObject::connect(AddSelectAutoDrumButton(pForm, pLeft, 1, 2, "btnNewPattern", "New Pattern", AutoDrumDlg::RESULT_NEW_PATTERN),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnNewPattern(); });
    QObject::connect(AddSelectAutoDrumButton(pForm, pLeft, 1, 3, "btnClone", "Clone", 0), &QPushButton::clicked,
                     pForm, [pDlg] { pDlg->OnClone(); });
    QLabel* pPartLabel = AddSelectAutoDrumLabel(pForm, pLeft, 2, 0, "labelPart", "Add automatic drum track to part");
    RegisterDialogItem(pPartLabel, AutoDrumDlg::IDC_PART_LABEL, CONTROL_KIND_STATIC);
    pLeft->addWidget(pPartLabel, 2, 0, 1, 2);
    auto* pPart = new QComboBox(pForm);
    pPart->setObjectName("comboBoxPart");
    RegisterDialogItem(pPart, AutoDrumDlg::IDC_PART, CONTROL_KIND_COMBO);
    // This signal also comes when code fills the box or sets its index, which is why FillPartCombo
    // raises m_bWriting.
    QObject::connect(pPart, &QComboBox::currentIndexChanged, pForm, [pDlg](int) { pDlg->OnSelchangePart(); });
    pLeft->addWidget(pPart, 2, 2, 1, 2);
    pGrid->addLayout(pLeft, 0, 0, 7, 1);

    // Right: placing, the ranges and their bounds.
    auto* pRight = new QGridLayout;
    pRight->setObjectName("gridLayoutRanges");
    QObject::connect(AddSelectAutoDrumButton(pForm, pRight, 0, 0, "btnInsert", "Insert", AutoDrumDlg::IDC_INSERT),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnInsert(); });
    AddSelectAutoDrumLabel(pForm, pRight, 0, 1, "label", "from measure no.")->setAlignment(Qt::AlignCenter);
    AddSelectAutoDrumSpin(pForm, pRight, 0, 2, "spinBoxMeasureNo", AutoDrumDlg::IDC_MEASURE_SPIN, AutoDrumDlg::IDC_MEASURE_EDIT);
    QObject::connect(AddSelectAutoDrumButton(pForm, pRight, 1, 0, "btnInsertSilents", "Insert Silents",
                                             AutoDrumDlg::IDC_INSERT_SILENTS),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnInsertSilents(); });
    QObject::connect(AddSelectAutoDrumButton(pForm, pRight, 2, 0, "btnX", "X", AutoDrumDlg::IDC_SILENCE_RANGE),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnSilenceRange(); });
    auto* pRanges = new QListWidget(pForm);
    pRanges->setObjectName("listWidgetSelected");
    RegisterDialogItem(pRanges, AutoDrumDlg::IDC_RANGES, CONTROL_KIND_LIST_BOX);
    QObject::connect(pRanges, &QListWidget::currentRowChanged, pForm, [pDlg](int) { pDlg->OnSelchangeRanges(); });
    pRight->addWidget(pRanges, 3, 0, 1, 3);
    AddSelectAutoDrumLabel(pForm, pRight, 4, 0, "label_2", "Begin:");
    QObject::connect(AddSelectAutoDrumButton(pForm, pRight, 4, 1, "btnSwapPrev", "Swap with prev.", AutoDrumDlg::IDC_SWAP_PREV),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnSwapPrev(); });
    AddSelectAutoDrumLabel(pForm, pRight, 4, 2, "label_3", "End:");
    TVQtSpinBox* pBegin = AddSelectAutoDrumSpin(pForm, pRight, 5, 0, "spinBoxBegin", AutoDrumDlg::IDC_BEGIN_SPIN, AutoDrumDlg::IDC_BEGIN_EDIT);
    // valueChanged comes for values set by code as well as by the user; ReadBoundEdit tells the
    // two apart through m_bWriting.
    QObject::connect(pBegin, &QSpinBox::valueChanged, pForm, [pDlg](int) { pDlg->OnChangeBegin(); });
    QObject::connect(AddSelectAutoDrumButton(pForm, pRight, 5, 1, "btnSwapNext", "Swap with next", AutoDrumDlg::IDC_SWAP_NEXT),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnSwapNext(); });
    TVQtSpinBox* pEnd = AddSelectAutoDrumSpin(pForm, pRight, 5, 2, "spinBoxEnd", AutoDrumDlg::IDC_END_SPIN, AutoDrumDlg::IDC_END_EDIT);
    QObject::connect(pEnd, &QSpinBox::valueChanged, pForm, [pDlg](int) { pDlg->OnChangeEnd(); });
    AddSelectAutoDrumLabel(pForm, pRight, 6, 0, "labelBeginNumber", "");
    AddSelectAutoDrumLabel(pForm, pRight, 6, 2, "labelEndNumber", "");
    QObject::connect(AddSelectAutoDrumButton(pForm, pRight, 7, 0, "btnDeleteAll", "Delete all", AutoDrumDlg::IDC_DELETE_ALL),
                     &QPushButton::clicked, pForm, [pDlg] { pDlg->OnDeleteAll(); });
    pGrid->addLayout(pRight, 0, 1, 7, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 7, 0);
    pGrid->setColumnStretch(0, 3);
    pGrid->setColumnStretch(1, 2);
    return pDialog.release();
}

} // namespace

CString DrumPatternNameRule()
{
    return CString(SelectAutoDrumText("A pattern name must not be empty or contain \"/\" or \"\\\"."));
}

// The part offered first is the one that already holds the drum track, else the first part of the
// score. m_pPart stays null without a score or when the score has no parts.
CSelectAutoDrumPtrn::CSelectAutoDrumPtrn(CScore* pScore, CWnd* pParent) : CDialog(IDD, pParent), m_pScore(pScore)
{
    RegisterDialogFactory(this, [this] { return BuildSelectAutoDrumForm(this); });
    if (m_pScore != nullptr) {
        m_pPart = m_pScore->GetDrumTrackPart();
        if (m_pPart == nullptr && m_pScore->GetPartCount() > 0)
            m_pPart = m_pScore->GetPart(0);
    }
}

CSelectAutoDrumPtrn::~CSelectAutoDrumPtrn() = default;

BOOL CSelectAutoDrumPtrn::OnInitDialog()
{
    // Handlers must not act on half-filled controls, so the flag covers the base class's setup and
    // the filling of the table.
    m_bWriting = true;
    CDialog::OnInitDialog();
    // The spin controls get their text fields only after the base class's initialisation, which
    // attaches the members through DoDataExchange.
    m_spinMeasure.SetBuddy(GetDlgItem(IDC_MEASURE_EDIT));
    m_spinBegin.SetBuddy(GetDlgItem(IDC_BEGIN_EDIT));
    m_spinEnd.SetBuddy(GetDlgItem(IDC_END_EDIT));
    const std::vector<CString> unreadable = LoadLibrary();
    FillTable();
    const int nTabStop = DRUM_RANGES_TAB_STOP;
    m_listRanges.SetTabStops(1, &nTabStop);
    m_spinMeasure.SetRange(1, MAX_MEASURE_NO);
    m_nMeasureNo = 1;
    m_bWriting = false;
    // The track is put in order before the first refresh, so that the list, the selection and the
    // bounds start from a normalized track.
    m_drumTrack.Normalize(true);
    RefreshRanges(0);
    FillPartCombo();
    // From here on ReadBoundEdit lets changes of the bounds through to the track.
    m_bInitialized = true;
    // The warning comes last, when the dialog is completely filled. The patterns it names are in
    // the library and the table all the same.
    if (!unreadable.empty()) {
        QStringList names;
        for (const CString& strName : unreadable)
            names << strName.ToQString();
        AfxMessageBox(CString(SelectAutoDrumText("These drum pattern files could not be read and play as silence:\n%1")
                                  .arg(names.join('\n'))),
                      MB_ICONWARNING);
    }
    return TRUE;
}

// Controls are attached before the number fields are exchanged. The three fields always travel
// together, so UpdateData(TRUE) refreshes m_nMeasureNo, m_nBegin and m_nEnd whichever one was
// edited.
void CSelectAutoDrumPtrn::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATTERN_TABLE, m_table);
    DDX_Control(pDX, IDC_RANGES, m_listRanges);
    DDX_Control(pDX, IDC_PART, m_comboPart);
    DDX_Control(pDX, IDC_PART_LABEL, m_labelPart);
    DDX_Control(pDX, IDC_MEASURE_SPIN, m_spinMeasure);
    DDX_Control(pDX, IDC_BEGIN_SPIN, m_spinBegin);
    DDX_Control(pDX, IDC_END_SPIN, m_spinEnd);
    DDX_Control(pDX, RESULT_MODIFY, m_btnModify);
    DDX_Control(pDX, IDC_DELETE_PATTERN, m_btnDelete);
    DDX_Control(pDX, IDC_SWAP_PREV, m_btnSwapPrev);
    DDX_Control(pDX, IDC_SWAP_NEXT, m_btnSwapNext);
    DDX_TextUInt(pDX, IDC_MEASURE_EDIT, m_nMeasureNo);
    DDX_TextInt(pDX, IDC_BEGIN_EDIT, m_nBegin);
    DDX_TextInt(pDX, IDC_END_EDIT, m_nEnd);
}

// Copies the number members to their fields with the guard up. The guard is lowered at the end and
// not put back to its former value, so a caller that needs it afterwards must raise it again.
void CSelectAutoDrumPtrn::WriteControls()
{
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
}

std::vector<CString> CSelectAutoDrumPtrn::LoadLibrary()
{
    std::vector<CString> unreadable;
    m_library.clear();
    // The order matters: FindPattern takes the first match among patterns that are not built in,
    // and the stable sort in FillTable keeps this order for entries equal in beats and name.
    for (const int nKind : {DRUM_FOLDER_BUILT_IN, DRUM_FOLDER_USER, DRUM_FOLDER_APPLICATION}) {
        const QDir folder(GetDrumPatternFolder(nKind).ToQString());
        for (const QString& strFile : folder.entryList({"*.tvd"}, QDir::Files, QDir::Name)) {
            CDrumData pattern;
            // Load is given no path, so the name has to be set first.
            pattern.SetNameFromFileName(CString(strFile));
            if (!pattern.Load(false))
                unreadable.push_back(CString(folder.filePath(strFile)));
            // A pattern that failed to load is added too, with whatever values the object holds.
            // Only the first folder's patterns count as built-in, and that flag decides whether
            // Modify and Delete are offered.
            m_library.push_back({pattern.GetName(), pattern.GetBeats(), pattern.GetMeasures(), pattern.GetStyle(),
                                 nKind == DRUM_FOLDER_BUILT_IN});
        }
    }
    return unreadable;
}

void CSelectAutoDrumPtrn::FillTable()
{
    // More beats come first, then names in descending byte order: 4 beats before 3, and "Rock"
    // before "Jazz" within the same beats. Sorting moves the entries, so a pointer from an earlier
    // FindPattern call no longer fits its pattern.
    std::stable_sort(m_library.begin(), m_library.end(), [](const DrumPatternInfo& a, const DrumPatternInfo& b) {
        if (a.nBeats != b.nBeats)
            return a.nBeats > b.nBeats;
        return std::string_view(a.strName.GetString(), static_cast<size_t>(a.strName.GetLength()))
               > std::string_view(b.strName.GetString(), static_cast<size_t>(b.strName.GetLength()));
    });
    while (m_table.GetItemCount() > 0)
        m_table.DeleteItem(0);
    // One row per name; a user file named like a built-in pattern is listed
    // as built-in, since the built-in one is what plays.
    std::vector<CString> shown;
    for (const DrumPatternInfo& info : m_library) {
        // The address test keeps just the entry that FindPattern would choose for this name. The
        // others stay in m_library and are only left out of the table.
        if (FindPattern(info.strName) != &info || std::find(shown.begin(), shown.end(), info.strName) != shown.end())
            continue;
        shown.push_back(info.strName);
        const int nRow = m_table.InsertItem(m_table.GetItemCount(), info.strName);
        m_table.SetItemText(nRow, 1, GetDrumStyleName(static_cast<BYTE>(info.nStyle)));
        CString strNumber;
        strNumber.Format("%i", info.nBeats);
        m_table.SetItemText(nRow, 2, strNumber);
        strNumber.Format("%i", info.nMeasures);
        m_table.SetItemText(nRow, 3, strNumber);
    }
}

// Refills the list from the track and restores the selection by row, moved by nOffset. With row 4
// selected and a list that shrinks to three rows, offset 0 selects row 2, the last one. The swap
// handlers pass 1 or -1 so that the selection follows the range that moved.
void CSelectAutoDrumPtrn::RefreshRanges(int nOffset)
{
    int nRow = std::max(m_listRanges.GetCurSel(), 0);
    m_bWriting = true;
    m_listRanges.ResetContent();
    for (int i = 0; i < m_drumTrack.GetCount(); ++i)
        m_listRanges.AddString(m_drumTrack.GetEntry(i).FormatListEntry());
    nRow = std::clamp(std::min(nRow, m_listRanges.GetCount() - 1) + nOffset, 0, m_listRanges.GetCount() - 1);
    m_listRanges.SetCurSel(nRow);
    m_bWriting = false;
    // The signal from SetCurSel was ignored under the guard, so the handler is called by hand to
    // bring the track's selection and the bounds up to date.
    OnSelchangeRanges();
}

void CSelectAutoDrumPtrn::OnSelchangeRanges()
{
    if (m_bWriting)
        return;
    // The list is filled in track order, so its row is also the index in the track.
    m_drumTrack.SelectIndex(m_listRanges.GetCurSel());
    UpdateRangeControls();
}

// Fits the buttons and the bounds to the selected range. A silent range, or none, has no bounds to
// edit: both spin boxes vanish and m_nBegin and m_nEnd keep their old values.
void CSelectAutoDrumPtrn::UpdateRangeControls()
{
    const CDrumData* pSelected = m_drumTrack.GetSelectedEntry();
    m_btnSwapPrev.EnableWindow(pSelected != nullptr && !m_drumTrack.IsFirstSelected());
    m_btnSwapNext.EnableWindow(!m_drumTrack.IsLastOrNoneSelected());
    // The spin box shows its own text field here: hiding that field hides it.
    if (pSelected == nullptr || pSelected->IsSilent()) {
        for (CSpinButtonCtrl* pSpin : {&m_spinBegin, &m_spinEnd}) {
            pSpin->EnableWindow(FALSE);
            pSpin->ShowWindow(SW_HIDE);
        }
        return;
    }
    m_spinBegin.EnableWindow(TRUE);
    m_spinBegin.ShowWindow(SW_SHOW);
    // The track counts from 0 and the fields from 1, so a lowest begin of 0 is offered as measure
    // 1.
    const int nLow = m_drumTrack.GetMinBegin() + 1;
    const int nHigh = m_drumTrack.GetMaxBegin() + 1;
    // Given from the high end, so that the up arrow goes to earlier measures.
    m_spinBegin.SetRange(nHigh, nLow);
    const bool bOpenEnd = pSelected->GetLastMeasure() == DRUM_RANGE_TO_END;
    m_spinEnd.EnableWindow(!bOpenEnd);
    m_spinEnd.ShowWindow(bOpenEnd ? SW_HIDE : SW_SHOW);
    // A range that runs to the end of the score has no number to show. Otherwise the end may not
    // lie before the range's own first measure: for a range beginning at index 4, the lowest end
    // offered is 5.
    if (!bOpenEnd) {
        m_spinEnd.SetRange(nHigh, pSelected->GetFirstMeasure() + 1);
        m_nEnd = pSelected->GetLastMeasure() + 1;
    }
    m_nBegin = pSelected->GetFirstMeasure() + 1;
    // The values are written after the ranges are set, so that they meet the new bounds and not
    // those of the range selected before.
    WriteControls();
}

void CSelectAutoDrumPtrn::FillPartCombo()
{
    m_bWriting = true;
    m_comboPart.ResetContent();
    const int nParts = m_pScore != nullptr ? m_pScore->GetPartCount() : 0;
    for (int i = 0; i < nParts; ++i) {
        const CPart* pPart = m_pScore->GetPart(i);
        CString strEntry;
        // An unnamed part shows its number alone, "3", and a named one both, "3: Bass". Entries go
        // in by part index, which OnSelchangePart relies on to find the part again.
        if (pPart->GetName().IsEmpty())
            strEntry.Format("%u", static_cast<unsigned>(i + 1));
        else
            strEntry.Format("%u: %s", static_cast<unsigned>(i + 1), pPart->GetName().GetString());
        m_comboPart.AddString(strEntry);
        if (pPart == m_pPart)
            m_comboPart.SetCurSel(i);
    }
    m_bWriting = false;
    // With fewer than two parts there is nothing to choose, and m_pPart keeps what the constructor
    // picked.
    if (nParts < 2) {
        m_comboPart.ShowWindow(SW_HIDE);
        m_labelPart.ShowWindow(SW_HIDE);
    }
}

void CSelectAutoDrumPtrn::OnSelchangePart()
{
    if (m_bWriting || m_pScore == nullptr)
        return;
    const int nIndex = m_comboPart.GetCurSel();
    if (nIndex >= 0 && nIndex < m_pScore->GetPartCount())
        m_pPart = m_pScore->GetPart(nIndex);
    if (m_pPart == nullptr && m_pScore->GetPartCount() > 0)
        m_pPart = m_pScore->GetPart(0);
}

// Identifies the pattern by the text in the first column, because the user can sort the table
// freely. An empty result means that no row is selected.
CString CSelectAutoDrumPtrn::SelectedPatternName() const
{
    const int nRow = m_table.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0)
        return CString();
    // The first call, without a buffer, asks for the length only. One byte is added for the
    // closing NUL, so "Rock" needs 5, and the second call's length then leaves that byte out of
    // the string.
    std::string name(static_cast<size_t>(m_table.GetItemText(nRow, 0, nullptr, 0)) + 1, '\0');
    const int nLength = m_table.GetItemText(nRow, 0, name.data(), static_cast<int>(name.size()));
    return CString(name.data(), nLength);
}

// A built-in pattern wins over others of the same name, wherever it stands; failing that, the
// first match is taken, and null means no match. The pointer leads into m_library and holds only
// until the library is sorted, extended or shortened.
DrumPatternInfo* CSelectAutoDrumPtrn::FindPattern(const CString& strName)
{
    DrumPatternInfo* pFound = nullptr;
    for (DrumPatternInfo& info : m_library) {
        if (info.strName != strName)
            continue;
        if (info.bBuiltIn)
            return &info;
        if (pFound == nullptr)
            pFound = &info;
    }
    return pFound;
}

void CSelectAutoDrumPtrn::OnSelchangeTable()
{
    const CString strName = SelectedPatternName();
    // Without a selection the buttons stay as they are; OnModify and OnDeletePattern check the
    // selection again themselves.
    if (strName.IsEmpty())
        return;
    const DrumPatternInfo* pInfo = FindPattern(strName);
    const BOOL bUserPattern = pInfo != nullptr && !pInfo->bBuiltIn;
    m_btnModify.EnableWindow(bUserPattern);
    m_btnDelete.EnableWindow(bUserPattern);
}

void CSelectAutoDrumPtrn::OnInsert()
{
    UpdateData(TRUE);
    // An entry of 0 counts as measure 1, so the index passed on is never negative: 0 and 1 both
    // give 0, and 5 gives 4.
    m_nMeasureNo = std::max(m_nMeasureNo, 1u);
    const CString strName = SelectedPatternName();
    if (!strName.IsEmpty())
        m_drumTrack.AddPattern(strName, static_cast<int>(m_nMeasureNo) - 1);
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnInsertSilents()
{
    UpdateData(TRUE);
    m_nMeasureNo = std::max(m_nMeasureNo, 1u);
    // The empty name puts in a range without a pattern, so nothing needs to be selected in the
    // table.
    m_drumTrack.AddPattern(CString(), static_cast<int>(m_nMeasureNo) - 1);
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnSilenceRange()
{
    m_drumTrack.DeleteSelected();
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnDeleteAll()
{
    m_drumTrack.Clear();
    RefreshRanges(0);
}

void CSelectAutoDrumPtrn::OnSwapNext()
{
    // A refused swap leaves the list and its selection alone.
    if (m_drumTrack.SwapWithNext())
        RefreshRanges(1);
}

void CSelectAutoDrumPtrn::OnSwapPrev()
{
    if (m_drumTrack.SwapWithPrevious())
        RefreshRanges(-1);
}

// Gate for both bound handlers: it returns null while the dialog is being set up, while code
// writes the controls, and when no range is selected. Otherwise it brings the members up to date
// from the fields before handing out the range.
CDrumData* CSelectAutoDrumPtrn::ReadBoundEdit()
{
    if (!m_bInitialized || m_bWriting)
        return nullptr;
    UpdateData(TRUE);
    return m_drumTrack.GetSelectedEntry();
}

// Moves the start of the selected range and keeps its neighbour clear of it. Entering 5 sets the
// first measure to index 4; a range that ended earlier is stretched to that one measure, and a
// next range that also starts at 4 moves on to 5.
void CSelectAutoDrumPtrn::OnChangeBegin()
{
    CDrumData* pSelected = ReadBoundEdit();
    if (pSelected == nullptr)
        return;
    const int nFirst = m_nBegin - 1;
    pSelected->SetFirstMeasure(nFirst);
    if (pSelected->GetLastMeasure() < nFirst)
        pSelected->SetLastMeasure(nFirst);
    // m_nBegin counts from 1, so used as an index it is the measure right after nFirst.
    if (CDrumData* pNext = m_drumTrack.GetEntryAfterSelected(); pNext != nullptr && pNext->GetFirstMeasure() == nFirst)
        pNext->SetFirstMeasure(m_nBegin);
    // Sorting and normalizing may move or merge entries, so pSelected is not used after this
    // point; only nFirst is kept to find the range again.
    m_drumTrack.SortByFirstMeasure();
    m_drumTrack.Normalize(true);
    RefreshRanges(0);
    // RefreshRanges kept the old row, but the range may now stand elsewhere. It is found by its
    // first measure, selected under the guard and then passed on by hand.
    for (int i = 0; i < m_drumTrack.GetCount(); ++i) {
        if (m_drumTrack.GetEntry(i).GetFirstMeasure() == nFirst) {
            m_bWriting = true;
            m_listRanges.SetCurSel(i);
            m_bWriting = false;
            OnSelchangeRanges();
            break;
        }
    }
}

void CSelectAutoDrumPtrn::OnChangeEnd()
{
    CDrumData* pSelected = ReadBoundEdit();
    if (pSelected == nullptr)
        return;
    // The old end is kept to tell growing from shrinking. Raising the end from 8 to 10 sets the
    // last index from 7 to 9 and starts the next range at index 10. When the end is lowered, the
    // next range stays put and Normalize is given the track with that gap.
    const int nOldLast = pSelected->GetLastMeasure();
    pSelected->SetLastMeasure(m_nEnd - 1);
    if (CDrumData* pNext = m_drumTrack.GetEntryAfterSelected(); pNext != nullptr && m_nEnd - 1 > nOldLast)
        pNext->SetFirstMeasure(m_nEnd);
    m_drumTrack.Normalize(true);
    RefreshRanges(0);
    UpdateRangeControls();
}

// Copies a built-in pattern file under a new name into the user's folder, then adds the copy to
// the library as a user pattern, which makes it open to Modify and Delete. Cancelling the question
// changes nothing.
void CSelectAutoDrumPtrn::OnClone()
{
    const CString strSource = SelectedPatternName();
    if (strSource.IsEmpty())
        return;
    bool bOk = false;
    const QString strAnswer = QInputDialog::getText(m_hWnd, SelectAutoDrumText("New pattern name"),
                                                    SelectAutoDrumText("New pattern name:"), QLineEdit::Normal,
                                                    QString(), &bOk);
    if (!bOk)
        return;
    const CString strName(strAnswer);
    // The name becomes a file name in the user's folder; the conversion
    // stops at a NUL, which the length shows.
    if (!IsDrumPatternFileName(strName) || strName.GetLength() != strAnswer.toUtf8().size()) {
        AfxMessageBox(DrumPatternNameRule(), MB_ICONSTOP);
        return;
    }
    const QString strUserFolder = GetDrumPatternFolder(DRUM_FOLDER_USER).ToQString();
    // QFile::copy does not create folders, so the user's folder has to exist before the copy.
    QDir().mkpath(strUserFolder);
    const QDir builtIn(GetDrumPatternFolder(DRUM_FOLDER_BUILT_IN).ToQString());
    const QString strSourceFile = strSource.ToQString() + DRUM_PATTERN_EXTENSION;
    const QString strTarget = strUserFolder + "/" + strAnswer + DRUM_PATTERN_EXTENSION;
    // QFile::copy never replaces a file.
    if (!builtIn.entryList({"*.tvd"}, QDir::Files).contains(strSourceFile)
        || !QFile::copy(builtIn.filePath(strSourceFile), strTarget)) {
        AfxMessageBox(CString(SelectAutoDrumText("No pattern \"%1\" was made: only built-in patterns are copied, and "
                                                 "never over an existing pattern file.")
                                  .arg(strAnswer)),
                      MB_ICONSTOP);
        return;
    }
    // A copy of a resource is read-only, which would keep the user from
    // saving the pattern again.
    QFile::setPermissions(strTarget, QFile::permissions(strTarget) | QFileDevice::WriteOwner);
    CDrumData pattern;
    pattern.SetNameFromFileName(strName + DRUM_PATTERN_EXTENSION);
    pattern.Load(false);
    // The entry goes in at the end; FillTable sorts it into place and rebuilds the table, which
    // undoes any sorting by column.
    m_library.push_back({pattern.GetName(), pattern.GetBeats(), pattern.GetMeasures(), pattern.GetStyle(), false});
    FillTable();
}

void CSelectAutoDrumPtrn::OnDeletePattern()
{
    const CString strName = SelectedPatternName();
    const DrumPatternInfo* pInfo = strName.IsEmpty() ? nullptr : FindPattern(strName);
    // The button's state is not relied on: a missing selection, an unknown name or a built-in
    // pattern ends here, before any question is asked.
    if (pInfo == nullptr || pInfo->bBuiltIn)
        return;
    const CString strQuestion(SelectAutoDrumText("Delete the drum pattern \"%1\"?").arg(strName.ToQString()));
    if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CDrumData pattern;
    pattern.SetName(strName);
    const CString strPath = pattern.GetStylePath(false, true);
    // An empty path skips only the removal of the file; the row and the library entry go in either
    // case.
    if (!strPath.IsEmpty())
        QFile::remove(strPath.ToQString());
    m_table.DeleteItem(m_table.GetNextItem(-1, LVNI_SELECTED));
    // The position follows from the pointer's distance to the start of the library. The entry goes
    // last, because erasing it ends the life of pInfo, and removing the table row may call
    // OnSelchangeTable, which still searches the library.
    m_library.erase(m_library.begin() + (pInfo - m_library.data()));
}

void CSelectAutoDrumPtrn::OnModify()
{
    const CString strName = SelectedPatternName();
    if (strName.IsEmpty())
        return;
    // Starts from a fresh object, so nothing of a pattern edited earlier remains. The loaded
    // pattern stays in m_editPattern for whoever ran the dialog, and the result code tells that
    // editing was asked for.
    m_editPattern = CDrumData();
    m_editPattern.SetName(strName);
    m_editPattern.Load(true);
    EndDialog(RESULT_MODIFY);
}

void CSelectAutoDrumPtrn::OnNewPattern()
{
    // Reports the wish for a new pattern through the result code alone; m_editPattern is left as
    // it was.
    EndDialog(RESULT_NEW_PATTERN);
}

} // namespace tv
