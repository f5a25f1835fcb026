/*
 * Loads a glossary of musical terms and runs the dialog in which an expression's text is typed or
 * picked, with its meaning shown beneath. Run copies the text into the dialog; opening it parses
 * the glossary, chooses a language, fills the combo box and looks up the first definition. Later
 * edits refresh the definition, while a radio button refills the list of terms. The language lives
 * in a file-wide variable that the data exchange writes directly, so it outlasts the dialog, even
 * a cancelled one.
 */
#include "UI/ExpressionDlg.h"

#include "Mac/MacMFC/Controls/EditComboBox.h"
#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "UI/DialogItem.h"

#include <QButtonGroup>
#include <QByteArray>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitExpressionResources()
{
    Q_INIT_RESOURCE(Expressions);
}

namespace tv {

namespace {

// The language the dialog shows; Italian when the program starts.
int g_nExpressionLanguage = CExpressionList::LANGUAGE_ITALIAN;

// Lines this long or shorter hold no entry.
constexpr qsizetype EXPRESSION_SHORTEST_LINE = 4;

// Ties a header line of the glossary to the language of the entries below it.
struct ExpressionHeader {
    const char* pszName;
    int nLanguage;
};
constexpr ExpressionHeader EXPRESSION_HEADERS[] = {
    {"@italian", CExpressionList::LANGUAGE_ITALIAN},
    {"@german", CExpressionList::LANGUAGE_GERMAN},
    {"@french", CExpressionList::LANGUAGE_FRENCH},
    {"@english", CExpressionList::LANGUAGE_ENGLISH},
};

QString ExpressionText(const char* pszText)
{
    return QCoreApplication::translate("CExpressionDlg", pszText);
}

// Widgets get pForm or a child of it as parent, so Qt deletes them with the dialog. The unique_ptr
// holds the dialog until release hands it to the caller.
TVQtDialog* BuildExpressionForm(CExpressionDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CExpressionDlg");
    pDialog->setWindowTitle(ExpressionText("Expression"));
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pCombo = NamedDialogItem(new TVQtEditComboBox(pForm), "combo1", CExpressionDlg::IDC_TEXT,
                                   CONTROL_KIND_COMBO_EDIT);
    pCombo->setEditable(true);
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    pCombo->setMinimumContentsLength(28);
    // A text typed in other capitals than a term's stays as typed: the box
    // would otherwise take the term's spelling when editing ends.
    pCombo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    QObject::connect(pCombo, &QComboBox::editTextChanged, pForm, [pDlg] { pDlg->OnTextChanged(); });
    QObject::connect(pCombo, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnTextSelected(); });
    pGrid->addWidget(pCombo, 0, 0, 2, 1, Qt::AlignTop);
    pGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);

    auto* pGroup = new QButtonGroup(pForm);
    pGroup->setObjectName("buttonGroup");
    struct LanguageButton {
        const char* pszName;
        const char* pszText;
        int nId;
    };
    // The order follows the LANGUAGE_ constants, 0 for Italian to 3 for English, because the
    // exchange stores the position of the checked button as the language.
    const LanguageButton buttons[] = {
        {"radio1", "Italian", CExpressionDlg::IDC_ITALIAN},
        {"radio2", "German", CExpressionDlg::IDC_GERMAN},
        {"radio3", "French", CExpressionDlg::IDC_FRENCH},
        {"radio4", "English", CExpressionDlg::IDC_ENGLISH},
    };
    int nRow = 0;
    for (const LanguageButton& button : buttons) {
        auto* pButton = NamedDialogItem(new TVQtRadioButtonG(ExpressionText(button.pszText), pForm), button.pszName,
                                        button.nId, CONTROL_KIND_GROUP_BUTTON);
        pGroup->addButton(pButton);
        QObject::connect(pButton, &QAbstractButton::clicked, pForm, [pDlg] { pDlg->OnLanguageChanged(); });
        pGrid->addWidget(pButton, nRow++, 2);
    }
    // One button is checked from the start, so the radio group has a selection before the first
    // exchange sets the real one.
    pGroup->buttons().first()->setChecked(true);

    auto* pBox = new QGroupBox(ExpressionText("Definition"), pForm);
    pBox->setObjectName("static0");
    auto* pBoxLayout = new QVBoxLayout(pBox);
    pBoxLayout->setObjectName("verticalLayout");
    auto* pDefinition = NamedDialogItem(new QLabel(ExpressionText("Static"), pBox), "definition",
                                        CExpressionDlg::IDC_DEFINITION, CONTROL_KIND_STATIC);
    pDefinition->setWordWrap(true);
    // Room for two lines is kept even when the definition is short or empty.
    pDefinition->setMinimumHeight(pDefinition->fontMetrics().lineSpacing() * 2);
    pBoxLayout->addWidget(pDefinition);
    pGrid->addWidget(pBox, 4, 0, 1, 3);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pButtons->setCenterButtons(true);
    pDialog->setButtonBox(pButtons);
    pGrid->addWidget(pButtons, 5, 0, 1, 3);
    return pDialog.release();
}

} // namespace

