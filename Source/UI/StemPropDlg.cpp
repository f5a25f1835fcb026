/*
 * Edits the properties of one note, stem and duration: head type, note value, dots, half beam,
 * ornament accidentals, and the strength or length of articulations. RunForSymbol passes the
 * objects in, OnInitDialog reads them and adds a page for each articulation kind they can have,
 * and OnOK packs the pages into bytes that RunForSymbol copies to the caller's record. The pages
 * share a single panel of controls, so ShowPage stores the controls in the old page before it
 * loads the new one. A page holds the value as shown, while the stem, the duration and the
 * settings hold a byte with seven bits of value and a "don't use" bit.
 */
#include "UI/StemPropDlg.h"

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Score/ArticulationDefaults.h"
#include "Score/DurationChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Settings/PropertiesOwner.h"
#include "UI/DialogItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <memory>

namespace tv {

namespace {

// Per kind: what the shown value adds to the byte's seven bits, the range,
// the setting and its factory byte.
struct tagArticulationKind {
    int nShownOffset;
    int nMin;
    int nMax;
    UINT nSetting;
    BYTE nFactory;
};
// Indexed by the kind constants, so the rows must follow their order. With offset 100, an accent
// shown as 110 to 200 is stored as 10 to 100, which fits into seven bits.
constexpr std::array<tagArticulationKind, CStemPropDlg::KIND_COUNT> ARTICULATION_KINDS = {
    tagArticulationKind{0, 25, 90, SETTING_STACCATO_LENGTH, DEFAULT_STACCATO_LENGTH},
    {100, 105, 150, SETTING_TENUTO_LENGTHENING, DEFAULT_TENUTO_LENGTHENING},
    {0, 25, 90, SETTING_FERMATA_TEMPO, DEFAULT_FERMATA_TEMPO},
    {100, 110, 200, SETTING_ACCENT_STRENGTH, DEFAULT_ACCENT_STRENGTH},
};
// Selects the value part of a stored byte; DONT_USE_BIT is tested separately and must not reach
// the shown number.
constexpr BYTE ARTICULATION_VALUE_MASK = 0x7F;
// Stems of this duration code and shorter may carry a half beam.
constexpr int EIGHTH_NOTE_VALUE = 5;

// The stored codes of the ornament accidental list, by index.
constexpr std::array<int, 4> ORNAMENT_ACCIDENTAL_CODES = {CNoteChunk::accNone, CNoteChunk::accSharp,
                                                         CNoteChunk::accFlat, CNoteChunk::accNatural};

// The controls of an articulation page's content.
constexpr std::array<int, 9> PAGE_CONTENT_IDS = {
    CStemPropDlg::IDC_INFO,          CStemPropDlg::IDC_SLIDER,          CStemPropDlg::IDC_VALUE,
    CStemPropDlg::IDC_PERCENT,       CStemPropDlg::IDC_DONT_USE,        CStemPropDlg::IDC_APPLY_TO_ALL,
    CStemPropDlg::IDC_STORE_AS_DEFAULT, CStemPropDlg::IDC_BACK_TO_DEFAULT, CStemPropDlg::IDC_RESET_DEFAULTS};

// Texts written in the code go through Qt's translation under the context "CStemPropDlg", while
// StemPropString takes its texts from the string resources.
QString StemPropText(const char* pszText)
{
    return QCoreApplication::translate("CStemPropDlg", pszText);
}

CString StemPropString(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// The list index of a stored ornament accidental code; 0 for any other.
int OrnamentAccidentalIndex(BYTE nCode)
{
    // Starts at 1 because index 0 is both "None" and the answer for an unknown code.
    for (size_t i = 1; i < ORNAMENT_ACCIDENTAL_CODES.size(); ++i) {
        if (ORNAMENT_ACCIDENTAL_CODES[i] == nCode)
            return static_cast<int>(i);
    }
    return 0;
}

// Ids without a widget are skipped, so a form that lacks one of the controls doesn't stop the
// rest.
void ShowItems(HWND hDlg, std::initializer_list<int> ids, bool bShow)
{
    for (const int nId : ids) {
        if (QWidget* pItem = tv::GetDlgItem(hDlg, nId))
            pItem->setVisible(bShow);
    }
}

// The widget a control id stands for: the value's line edit is the hidden
// mirror of its spin box.
QWidget* StemPropWidget(HWND hDlg, int nId)
{
    // Only the line edit carries the id IDC_VALUE; enabling or showing it alone would leave the
    // spin box around it as it was, so the parent is returned for this id.
    QWidget* pItem = tv::GetDlgItem(hDlg, nId);
    return nId == CStemPropDlg::IDC_VALUE && pItem != nullptr ? pItem->parentWidget() : pItem;
}

// Goes through StemPropWidget, unlike ShowItems, so that IDC_VALUE enables or disables the whole
// spin box.
void EnableItems(HWND hDlg, std::initializer_list<int> ids, bool bEnable)
{
    for (const int nId : ids) {
        if (QWidget* pItem = StemPropWidget(hDlg, nId))
            pItem->setEnabled(bEnable);
    }
}

// The item order is what the exchange sees: DDX_CBIndex stores the position, so inserting an item
// shifts the meaning of the ones after it.
QComboBox* StemPropCombo(QWidget* pParent, const char* pszName, int nId, std::initializer_list<const char*> items)
{
    auto* pCombo = NamedDialogItem(new QComboBox(pParent), pszName, nId, CONTROL_KIND_COMBO);
    for (const char* pszItem : items)
        pCombo->addItem(StemPropText(pszItem));
    return pCombo;
}

QLabel* StemPropLabel(QWidget* pParent, const char* pszName, int nId, const char* pszText)
{
    return NamedDialogItem(new QLabel(StemPropText(pszText), pParent), pszName, nId, CONTROL_KIND_STATIC);
}

QCheckBox* StemPropCheck(QWidget* pParent, const char* pszName, int nId, const char* pszText)
{
    return NamedDialogItem(new QCheckBox(StemPropText(pszText), pParent), pszName, nId, CONTROL_KIND_CHECK_BOX);
}

// The panel the current articulation page shows; it moves from page to
// page.
QWidget* BuildPageContent(CStemPropDlg* pDlg, QWidget* pParent)
{
    auto* pPanel = new QWidget(pParent);
    pPanel->setObjectName("widgetTabContent");
    auto* pGrid = new QGridLayout(pPanel);
    pGrid->setObjectName("gridLayout_2");
    pGrid->setContentsMargins(0, 0, 0, 0);
    QLabel* pInfo = StemPropLabel(pPanel, "infotext", CStemPropDlg::IDC_INFO, "Static");
    pInfo->setWordWrap(true);
    pGrid->addWidget(pInfo, 0, 0, 1, 3);
    auto* pSlider = NamedDialogItem(new QSlider(Qt::Horizontal, pPanel), "slider1", CStemPropDlg::IDC_SLIDER,
                                    CONTROL_KIND_SLIDER);
    // valueChanged is sent for changes made by code as well as by the user. Code that sets a range
    // or a value from a page therefore blocks the signals first.
    QObject::connect(pSlider, &QSlider::valueChanged, pPanel, [pDlg] { pDlg->OnSliderMoved(); });
    pGrid->addWidget(pSlider, 1, 0);
    auto* pSpin = new TVQtSpinBox(pPanel);
    pSpin->setObjectName("spinBox");
    pSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The number is exchanged through the edit inside the spin box, so it is the edit that gets
    // the control id.
    RegisterDialogItem(pSpin->GetLineEdit(), CStemPropDlg::IDC_VALUE, CONTROL_KIND_EDIT);
    QObject::connect(pSpin, &QSpinBox::valueChanged, pPanel, [pDlg] { pDlg->OnSpinChanged(); });
    pGrid->addWidget(pSpin, 1, 1);
    pGrid->addWidget(StemPropLabel(pPanel, "percent", CStemPropDlg::IDC_PERCENT, "%"), 1, 2);
    QCheckBox* pDontUse = StemPropCheck(pPanel, "dontuse", CStemPropDlg::IDC_DONT_USE, "Don't use");
    QObject::connect(pDontUse, &QCheckBox::clicked, pPanel, [pDlg] { pDlg->OnDontUse(); });
    pGrid->addWidget(pDontUse, 2, 0, 1, 3);
    pGrid->addWidget(StemPropCheck(pPanel, "applytoall", CStemPropDlg::IDC_APPLY_TO_ALL, "Apply to all"), 3, 0, 1, 3);
    auto* pReset = NamedDialogItem(new QPushButton(StemPropText("Reset defaults"), pPanel), "btnResetDefaults",
                                   CStemPropDlg::IDC_RESET_DEFAULTS, CONTROL_KIND_BUTTON);
    QObject::connect(pReset, &QPushButton::clicked, pPanel, [pDlg] { pDlg->OnResetDefaults(); });
    pGrid->addWidget(pReset, 4, 0);
    auto* pBack = NamedDialogItem(new QPushButton(StemPropText("Back to default"), pPanel), "btnBackToDefault",
                                  CStemPropDlg::IDC_BACK_TO_DEFAULT, CONTROL_KIND_BUTTON);
    QObject::connect(pBack, &QPushButton::clicked, pPanel, [pDlg] { pDlg->OnBackToDefault(); });
    pGrid->addWidget(pBack, 4, 1, 1, 2);
    pGrid->addWidget(StemPropCheck(pPanel, "applytoall2", CStemPropDlg::IDC_STORE_AS_DEFAULT,
                                   "Apply these settings for all future files."),
                     5, 0, 1, 3);
    return pPanel;
}

// Lays out the fixed controls on the left and the tab widget on the right. The tabs are still
// empty here, as which pages exist depends on the stem and duration that OnInitDialog looks at.
TVQtDialog* BuildStemPropForm(CStemPropDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CStemPropDlg");
    pDialog->setWindowTitle(StemPropText("Properties"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout_3");

    pGrid->addWidget(StemPropLabel(pForm, "static3", CStemPropDlg::IDC_DURATION_LABEL, "Duration:"), 0, 0);
    pGrid->addWidget(StemPropLabel(pForm, "static4", CStemPropDlg::IDC_DOTS_LABEL, "Dots:"), 0, 1);
    // The index is the note value code minus one: "Double" at 0 is code 1, "1/8" at 4 is code 5.
    pGrid->addWidget(StemPropCombo(pForm, "combo7", CStemPropDlg::IDC_DURATION,
                                   {"Double", "Whole", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128"}),
                     1, 0);
    pGrid->addWidget(
        StemPropCombo(pForm, "combo8", CStemPropDlg::IDC_DOTS, {"None", "1", "2", "3", "4", "5", "6"}), 1, 1);
    pGrid->addWidget(StemPropLabel(pForm, "static2", CStemPropDlg::IDC_HALF_BEAM_LABEL, "Default half-beam direction:"),
                     2, 0, 1, 2);
    pGrid->addWidget(StemPropCombo(pForm, "combo6", CStemPropDlg::IDC_HALF_BEAM, {"Left beam", "Right beam"}), 3, 0, 1,
                     2);

    auto* pHead = NamedDialogItem(new QGroupBox(StemPropText("Note head type:"), pForm), "static1",
                                  CStemPropDlg::IDC_HEAD_GROUP, CONTROL_KIND_GROUP_BOX);
    auto* pHeadLayout = new QVBoxLayout(pHead);
    pHeadLayout->setObjectName("verticalLayout");
    pHeadLayout->addWidget(StemPropCombo(pHead, "combo1", CStemPropDlg::IDC_HEAD_TYPE,
                                         {"Default", "Full triangle", "Empty Triangle", "Full Diamond",
                                          "Empty Diamond", "X"}));
    pHeadLayout->addWidget(
        StemPropCheck(pHead, "check1", CStemPropDlg::IDC_APPLY_TO_SIMILAR, "Apply to all similar note values"));
    pHeadLayout->addWidget(StemPropCheck(pHead, "check2", CStemPropDlg::IDC_APPLY_TO_SELECTED, "Apply to selected notes"));
    pGrid->addWidget(pHead, 4, 0, 1, 2);

    auto* pOrnament = NamedDialogItem(new QGroupBox(StemPropText("Static"), pForm), "staticMordent",
                                      CStemPropDlg::IDC_ORNAMENT_GROUP, CONTROL_KIND_GROUP_BOX);
    auto* pOrnamentGrid = new QGridLayout(pOrnament);
    pOrnamentGrid->setObjectName("gridLayout");
    // Must keep the order of ORNAMENT_ACCIDENTAL_CODES, which turns the index into the stored code
    // and back.
    const std::initializer_list<const char*> accidentals = {"None", "Sharp", "Flat", "Natural"};
    pOrnamentGrid->addWidget(StemPropLabel(pOrnament, "staticUp", CStemPropDlg::IDC_UPPER_LABEL, "Up:"), 0, 0);
    pOrnamentGrid->addWidget(StemPropCombo(pOrnament, "combo9", CStemPropDlg::IDC_UPPER_ACCIDENTAL, accidentals), 0, 1);
    pOrnamentGrid->addWidget(StemPropLabel(pOrnament, "staticDown", CStemPropDlg::IDC_LOWER_LABEL, "Down:"), 1, 0);
    pOrnamentGrid->addWidget(StemPropCombo(pOrnament, "combo10", CStemPropDlg::IDC_LOWER_ACCIDENTAL, accidentals), 1,
                             1);
    pGrid->addWidget(pOrnament, 5, 0, 1, 2);

    auto* pTabs = NamedDialogItem(new QTabWidget(pForm), "tabWidget", CStemPropDlg::IDC_PAGES, CONTROL_KIND_TABS);
    QObject::connect(pTabs, &QTabWidget::currentChanged, pForm, [pDlg] { pDlg->OnPageChanged(); });
    pGrid->addWidget(pTabs, 0, 2, 6, 1);
    // The panel starts hidden as a child of the form, in no layout, until ShowPage puts it into a
    // page.
    BuildPageContent(pDlg, pForm)->hide();

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 6, 0, 1, 3);
    return pDialog.release();
}

} // namespace

// The factory captures this, because the form's signals call back into the dialog object; it may
// be used only while the object lives.
CStemPropDlg::CStemPropDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildStemPropForm(this); });
}

CStemPropDlg::~CStemPropDlg() = default;

// Searches by kind because pages are numbered in the order they were added: with a duration but no
// stem, the fermata is page 0. A kind without a page, or an unknown flag, gives 0.
int CStemPropDlg::GetArticulationFlag(int nKind, int nFlag) const
{
    for (const tagPage& page : m_pages) {
        if (page.nKind != nKind)
            continue;
        switch (nFlag) {
        case flagDontUse:
            return page.bDontUse;
        case flagApplyToAll:
            return page.bApplyToAll;
        case flagStoreAsDefault:
            return page.bStoreAsDefault;
        default:
            return 0;
        }
    }
    return 0;
}

// The inverse of OrnamentAccidentalIndex. An index outside the list, such as -1 for no selection,
// becomes accNone.
int CStemPropDlg::AccidentalCode(int nIndex)
{
    return nIndex >= 1 && nIndex < static_cast<int>(ORNAMENT_ACCIDENTAL_CODES.size())
               ? ORNAMENT_ACCIDENTAL_CODES[static_cast<size_t>(nIndex)]
               : CNoteChunk::accNone;
}

BOOL CStemPropDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Everything gathered per page is cleared first, so a second run of the same object doesn't
    // add to the pages of the first. A current page of -1 tells the slider and spin handlers that
    // there is nothing to edit yet.
    m_nPageCount = 0;
    m_nCurrentPage = -1;
    m_pages = {};
    m_articulationPresent = {};
    m_articulationBytes = {};
    if (m_pNote == nullptr) {
        ShowItems(m_hWnd, {IDC_HEAD_TYPE, IDC_HEAD_GROUP, IDC_APPLY_TO_SIMILAR, IDC_APPLY_TO_SELECTED}, false);
    } else if (m_pNote->IsSelected()) {
        // With a selected note the change is offered for the whole selection from the start;
        // otherwise the box is disabled, as the note isn't part of one.
        m_bApplyToSelected = 1;
    } else {
        EnableItems(m_hWnd, {IDC_APPLY_TO_SELECTED}, false);
    }

