/*
 * Edits the page header: title, composer and part name, each with a check box for showing it, and
 * a font and colour for the first two. Run works on a copy of the caller's record and copies it
 * back on OK. Texts and check boxes travel through the data exchange, while the font and colour
 * buttons change the copy at once. Typing into a field can also tick its check box.
 */
#include "UI/FirstPageDlg.h"

#include "Mac/MacMFC/ColorDialog.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FontDialog.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace tv {

namespace {

using F = CFirstPageDlg;

QString HeaderText(const char* pszText)
{
    return QCoreApplication::translate("CFirstPageDlg", pszText);
}

// One row of the form. A null pszFontName means the row has neither a font nor a colour button, as
// for the part name.
struct tagHeaderRow {
    const char* pszCheckName;
    const char* pszCheck;
    const char* pszEditName;
    int nEditId;
    const char* pszFontName;
    int nFontId;
    const char* pszColorName;
    int nColorId;
};

TVQtDialog* BuildHeaderForm(CFirstPageDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CFirstPageDlg");
    pDialog->setWindowTitle(HeaderText("Header"));
    pDialog->resize(632, 136);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");
    const tagHeaderRow rows[] = {
        {"checkBoxTitle", "Title", "lineEditTitle", F::IDC_TITLE, "btnTitleFont", F::IDC_TITLE_FONT, "btnTitleColor",
         F::IDC_TITLE_COLOR},
        {"checkBoxComposer", "Composer", "lineEditComposer", F::IDC_COMPOSER, "btnComposerFont", F::IDC_COMPOSER_FONT,
         "btnComposerColor", F::IDC_COMPOSER_COLOR},
        {"checkBoxPartName", "Part Name", "lineEditPartName", F::IDC_PART_NAME, nullptr, 0, nullptr, 0},
    };
    int nRow = 0;
    for (const tagHeaderRow& row : rows) {
        auto* pCheck = new QCheckBox(HeaderText(row.pszCheck), pForm);
        pCheck->setObjectName(row.pszCheckName);
        // The check box's id is derived from the edit field's. OnTextChanged uses the same offset,
        // and the results must equal the IDC_SHOW_ ids named in DoDataExchange.
        RegisterDialogItem(pCheck, row.nEditId - F::CHECK_OFFSET, CONTROL_KIND_CHECK_BOX);
        pGrid->addWidget(pCheck, nRow, 0);
        auto* pEdit = new QLineEdit(pForm);
        pEdit->setObjectName(row.pszEditName);
        RegisterDialogItem(pEdit, row.nEditId, CONTROL_KIND_EDIT);
        // The handler outlives the local rows array, so it captures a copy of the id rather than
        // the row.
        const int nEditId = row.nEditId;
        QObject::connect(pEdit, &QLineEdit::textChanged, pDlg, [pDlg, nEditId](const QString&) {
            pDlg->OnTextChanged(nEditId);
        });
        pGrid->addWidget(pEdit, nRow, 1);
        if (row.pszFontName != nullptr) {
            auto* pFont = new QPushButton(HeaderText("Set Font..."), pForm);
            pFont->setObjectName(row.pszFontName);
            // Qt makes push buttons in a dialog auto-default; without this, Enter could open the
            // font dialog instead of pressing OK.
            pFont->setAutoDefault(false);
            RegisterDialogItem(pFont, row.nFontId, CONTROL_KIND_BUTTON);
            pGrid->addWidget(pFont, nRow, 2);
            auto* pColor = new QPushButton(HeaderText("Set Color..."), pForm);
            pColor->setObjectName(row.pszColorName);
            pColor->setAutoDefault(false);
            RegisterDialogItem(pColor, row.nColorId, CONTROL_KIND_BUTTON);
            pGrid->addWidget(pColor, nRow, 3);
            // Only the title and composer rows get this far, so one flag is enough to tell the
            // handlers apart.
            const bool bTitle = row.nEditId == F::IDC_TITLE;
            QObject::connect(pFont, &QPushButton::clicked, pDlg, [pDlg, bTitle] {
                bTitle ? pDlg->OnTitleFont() : pDlg->OnComposerFont();
            });
            QObject::connect(pColor, &QPushButton::clicked, pDlg, [pDlg, bTitle] {
                bTitle ? pDlg->OnTitleColor() : pDlg->OnComposerColor();
            });
        }
        ++nRow;
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtons->setObjectName("buttonBox");
    pDialog->setButtonBox(pButtons);
    pButtons->setCenterButtons(true);
    pGrid->addWidget(pButtons, 3, 1);
    return pDialog.release();
}

} // namespace

CFirstPageDlg::CFirstPageDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterDialogFactory(this, [this] { return BuildHeaderForm(this); });
}