BOOL CExpressionList::Load(const CString& strPath)
{
    InitExpressionResources();
    m_entries.clear();
    QFile file(strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    Parse(file.readAll());
    return TRUE;
}

// A header governs the lines after it until the next known header, so the order of the lines
// matters.
void CExpressionList::Parse(const QByteArray& bytes)
{
    m_entries.clear();
    int nLanguage = LANGUAGE_ITALIAN;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        // The length is taken after trimming, so a carriage return or indent does not count: "a|b"
        // is dropped, "a|bc" is kept.
        if (line.size() < EXPRESSION_SHORTEST_LINE)
            continue;
        // A line with "@" never becomes an entry. "@GERMAN" switches the language; an unknown
        // header is skipped and leaves the current one in force.
        if (line.startsWith('@')) {
            const CString header(line);
            for (const ExpressionHeader& known : EXPRESSION_HEADERS) {
                if (header.CompareNoCase(known.pszName) == 0)
                    nLanguage = known.nLanguage;
            }
            continue;
        }
        // The first bar separates the two parts, so "a|b|c" gives the term "a" and the definition
        // "b|c". Blanks next to the bar stay: "a | b" gives the term "a " with its blank, which
        // the text "a" does not match.
        const qsizetype nBar = line.indexOf('|');
        if (nBar < 0)
            m_entries.push_back({nLanguage, CString(), CString(line)});
        else
            m_entries.push_back({nLanguage, CString(line.left(nBar)), CString(line.mid(nBar + 1))});
    }
}

// The first match in file order wins, whatever its language. An empty text matches an entry with
// an empty term. The pointer leads into m_entries and is invalid once Load or Parse runs again.
const tagExpressionEntry* CExpressionList::Find(const CString& strText) const
{
    for (const tagExpressionEntry& entry : m_entries) {
        if (entry.term.CompareNoCase(strText) == 0)
            return &entry;
    }
    return nullptr;
}

CString CExpressionList::GetDefinition(const CString& strText) const
{
    const tagExpressionEntry* pEntry = Find(strText);
    return pEntry != nullptr ? pEntry->definition : CString();
}

int CExpressionList::GetLanguage(const CString& strText) const
{
    const tagExpressionEntry* pEntry = Find(strText);
    return pEntry != nullptr ? pEntry->nLanguage : LANGUAGE_ITALIAN;
}

std::vector<CString> CExpressionList::GetTerms(int nLanguage) const
{
    std::vector<CString> terms;
    for (const tagExpressionEntry& entry : m_entries) {
        if (entry.nLanguage == nLanguage)
            terms.push_back(entry.term);
    }
    return terms;
}

// The form is not built here; the registered factory builds it from this object when called.
CExpressionDlg::CExpressionDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildExpressionForm(this); });
}

CExpressionDlg::~CExpressionDlg() = default;

int CExpressionDlg::Run(CString& strText)
{
    CExpressionDlg dlg;
    dlg.m_strText = strText;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK)
        strText = dlg.m_strText;
    return nResult;
}

int CExpressionDlg::GetChosenLanguage()
{
    return g_nExpressionLanguage;
}

// The number is stored unchecked. It serves both as radio button position and as the filter in
// GetTerms, where a value outside 0 to 3 finds no terms.
void CExpressionDlg::SetChosenLanguage(int nLanguage)
{
    g_nExpressionLanguage = nLanguage;
}

// The order matters: the glossary must be loaded before the language is looked up, the language
// known before the terms are filled in, and the text written after the filling has disturbed the
// box.
BOOL CExpressionDlg::OnInitDialog()
{
    // In MFC the base call runs the first data exchange, which binds m_combo, so the tag is set
    // ahead of it.
    m_combo.m_nKindTag = CONTROL_KIND_COMBO_EDIT;
    CDialog::OnInitDialog();
    // If the file can't be read the dialog still opens, with no terms and an empty definition.
    m_list.Load(m_strListPath);
    // An empty text keeps the language of the last dialog. A text without an entry selects
    // Italian, even if German was chosen before.
    if (!m_strText.IsEmpty())
        g_nExpressionLanguage = m_list.GetLanguage(m_strText);
    FillTerms();
    UpdateData(FALSE);
    // The exchange above wrote a definition not yet looked up for this text; this call replaces
    // it.
    OnTextChanged();
    return TRUE;
}

// The first exchange saves the typed text and the new language, and the second puts the text back
// after the refill. The definition needs no new lookup, since that search ignores the chosen
// language.
void CExpressionDlg::OnLanguageChanged()
{
    if (!UpdateData(TRUE))
        return;
    FillTerms();
    UpdateData(FALSE);
}

// Just the label is written, not the whole form, so the box the user is typing in is left alone.
void CExpressionDlg::OnTextChanged()
{
    if (!UpdateData(TRUE))
        return;
    m_strDefinition = m_list.GetDefinition(m_strText);
    m_definition.SetWindowText(m_strDefinition);
}

void CExpressionDlg::OnTextSelected()
{
    OnTextChanged();
}

// Callers must have the current text in m_strText beforehand and call UpdateData(FALSE)
// afterwards.
void CExpressionDlg::FillTerms()
{
    // Emptying and filling the box changes its text and current index
    // several times; the text is put back by the exchange that follows.
    const QSignalBlocker blocker(m_combo.m_hWnd);
    // With signals on, these steps would reach OnTextChanged, which would read a passing text into
    // m_strText and lose the user's.
    m_combo.ResetContent();
    for (const CString& term : m_list.GetTerms(g_nExpressionLanguage))
        m_combo.AddString(term);
}

void CExpressionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEXT, m_combo);
    DDX_Control(pDX, IDC_DEFINITION, m_definition);
    DDX_CBString(pDX, IDC_TEXT, m_strText);
    // The exchange works on the shared variable itself, so each read of the form, also one caused
    // by typing, updates the language kept for the next dialog.
    DDX_Radio(pDX, IDC_ITALIAN, g_nExpressionLanguage);
    DDX_Text(pDX, IDC_DEFINITION, m_strDefinition);
}

} // namespace tv