    int nInitialPage = -1;
    if (m_pStem != nullptr) {
        m_bBeamed = m_pStem->GetBeam() != nullptr;
        // Codes below 5, a quarter note (4) for example, carry no beam, so the half-beam choice
        // disappears. From an eighth on it stays visible but is enabled only if the stem belongs
        // to a beam.
        if (m_pStem->GetNoteValue() < EIGHTH_NOTE_VALUE)
            ShowItems(m_hWnd, {IDC_HALF_BEAM, IDC_HALF_BEAM_LABEL}, false);
        else
            EnableItems(m_hWnd, {IDC_HALF_BEAM}, m_bBeamed != FALSE);

        const CStemChunk::Articulations& block = m_pStem->GetArticulations();
        // The first ornament found decides the title and the lists: a mordent keeps the upper
        // accidental, an inverted mordent the lower one, a turn both. With none of them the group
        // is hidden.
        if (block[CStemChunk::artMordent] != 0) {
            m_strOrnamentTitle = StemPropString(IDS_MORDENT_ACCIDENTAL);
            ShowItems(m_hWnd, {IDC_LOWER_LABEL, IDC_LOWER_ACCIDENTAL}, false);
        } else if (block[CStemChunk::artInvertedMordent] != 0) {
            m_strOrnamentTitle = StemPropString(IDS_MORDENT_ACCIDENTAL);
            ShowItems(m_hWnd, {IDC_UPPER_LABEL, IDC_UPPER_ACCIDENTAL}, false);
        } else if (block[CStemChunk::artTurn] != 0) {
            m_strOrnamentTitle = StemPropString(IDS_TURN_ACCIDENTALS);
        } else {
            ShowItems(m_hWnd, {IDC_ORNAMENT_GROUP, IDC_UPPER_LABEL, IDC_UPPER_ACCIDENTAL, IDC_LOWER_LABEL,
                               IDC_LOWER_ACCIDENTAL},
                      false);
        }
        // Read whichever ornament is present, so the hidden list also holds the stem's own
        // accidental and returns it unchanged on OK.
        m_nUpperAccidental = OrnamentAccidentalIndex(block[CStemChunk::artFirstOrnamentAccidental]);
        m_nLowerAccidental = OrnamentAccidentalIndex(block[CStemChunk::artSecondOrnamentAccidental]);

        m_articulationPresent[kindStaccato] = block[CStemChunk::artStaccato] != 0;
        m_articulationPresent[kindTenuto] = block[CStemChunk::artTenuto] != 0;
        // The accent page serves both the normal and the soft accent; either one makes it present.
        m_articulationPresent[kindAccents] = block[CStemChunk::artAccent] != 0 || block[CStemChunk::artSoftAccent] != 0;
        // The three pages are added even for articulations the stem doesn't have; ShowPage
        // disables the controls of those.
        AddPage(kindStaccato, block[CStemChunk::artStaccatoLength]);
        AddPage(kindTenuto, block[CStemChunk::artTenutoLengthening]);
        AddPage(kindAccents, block[CStemChunk::artAccentStrength]);
        // Opens on the first page whose articulation is really there. The fermata gets its turn
        // below only if none of these is present.
        for (int i = 0; i < m_nPageCount && nInitialPage < 0; ++i) {
            if (m_articulationPresent[static_cast<size_t>(m_pages[static_cast<size_t>(i)].nKind)])
                nInitialPage = i;
        }
    } else {
        ShowItems(m_hWnd, {IDC_HALF_BEAM, IDC_HALF_BEAM_LABEL, IDC_ORNAMENT_GROUP, IDC_UPPER_LABEL,
                           IDC_UPPER_ACCIDENTAL, IDC_LOWER_LABEL, IDC_LOWER_ACCIDENTAL},
                  false);
    }