CFirstPageDlg::~CFirstPageDlg() = default;

// Font and colour choices also land in the copy, so Cancel discards them along with the texts.
int CFirstPageDlg::Run(tagPageHeader& header)
{
    CFirstPageDlg dlg;
    dlg.m_header = header;
    const int nResult = dlg.DoModal();
    if (nResult == IDOK)
        header = dlg.m_header;
    return nResult;
}

// Ticks the box when the text becomes exactly one character long, as on the first key typed into
// an empty field. Deleting from two characters to one ticks it too; pasting a longer text doesn't,
// and clearing the field leaves the tick. Later typing therefore does not undo a box the user has
// unchecked.
void CFirstPageDlg::OnTextChanged(int nEditId)
{
    const CWnd* pEdit = GetDlgItem(nEditId);
    // A missing control or one that is not a line edit gives null, and the change is ignored.
    const auto* pLine = pEdit != nullptr ? qobject_cast<const QLineEdit*>(pEdit->m_hWnd) : nullptr;
    if (pLine != nullptr && pLine->text().size() == 1)
        CheckDlgButton(nEditId - CHECK_OFFSET, 1);
}

// The dialog gets a scratch copy of the font, so cancelling leaves both arguments as they were.
// The font dialog carries the colour too, and OK stores the two together.
void CFirstPageDlg::ChooseFont(LOGFONT& font, COLORREF& color)
{
    LOGFONT chosen = font;
    CFontDialog dlg(&chosen, FONT_FLAGS);
    dlg.m_cf.rgbColors = color;
    if (dlg.DoModal() != IDOK)
        return;
    font = chosen;
    color = dlg.m_cf.rgbColors;
}

void CFirstPageDlg::ChooseColor(COLORREF& color)
{
    CColorDialog dlg(color);
    if (dlg.DoModal() == IDOK)
        color = dlg.GetColor();
}

// The colour is passed along because the font dialog can change it, so both title buttons act on
// the same titleColor.
void CFirstPageDlg::OnTitleFont()
{
    ChooseFont(m_header.titleFont, m_header.titleColor);
}

void CFirstPageDlg::OnComposerFont()
{
    ChooseFont(m_header.composerFont, m_header.composerColor);
}

void CFirstPageDlg::OnTitleColor()
{
    ChooseColor(m_header.titleColor);
}

void CFirstPageDlg::OnComposerColor()
{
    ChooseColor(m_header.composerColor);
}

// Texts are exchanged before the check boxes. Writing a one-character title into its field may
// tick the box through OnTextChanged, and the later DDX_Check then restores the stored state.
void CFirstPageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TITLE, m_header.title);
    DDX_Text(pDX, IDC_COMPOSER, m_header.composer);
    DDX_Text(pDX, IDC_PART_NAME, m_header.partName);
    DDX_Check(pDX, IDC_SHOW_TITLE, m_header.showTitle);
    DDX_Check(pDX, IDC_SHOW_COMPOSER, m_header.showComposer);
    DDX_Check(pDX, IDC_SHOW_PART_NAME, m_header.showPartName);
}

} // namespace tv