    if (m_pDuration != nullptr) {
        m_articulationPresent[kindFermata] = m_pDuration->GetFermata() != 0;
        // Turns the code into a position in the duration combo: an eighth note with code 5 selects
        // index 4, "1/8".
        m_nDuration = m_pDuration->GetNoteValue() - 1;
        m_nDots = m_pDuration->GetDots();
        AddPage(kindFermata, static_cast<BYTE>(m_pDuration->GetFermataTempo()));
        // The fermata page was added last, so its index is the page count minus one.
        if (nInitialPage < 0 && m_articulationPresent[kindFermata])
            nInitialPage = m_nPageCount - 1;
    }

    // Must come before ShowPage, which reads all controls back through StoreCurrentPage; without
    // this the members set above would be replaced by the untouched state of the form.
    UpdateData(FALSE);
    if (m_nPageCount > 0) {
        const int nPage = nInitialPage >= 0 ? nInitialPage : 0;
        if (auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_PAGES))) {
            // The page is shown by the direct call below. Relying on the signal would not do,
            // since currentChanged isn't sent when the wanted tab is already the current one, as
            // with page 0.
            const TVQtSignalBlocker blocker({pTabs});
            pTabs->setCurrentIndex(nPage);
        }
        ShowPage(nPage);
    }
    return TRUE;
}

// Adds the page record and its tab in step, so that a tab index is also an index into m_pages.
void CStemPropDlg::AddPage(int nKind, BYTE nByte)
{
    if (m_nPageCount >= KIND_COUNT)
        return;
    const tagArticulationKind& kind = ARTICULATION_KINDS[static_cast<size_t>(nKind)];
    tagPage& page = m_pages[static_cast<size_t>(m_nPageCount++)];
    page.nKind = nKind;
    // Turns the stored byte into the number shown: 50 in an accent byte appears as 150, while 50
    // in a staccato byte stays 50.
    page.nValue = (nByte & ARTICULATION_VALUE_MASK) + kind.nShownOffset;
    page.nMin = kind.nMin;
    page.nMax = kind.nMax;
    page.bDontUse = (nByte & DONT_USE_BIT) != 0;
    page.bApplyToAll = 0;
    page.bStoreAsDefault = 0;
    if (auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_PAGES))) {
        // The first tab added to an empty QTabWidget becomes current and sends currentChanged,
        // which would call ShowPage while the pages are still being collected.
        const TVQtSignalBlocker blocker({pTabs});
        // The tab gets an empty widget; the shared panel moves into it when the page is shown.
        pTabs->addTab(new QWidget, StemPropString(IDS_ARTICULATION_PAGE_BASE + static_cast<UINT>(nKind)).ToQString());
    }
}

// Makes a page current by moving the shared panel into its tab and loading its values. An index
// out of range, such as the -1 of a tab widget without pages, is ignored.
void CStemPropDlg::ShowPage(int nPage)
{
    if (nPage < 0 || nPage >= m_nPageCount)
        return;
    auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_PAGES));
    QWidget* pPanel = m_hWnd->findChild<QWidget*>("widgetTabContent");
    if (pTabs != nullptr && pPanel != nullptr) {
        QWidget* pPage = pTabs->widget(nPage);
        // The layout is made on the first visit to a page and reused afterwards.
        if (pPage->layout() == nullptr)
            new QVBoxLayout(pPage);
        // Adding the panel to this layout also makes it a child of this page and takes it away
        // from the page it was on. It was built hidden, so it has to be shown explicitly.
        pPage->layout()->addWidget(pPanel);
        pPanel->show();
    }
    // Has to run while m_nCurrentPage still names the old page; after the assignment below, the
    // old page's numbers would land in the new one. On the first call the index is -1 and nothing
    // is stored.
    StoreCurrentPage();

    m_nCurrentPage = nPage;
    const tagPage& page = m_pages[static_cast<size_t>(nPage)];
    // Three strings per kind follow one another: the info text, the "don't use" caption and the
    // "apply to all" caption. Kind 2 thus uses the base plus 6, 7 and 8.
    const UINT nTexts = IDS_ARTICULATION_TEXTS_BASE + static_cast<UINT>(page.nKind) * 3;
    m_strInfo = StemPropString(nTexts);
    // The two captions are set directly, because the exchange covers just the checked state of
    // these boxes.
    SetDlgItemText(IDC_DONT_USE, StemPropString(nTexts + 1));
    SetDlgItemText(IDC_APPLY_TO_ALL, StemPropString(nTexts + 2));
    for (const int nId : PAGE_CONTENT_IDS) {
        if (QWidget* pItem = StemPropWidget(m_hWnd, nId))
            pItem->show();
    }

    RefreshFromPage();
    const bool bPresent = m_articulationPresent[static_cast<size_t>(page.nKind)] != 0;
    for (const int nId : PAGE_CONTENT_IDS) {
        // This enables the whole panel, value controls included, and so undoes what
        // RefreshFromPage did for a page marked "don't use". The test after the loop disables them
        // again.
        if (QWidget* pItem = StemPropWidget(m_hWnd, nId))
            pItem->setEnabled(bPresent);
    }
    if (page.bDontUse)
        EnableValueControls(FALSE);
    UpdateData(FALSE);
    m_hWnd->update();
}

// Reads the whole dialog, not only the panel, then copies the panel's members to the current page.
// False means that the exchange failed and the page is unchanged; with no current page the result
// is true, as there is nothing to store.
bool CStemPropDlg::StoreCurrentPage()
{
    if (!UpdateData(TRUE))
        return false;
    if (m_nCurrentPage < 0)
        return true;
    tagPage& page = m_pages[static_cast<size_t>(m_nCurrentPage)];
    page.nValue = m_nSpinValue;
    page.bDontUse = m_bDontUse != 0;
    page.bApplyToAll = m_bApplyToAll != 0;
    page.bStoreAsDefault = m_bStoreAsDefault != 0;
    return true;
}

// Loads the members from the current page but doesn't write them to the controls; the caller
// follows with UpdateData(FALSE).
void CStemPropDlg::RefreshFromPage()
{
    if (m_nCurrentPage < 0)
        return;
    const tagPage& page = m_pages[static_cast<size_t>(m_nCurrentPage)];
    auto* pSlider = qobject_cast<QSlider*>(tv::GetDlgItem(m_hWnd, IDC_SLIDER));
    auto* pSpin = qobject_cast<QSpinBox*>(StemPropWidget(m_hWnd, IDC_VALUE));
    if (pSlider != nullptr) {
        // A new range can clamp the number left by the previous page. That would send valueChanged
        // and run a handler before the members below belong to this page, so the signals are held
        // back here and for the spin box.
        const TVQtSignalBlocker blocker({pSlider});
        pSlider->setRange(page.nMin, page.nMax);
    }
    if (pSpin != nullptr) {
        const TVQtSignalBlocker blocker({pSpin});
        pSpin->setRange(page.nMin, page.nMax);
    }
    m_nSpinValue = page.nValue;
    m_nSliderPos = SliderPosition(page.nValue);
    m_bDontUse = page.bDontUse;
    m_bApplyToAll = page.bApplyToAll;
    m_bStoreAsDefault = page.bStoreAsDefault;
    // The page is the source here, so a stored "don't use" greys the slider, number and percent
    // sign as soon as the page is loaded.
    EnableValueControls(!page.bDontUse);
}

// The fermata slider runs the other way round: over 25 to 90, a value of 40 sits at 25 + 90 - 40 =
// 75. The result stays within the range, as 25 maps to 90 and 90 to 25. For the other kinds the
// position is the value.
int CStemPropDlg::SliderPosition(int nValue) const
{
    if (m_nCurrentPage < 0)
        return nValue;
    const tagPage& page = m_pages[static_cast<size_t>(m_nCurrentPage)];
    return page.nKind == kindFermata ? page.nMin + page.nMax - nValue : nValue;
}

// On the fermata page, position 75 gives 25 + 90 - 75 = 40 again.
int CStemPropDlg::ValueOfSlider(int nPosition) const
{
    // The inversion is its own inverse.
    return SliderPosition(nPosition);
}

void CStemPropDlg::EnableValueControls(BOOL bEnable)
{
    EnableItems(m_hWnd, {IDC_SLIDER, IDC_VALUE, IDC_PERCENT}, bEnable != FALSE);
}

// Reached when the user changes tabs; AddPage and OnInitDialog block the signal for their own
// changes.
void CStemPropDlg::OnPageChanged()
{
    if (auto* pTabs = qobject_cast<QTabWidget*>(tv::GetDlgItem(m_hWnd, IDC_PAGES)))
        ShowPage(pTabs->currentIndex());
}

void CStemPropDlg::OnSliderMoved()
{
    auto* pSlider = qobject_cast<QSlider*>(tv::GetDlgItem(m_hWnd, IDC_SLIDER));
    // Without a current page there is no range and no kind to convert the position with, so an
    // early or late signal is dropped.
    if (pSlider == nullptr || m_nCurrentPage < 0)
        return;
    m_nSliderPos = pSlider->value();
    m_nSpinValue = ValueOfSlider(m_nSliderPos);
    // Brings the number field in line with the slider; the page itself gets the value later, in
    // StoreCurrentPage.
    UpdateData(FALSE);
}

void CStemPropDlg::OnSpinChanged()
{
    auto* pSlider = qobject_cast<QSlider*>(tv::GetDlgItem(m_hWnd, IDC_SLIDER));
    auto* pSpin = qobject_cast<QSpinBox*>(StemPropWidget(m_hWnd, IDC_VALUE));
    if (pSlider == nullptr || pSpin == nullptr || m_nCurrentPage < 0)
        return;
    {
        // Moving the slider here would otherwise call OnSliderMoved in the middle of this handler.
        const TVQtSignalBlocker blocker({pSpin, pSlider});
        pSlider->setValue(SliderPosition(pSpin->value()));
    }
    // The number is taken back from the slider, so both members come from one position that the
    // slider has accepted. On the fermata page a typed 40 sets the slider to 75, which converts
    // back to 40.
    m_nSliderPos = pSlider->value();
    m_nSpinValue = ValueOfSlider(m_nSliderPos);
    UpdateData(FALSE);
}

// Greys or frees the value controls at once; the tick reaches the page when StoreCurrentPage runs.
void CStemPropDlg::OnDontUse()
{
    if (!UpdateData(TRUE))
        return;
    EnableValueControls(m_bDontUse == 0);
}

// Loads the stored default into the current page, including its "don't use" bit; the factory byte
// stands in when no setting exists. This changes the page alone, so Cancel still discards it.
void CStemPropDlg::OnBackToDefault()
{
    if (m_nCurrentPage < 0 || !UpdateData(TRUE))
        return;
    tagPage& page = m_pages[static_cast<size_t>(m_nCurrentPage)];
    // RefreshFromPage reloads both ticks from the page, so they are saved there first; otherwise
    // pressing the button would lose what the user had just ticked.
    page.bApplyToAll = m_bApplyToAll != 0;
    page.bStoreAsDefault = m_bStoreAsDefault != 0;
    const tagArticulationKind& kind = ARTICULATION_KINDS[static_cast<size_t>(page.nKind)];
    const int nStored = GetInternalSettingIntOr(kind.nSetting, kind.nFactory);
    page.nValue = (nStored & ARTICULATION_VALUE_MASK) + kind.nShownOffset;
    page.bDontUse = (nStored & DONT_USE_BIT) != 0;
    RefreshFromPage();
    UpdateData(FALSE);
}

// Puts the factory byte into the settings at once, so Cancel doesn't take it back. The page keeps
// its numbers until "Back to default" reads the setting.
void CStemPropDlg::OnResetDefaults()
{
    if (m_nCurrentPage < 0)
        return;
    const tagArticulationKind& kind = ARTICULATION_KINDS[static_cast<size_t>(m_pages[static_cast<size_t>(m_nCurrentPage)].nKind)];
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetInt(kind.nSetting, kind.nFactory);
}

// Only the head type and the half beam come from the record; the note value, dots, accidentals and
// articulations are read from the three objects by OnInitDialog. With any result but OK the record
// isn't written.
int CStemPropDlg::RunForSymbol(tagStemPropertiesDialog& stem)
{
    // The results are copied by kind index into the record's array, so both enumerations must have
    // the same number of kinds.
    static_assert(static_cast<int>(tagStemPropertiesDialog::KIND_COUNT) == KIND_COUNT);
    CStemPropDlg dialog;
    dialog.m_pNote = stem.pNote;
    dialog.m_pStem = stem.pStem;
    dialog.m_pDuration = stem.pDuration;
    dialog.m_nHeadType = stem.nHeadType;
    dialog.m_nHalfBeam = stem.nHalfBeam;
    const int nResult = dialog.DoModal();
    if (nResult != IDOK)
        return nResult;
    stem.nHeadType = dialog.m_nHeadType;
    stem.nHalfBeam = dialog.m_nHalfBeam;
    stem.nDuration = dialog.m_nDuration;
    stem.nDots = dialog.m_nDots;
    stem.bApplyToSimilar = dialog.m_bApplyToSimilar != 0;
    stem.bApplyToSelected = dialog.m_bApplyToSelected != 0;
    // The dialog works with list positions, the record with stored codes.
    stem.nUpperAccidental = AccidentalCode(dialog.m_nUpperAccidental);
    stem.nLowerAccidental = AccidentalCode(dialog.m_nLowerAccidental);
    for (int nKind = 0; nKind < KIND_COUNT; ++nKind) {
        tagStemPropertiesDialog::Articulation& article = stem.articulations[static_cast<size_t>(nKind)];
        article.bPresent = dialog.m_articulationPresent[static_cast<size_t>(nKind)] != 0;
        // A kind that had no page still has the 0 set by OnInitDialog, so bPresent has to be
        // looked at before the byte is used.
        article.nByte = dialog.m_articulationBytes[static_cast<size_t>(nKind)];
        article.bApplyToAll = dialog.GetArticulationFlag(nKind, flagApplyToAll) != 0;
        article.bStoreAsDefault = dialog.GetArticulationFlag(nKind, flagStoreAsDefault) != 0;
    }
    return nResult;
}

void CStemPropDlg::OnOK()
{
    if (!StoreCurrentPage())
        return;
    // The last edits are in the page now. With no current page, slider and spin signals that still
    // arrive while the dialog closes change nothing.
    m_nCurrentPage = -1;
    IPropertiesOwner* pSettings = GetSettings();
    for (int i = 0; i < m_nPageCount; ++i) {
        const tagPage& page = m_pages[static_cast<size_t>(i)];
        const tagArticulationKind& kind = ARTICULATION_KINDS[static_cast<size_t>(page.nKind)];
        // The reverse of AddPage: an accent shown as 150 becomes 150 - 100 = 50, with DONT_USE_BIT
        // added if the box is ticked. The offset must come off before the mask, as 150 itself
        // doesn't fit into seven bits.
        const BYTE nByte = static_cast<BYTE>(((page.nValue - kind.nShownOffset) & ARTICULATION_VALUE_MASK)
                                             | (page.bDontUse ? DONT_USE_BIT : 0));
        m_articulationBytes[static_cast<size_t>(page.nKind)] = nByte;
        // The setting receives the same byte as the stem, so a stored default also carries the
        // "don't use" choice.
        if (page.bStoreAsDefault && pSettings != nullptr)
            pSettings->SetInt(kind.nSetting, nByte);
    }
    CDialog::OnOK();
}

// The fields from IDC_INFO on belong to the shared panel and thus to whichever page is current;
// the ones before it belong to the dialog as a whole. The number has no range check here, as
// RefreshFromPage gives the spin box the limits of the page.
void CStemPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_DURATION, m_nDuration);
    DDX_CBIndex(pDX, IDC_DOTS, m_nDots);
    DDX_CBIndex(pDX, IDC_HALF_BEAM, m_nHalfBeam);
    DDX_CBIndex(pDX, IDC_HEAD_TYPE, m_nHeadType);
    DDX_Check(pDX, IDC_APPLY_TO_SIMILAR, m_bApplyToSimilar);
    DDX_Check(pDX, IDC_APPLY_TO_SELECTED, m_bApplyToSelected);
    DDX_Text(pDX, IDC_ORNAMENT_GROUP, m_strOrnamentTitle);
    DDX_CBIndex(pDX, IDC_UPPER_ACCIDENTAL, m_nUpperAccidental);
    DDX_CBIndex(pDX, IDC_LOWER_ACCIDENTAL, m_nLowerAccidental);
    DDX_Text(pDX, IDC_INFO, m_strInfo);
    DDX_Slider(pDX, IDC_SLIDER, m_nSliderPos);
    DDX_TextInt(pDX, IDC_VALUE, m_nSpinValue);
    DDX_Check(pDX, IDC_DONT_USE, m_bDontUse);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
    DDX_Check(pDX, IDC_STORE_AS_DEFAULT, m_bStoreAsDefault);
}

} // namespace tv
