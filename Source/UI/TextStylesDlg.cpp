/*
 * Edits a working copy of a text-style table, m_styles, and previews the selected style. Each list
 * row carries its style's index in the copy; OnSelChange turns the selection into m_nCurrent and
 * refreshes the controls, and changes to a style go through WriteCurrent. m_targetIndex ties the
 * entries up to m_nLastTarget to the caller's table, and styles added later stand after them. OnOK
 * writes the copy to that table, after which CTextStylesCommand brings the result into the score
 * as one operation. Styles are also exchanged with a library file, which is written at once.
 */
#include "UI/TextStylesDlg.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/ColorDialog.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/FontDialog.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/ChunkTextList.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Score.h"
#include "UI/DialogItem.h"
#include "UI/TextStylesLibDialog.h"
#include "Undo/OperationManager.h"
#include "Undo/ScoreSettingsOperations.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tv {

namespace {

using StylesDlg = CTextStylesDlg;

// Distance of the sample from the preview's left and top edges.
constexpr int TEXT_PREVIEW_ORIGIN = 8;
constexpr COLORREF TEXT_PREVIEW_BACKGROUND = 0xFFFFFF;

QString TextStylesText(const char* pszText)
{
    return QCoreApplication::translate("CTextStylesDlg", pszText);
}

// The text is translated in the "CTextStylesDlg" context, while pszName stays as it is because it
// is the object name.
QPushButton* TextStylesButton(QWidget* pForm, const char* pszName, const char* pszText, int nId)
{
    auto* pButton = NamedDialogItem(new QPushButton(TextStylesText(pszText), pForm), pszName, nId, CONTROL_KIND_BUTTON);
    // Push buttons in a Qt dialog are auto-default; without this, Enter could press one of them in
    // place of OK.
    pButton->setAutoDefault(false);
    return pButton;
}

// Neither control gets a dialog id. OnSelChange and OnAttributes find them by the object names set
// here, so a name has to change in all three places.
QGroupBox* BuildTextStyleAttributes(CTextStylesDlg* pDlg, QWidget* pForm)
{
    auto* pGroup = new QGroupBox(TextStylesText("Attributes"), pForm);
    pGroup->setObjectName("groupBoxAttributes");
    auto* pRow = new QHBoxLayout(pGroup);
    pRow->setObjectName("horizontalLayout");
    auto* pFrame = new QCheckBox(TextStylesText("Frame"), pGroup);
    pFrame->setObjectName("checkBoxFrame");
    auto* pButtons = new QButtonGroup(pForm);
    pButtons->setObjectName("buttonGroupAttributes");
    pButtons->addButton(pFrame);
    QObject::connect(pButtons, &QButtonGroup::buttonClicked, pForm, [pDlg] { pDlg->OnAttributes(); });
    pRow->addWidget(pFrame);
    auto* pShape = new QComboBox(pGroup);
    pShape->setObjectName("cbFrameType");
    // The row number is what the style stores: 0 for an ellipse, 1 for a rectangle. Reordering the
    // items would change the meaning of stored styles.
    pShape->addItems({TextStylesText("Ellipse"), TextStylesText("Rectangle")});
    // Unlike buttonClicked, this signal also comes when code changes the row, so OnSelChange has
    // to block it.
    QObject::connect(pShape, &QComboBox::currentIndexChanged, pForm, [pDlg] { pDlg->OnAttributes(); });
    pRow->addWidget(pShape);
    return pGroup;
}

// The form is owned by the unique_ptr until release() passes it to the caller. The handlers hold a
// bare pDlg, which therefore has to outlive the form.
TVQtDialog* BuildTextStylesForm(CTextStylesDlg* pDlg)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pDlg->m_pParentWnd), pDlg);
    QWidget* pForm = pDialog.get();
    pDialog->setObjectName("CTextStylesDlg");
    pDialog->setWindowTitle(TextStylesText("Text style"));
    pDialog->resize(636, 469);
    auto* pGrid = new QGridLayout(pForm);
    pGrid->setObjectName("gridLayout");

    auto* pLabel = new QLabel(TextStylesText("Current style:"), pForm);
    pLabel->setObjectName("label");
    pGrid->addWidget(pLabel, 0, 0);
    auto* pList = NamedDialogItem(new QListWidget(pForm), "listWidget", StylesDlg::IDC_LIST, CONTROL_KIND_LIST_BOX);
    pList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click moves the current row before it selects it: the style follows
    // the selection.
    QObject::connect(pList, &QListWidget::itemSelectionChanged, pForm, [pDlg] { pDlg->OnSelChange(); });
    pGrid->addWidget(pList, 1, 0, 6, 1);
    pGrid->addWidget(BuildTextStyleAttributes(pDlg, pForm), 7, 0);
    auto* pExample = new QLabel(TextStylesText("Example:"), pForm);
    pExample->setObjectName("label_2");
    pGrid->addWidget(pExample, 8, 0);
    auto* pPreview = new TVQtPaintFrame(pForm);
    pPreview->setObjectName("frameTextStyle");
    pPreview->setFrameShape(QFrame::StyledPanel);
    pPreview->setFrameShadow(QFrame::Raised);
    pPreview->setMinimumHeight(100);
    RegisterDialogItem(pPreview, StylesDlg::IDC_PREVIEW, CONTROL_KIND_STATIC);
    pGrid->addWidget(pPreview, 9, 0, 1, 2);

    auto* pModify = new QGroupBox(TextStylesText("Modify style"), pForm);
    pModify->setObjectName("groupBox");
    auto* pModifyColumn = new QVBoxLayout(pModify);
    pModifyColumn->setObjectName("verticalLayout_2");
    auto* pFont = TextStylesButton(pModify, "btnModifyStyle", "Select font...", StylesDlg::IDC_SELECT_FONT);
    QObject::connect(pFont, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnSelectFont(); });
    pModifyColumn->addWidget(pFont);
    auto* pColor = TextStylesButton(pModify, "btnSelectColor", "Select color...", StylesDlg::IDC_SELECT_COLOR);
    QObject::connect(pColor, &QPushButton::clicked, pForm, [pDlg] { pDlg->OnSelectColor(); });
    pModifyColumn->addWidget(pColor);
    pGrid->addWidget(pModify, 1, 1);

    // Describes one button of the right column, with its handler as a member pointer so that a
    // single loop can create and connect them.
    struct ColumnButton {
        const char* pszName;
        const char* pszText;
        int nId;
        void (CTextStylesDlg::*handler)();
    };
    const ColumnButton buttons[] = {
        {"btnAddStyle", "Add style...", StylesDlg::IDC_ADD_STYLE, &CTextStylesDlg::OnAddStyle},
        {"btnDeleteStyle", "Delete style", StylesDlg::IDC_DELETE_STYLE, &CTextStylesDlg::OnDeleteStyle},
        {"btnSaveStyle", "Save Style...", StylesDlg::IDC_SAVE_STYLE, &CTextStylesDlg::OnSaveStyle},
        {"btnLoadStyles", "Load Styles...", StylesDlg::IDC_LOAD_STYLES, &CTextStylesDlg::OnLoadStyles},
    };
    int nRow = 2;
    for (const ColumnButton& button : buttons) {
        auto* pButton = TextStylesButton(pForm, button.pszName, button.pszText, button.nId);
        // The handler is copied into the lambda because the table is local and gone by the time of
        // a click.
        QObject::connect(pButton, &QPushButton::clicked, pForm, [pDlg, handler = button.handler] { (pDlg->*handler)(); });
        pGrid->addWidget(pButton, nRow++, 1);
    }
    auto* pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pForm);
    pButtonBox->setObjectName("buttonBox");
    pButtonBox->setOrientation(Qt::Vertical);
    pDialog->setButtonBox(pButtonBox);
    // The four buttons fill rows 2 to 5, so nRow is 6 here and the box takes rows 6 and 7.
    pGrid->addWidget(pButtonBox, nRow, 1, 2, 1, Qt::AlignTop);
    return pDialog.release();
}

// Gives null without a window, or when no child has both the name and the type; callers have to
// check.
template <typename Widget>
Widget* TextStylesWidget(const CWnd& dlg, const char* pszName)
{
    return dlg.m_hWnd != nullptr ? dlg.m_hWnd->findChild<Widget*>(pszName) : nullptr;
}

void SetTextStyleName(tagETextStyle& style, const CString& strName)
{
    // Clearing the whole field removes the rest of a longer old name and supplies the closing
    // zero, for which the limit of TEXT_STYLE_NAME_SIZE - 1 leaves room.
    std::memset(style.szName, 0, sizeof(style.szName));
    const std::string_view name = Utf8Prefix(strName.GetString(), TEXT_STYLE_NAME_SIZE - 1);
    std::memcpy(style.szName, name.data(), name.size());
}

// Whether a record of the table has the name, ignoring case.
bool HasTextStyleNamed(const CETextStyleMgr& styles, const CString& strName)
{
    // Compared as QString, so that case is ignored for letters outside ASCII too.
    const QString name = strName.ToQString();
    for (int i = 0; i < styles.GetSize(); ++i) {
        if (QString::fromUtf8(styles.GetStyle(i).szName).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void CTextCtrl::OnDraw(CDC* pDC)
{
    // Until OnInitDialog has set the table there is nothing to draw from.
    if (m_pStyles == nullptr)
        return;
    const tagETextStyle& style = m_pStyles->GetStyle(m_nStyle);
    CFont font;
    font.CreateFontIndirect(&style.logFont);
    CFont* pOldFont = pDC->SelectFont(&font);
    pDC->SetTextColor(style.crColor);
    pDC->SetBkMode(TRANSPARENT);
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, TEXT_PREVIEW_BACKGROUND);
    // An empty sample is replaced by the style's own name.
    const std::string text = m_strText.IsEmpty() ? std::string(style.szName) : std::string(m_strText.GetString());
    const CChunkTextList list(Utf8ToUtf32(text), m_nStyle);
    // The drawer gets the dialog's working table, so edits that are not yet accepted show in the
    // preview.
    CTextDataDrawer drawer(pDC, &list, m_pStyles, 1.0, false);
    drawer.Draw(TEXT_PREVIEW_ORIGIN, TEXT_PREVIEW_ORIGIN);
    // The former font goes back before the local one is destroyed; a font must not be deleted
    // while it is selected in a context.
    pDC->SelectFont(pOldFont);
}

// The caller's table is kept by pointer and has to live until OnOK has written to it.
CTextStylesDlg::CTextStylesDlg(CETextStyleMgr& styles, const CString& strSample, CWnd* pParent)
    : CDialog(IDD, pParent), m_pTarget(&styles), m_strSample(strSample)
{
    // Emptied first, so that the copy's indices equal the target's whatever a new table holds.
    m_styles.RemoveAll();
    for (int i = 0; i < styles.GetSize(); ++i) {
        m_styles.Add(styles.GetStyle(i));
        // At first each entry maps to itself; deletions later take entries out, and the rest keep
        // their target index.
        m_targetIndex.Add(i);
    }
    RegisterDialogFactory(this, [this] { return BuildTextStylesForm(this); });
}

CTextStylesDlg::~CTextStylesDlg() = default;

void CTextStylesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_SAVE_STYLE, m_btnSave);
}

// The frame passes its painting to m_preview, which is how CTextCtrl::OnDraw gets called.
void CTextStylesDlg::AttachControls()
{
    CDialog::AttachControls();
    if (auto* pFrame = dynamic_cast<TVQtPaintFrame*>(tv::GetDlgItem(m_hWnd, IDC_PREVIEW)))
        pFrame->SetOwner(&m_preview);
}

BOOL CTextStylesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nCount = static_cast<int>(m_styles.GetSize());
    // The last index in the copy that came from the target. Higher indices are styles added in
    // this dialog.
    m_nLastTarget = m_nCount - 1;
    int nCurrentRow = -1;
    {
        // Filling the list must not run OnSelChange, which would replace the m_nCurrent the caller
        // chose.
        const QSignalBlocker blocker(m_list.m_hWnd);
        for (int i = 0; i < m_nCount; ++i) {
            const int nRow = m_list.AddString(m_styles.GetStyle(i).szName);
            // A row inserted at or above the remembered one pushes it down: with the current style
            // in row 2, a new row 1 makes it row 3.
            if (nCurrentRow >= 0 && nRow <= nCurrentRow)
                ++nCurrentRow;
            if (i == m_nCurrent)
                nCurrentRow = nRow;
            m_list.SetItemData(nRow, static_cast<DWORD_PTR>(i));
        }
    }
    m_preview.m_nStyle = m_nCurrent;
    m_preview.m_strText = m_strSample;
    // The preview points at the working table itself, so after an edit it only needs a repaint.
    m_preview.m_pStyles = &m_styles;
    ApplyEnabling();
    {
        const QSignalBlocker blocker(m_list.m_hWnd);
        m_list.SetCurSel(nCurrentRow);
    }
    // A locked dialog keeps to the style it was opened with: no other can be selected, added by
    // hand or deleted. Font, colour and attributes can still be changed.
    if (m_bLocked) {
        m_list.EnableWindow(FALSE);
        GetDlgItem(IDC_ADD_STYLE)->EnableWindow(FALSE);
        GetDlgItem(IDC_DELETE_STYLE)->EnableWindow(FALSE);
    }
    // The selection was made with signals blocked, so the controls are filled by a direct call.
    OnSelChange();
    return TRUE;
}

// Rows need not stand in the order of the styles, so a row number must never be used as a style
// index.
int CTextStylesDlg::RowStyle(int nRow) const
{
    return static_cast<int>(reinterpret_cast<intptr_t>(m_list.GetItemDataPtr(nRow)));
}

// Returns a reference into the working table; callers that edit take a copy first. Without a
// selected row the index passed on is -1.
const tagETextStyle& CTextStylesDlg::CurrentStyle() const
{
    return m_styles.GetStyle(m_nCurrent);
}

// The common end of the font, colour and attribute edits. Without a current style nothing is
// stored, and only the display is refreshed.
void CTextStylesDlg::WriteCurrent(const tagETextStyle& style)
{
    if (m_nCurrent >= 0)
        m_styles.SetAt(m_nCurrent, style);
    ApplyEnabling();
    Invalidate();
}

// Standard styles hold the first STANDARD_TEXT_STYLE_COUNT indices and can be neither deleted nor
// saved to the library; an index of -1 fails the same tests. The lock matters only for deleting.
void CTextStylesDlg::ApplyEnabling()
{
    GetDlgItem(IDC_DELETE_STYLE)->EnableWindow(m_nCurrent >= STANDARD_TEXT_STYLE_COUNT && !m_bLocked);
    m_btnSave.EnableWindow(m_nCurrent >= STANDARD_TEXT_STYLE_COUNT);
    m_preview.Invalidate();
}

void CTextStylesDlg::OnSelChange()
{
    const int nRow = m_list.GetCurSel();
    m_nCurrent = nRow >= 0 ? RowStyle(nRow) : -1;
    m_preview.m_nStyle = m_nCurrent;
    const DWORD nAttributes = CurrentStyle().nAttributes;
    auto* pFrame = TextStylesWidget<QCheckBox>(*this, "checkBoxFrame");
    auto* pShape = TextStylesWidget<QComboBox>(*this, "cbFrameType");
    if (pFrame != nullptr && pShape != nullptr) {
        // Without the blockers, setting the shape would call OnAttributes, which would write
        // half-updated controls back into the style.
        const QSignalBlocker frameBlocker(pFrame);
        const QSignalBlocker shapeBlocker(pShape);
        pFrame->setChecked((nAttributes & TEXT_STYLE_FRAME) != 0);
        // Bits 1 and 2 hold the shape's row: a value of 2 in them gives (2 >> 1) & 3 = 1, the
        // rectangle.
        pShape->setCurrentIndex(static_cast<int>((nAttributes >> 1) & 3));
        pShape->setEnabled(pFrame->isChecked());
    }
    ApplyEnabling();
    Invalidate();
}

void CTextStylesDlg::OnAttributes()
{
    auto* pFrame = TextStylesWidget<QCheckBox>(*this, "checkBoxFrame");
    auto* pShape = TextStylesWidget<QComboBox>(*this, "cbFrameType");
    if (pFrame == nullptr || pShape == nullptr)
        return;
    tagETextStyle style = CurrentStyle();
    // Clears the low three bits, keeps the higher ones, then sets the frame flag and the shape; a
    // rectangle adds 1 << 1 = 2.
    style.nAttributes = (style.nAttributes & ~DWORD{7}) | (pFrame->isChecked() ? TEXT_STYLE_FRAME : 0)
                        | ((static_cast<DWORD>(pShape->currentIndex()) & 3) << 1);
    pShape->setEnabled(pFrame->isChecked());
    WriteCurrent(style);
}

void CTextStylesDlg::OnSelectFont()
{
    // The font dialog works on the logFont of this local copy, so Cancel leaves the table as it
    // was.
    tagETextStyle style = CurrentStyle();
    CFontDialog dlg(&style.logFont, FONT_DIALOG_FLAGS);
    // The colour is only passed in; it is not read back, and the style keeps its own.
    dlg.m_cf.rgbColors = style.crColor;
    if (dlg.DoModal() == IDOK)
        WriteCurrent(style);
}

void CTextStylesDlg::OnSelectColor()
{
    tagETextStyle style = CurrentStyle();
    CColorDialog dlg(style.crColor);
    if (dlg.DoModal() == IDOK) {
        style.crColor = dlg.GetColor();
        WriteCurrent(style);
    }
}

// The new style starts as a copy of the current one and so inherits its colour and attributes.
// Cancelling either the font or the name dialog adds nothing.
void CTextStylesDlg::OnAddStyle()
{
    tagETextStyle style = CurrentStyle();
    CFontDialog fontDlg(&style.logFont, FONT_DIALOG_FLAGS);
    fontDlg.m_cf.rgbColors = style.crColor;
    if (fontDlg.DoModal() != IDOK)
        return;
    CTextStylesNewDlg nameDlg(this);
    // An empty or already used name brings the same dialog up again; the loop ends with a usable
    // name or with Cancel.
    for (;;) {
        if (nameDlg.DoModal() != IDOK)
            return;
        if (!nameDlg.m_strName.IsEmpty() && !HasTextStyleNamed(m_styles, nameDlg.m_strName))
            break;
    }
    SetTextStyleName(style, nameDlg.m_strName);
    AppendStyle(style);
    if (!m_bLocked)
        m_list.SetCurSel(m_list.GetCount() - 1);
    OnSelChange();
}

// Adds to the copy and the list but not to m_targetIndex: the index lies above m_nLastTarget,
// which tells OnOK to append the style. The signals are blocked so that a new row doesn't change
// the current style.
void CTextStylesDlg::AppendStyle(const tagETextStyle& style)
{
    const int nIndex = m_styles.Add(style);
    ++m_nCount;
    const QSignalBlocker blocker(m_list.m_hWnd);
    const int nRow = m_list.AddString(style.szName);
    m_list.SetItemData(nRow, static_cast<DWORD_PTR>(nIndex));
}

void CTextStylesDlg::OnDeleteStyle()
{
    const tagETextStyle& style = CurrentStyle();
    CString strMessage;
    // Holds the rule even if the call doesn't come from the button, which ApplyEnabling disables
    // for these styles.
    if (m_nCurrent < STANDARD_TEXT_STYLE_COUNT) {
        strMessage.Format(IDS_CANNOT_DELETE_STANDARD_STYLE, style.szName);
        AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
        return;
    }
    strMessage.Format(IDS_TEXTS_GO_TO_DEFAULT_STYLE, style.szName);
    // A notice with an OK button only; the deletion follows in any case.
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
    const int nDeleted = m_nCurrent;
    // Only a style from the target is recorded, by its target index; one added here simply
    // disappears. If entry 10 goes, m_deleted gets 10 and the next entry moves to 10 but still
    // maps to 11, so deleting there again records 11.
    if (nDeleted <= m_nLastTarget) {
        m_deleted.Add(m_targetIndex[nDeleted]);
        RemoveTextStyleEntry(m_targetIndex, nDeleted);
        --m_nLastTarget;
    }
    // Comes after both messages, because style refers into this table and no longer means the
    // deleted entry afterwards.
    RemoveTextStyleEntry(m_styles, nDeleted);
    const int nRow = m_list.GetCurSel();
    {
        const QSignalBlocker blocker(m_list.m_hWnd);
        m_list.DeleteString(static_cast<UINT>(nRow));
        --m_nCount;
        // The entries above the deleted one moved down, so their rows follow: after entry 10 goes,
        // a row holding 12 gets 11. All rows are checked, since their order need not match the
        // indices.
        for (int i = 0; i < m_list.GetCount(); ++i) {
            if (const int nStyle = RowStyle(i); nStyle > nDeleted)
                m_list.SetItemData(i, static_cast<DWORD_PTR>(nStyle - 1));
        }
        // Selects the row that moved into the gap, or the last row if the deleted one stood at the
        // end.
        m_list.SetCurSel(nRow < m_list.GetCount() ? nRow : m_list.GetCount() - 1);
    }
    // Has to wait until the rows are renumbered, as it takes m_nCurrent from the row's data.
    OnSelChange();
}

// TRUE means the library may be written. A library that was read whole needs no question; for a
// damaged one the user has to agree to lose what could not be read.
BOOL CTextStylesDlg::ConfirmLibraryOverwrite(CETextStyleLib& library)
{
    if (!library.IsUserFileDamaged())
        return TRUE;
    CString strQuestion;
    // The temporary UTF-8 bytes live to the end of the statement, long enough for Format to use
    // them.
    strQuestion.Format(TextStylesText("The text-style library \"%s\" could not be read whole. Writing it loses "
                                      "the styles that could not be read.\n\nWrite it anyway?")
                           .toUtf8()
                           .constData(),
                       TEXT_STYLE_LIBRARY_FILE);
    if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    library.AllowUserFileOverwrite();
    return TRUE;
}

void CTextStylesDlg::SaveLibrary(CETextStyleLib& library)
{
    // The test order matters: a library still reported as damaged is skipped silently and Save is
    // not called. Otherwise a message appears only if Save fails.
    if (library.IsUserFileDamaged() || library.Save())
        return;
    CString strMessage;
    strMessage.Format(TextStylesText("The text-style library \"%s\" could not be written.").toUtf8().constData(),
                      TEXT_STYLE_LIBRARY_FILE);
    AfxMessageBox(strMessage, MB_ICONEXCLAMATION);
}

// Saves the current style as it stands in the working copy, with edits not yet accepted.
// Cancelling the dialog later doesn't take it out of the library again.
void CTextStylesDlg::OnSaveStyle()
{
    CETextStyleLib library;
    if (!ConfirmLibraryOverwrite(library))
        return;
    const tagETextStyle& style = CurrentStyle();
    const int nFound = library.FindByName(style.szName);
    if (nFound < 0) {
        library.Add(style);
    } else {
        CString strQuestion;
        strQuestion.Format(IDS_TEXT_STYLE_OVERWRITE_QUESTION, style.szName);
        const CString strCaption = LoadStringResource(IDS_TEXT_STYLE_EXISTS);
        // A refusal keeps the library's own style of that name; the library is still written.
        if (MessageBox(strQuestion, strCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            SaveLibrary(library);
            return;
        }
        library.SetAt(nFound, style);
    }
    CString strDone;
    strDone.Format(IDS_TEXT_STYLE_ADDED_TO_LIBRARY, style.szName);
    AfxMessageBox(strDone, MB_OK);
    SaveLibrary(library);
}

void CTextStylesDlg::OnLoadStyles()
{
    CETextStyleLib library;
    // A refusal here only rules out writing: styles can still be picked from the part that was
    // read.
    const BOOL bWritable = ConfirmLibraryOverwrite(library);
    CTextStylesLibDialog dlg(&library, this);
    if (dlg.DoModal() == IDOK) {
        const int nRow = m_list.GetCurSel();
        for (int i = 0; i < dlg.m_chosen.GetSize(); ++i) {
            const tagETextStyle& style = dlg.m_chosen.GetStyle(i);
            // A style the copy already has is not added again. The search includes those appended
            // earlier in this loop.
            if (m_styles.FindStyle(style) < 0)
                AppendStyle(style);
        }
        if (!m_bLocked) {
            const QSignalBlocker blocker(m_list.m_hWnd);
            // Puts the selection back to the row that was selected before the new rows came in.
            m_list.SetCurSel(nRow);
        }
        OnSelChange();
    }
    // Not tied to IDOK: the dialog was given the library by pointer, and it is written back after
    // Cancel as well.
    if (bWritable)
        SaveLibrary(library);
}

void CTextStylesDlg::OnOK()
{
    for (int nRow = 0; nRow < m_list.GetCount(); ++nRow) {
        const int nWorking = RowStyle(nRow);
        // m_targetIndex has no entry for added styles; the second loop handles them.
        if (nWorking > m_nLastTarget)
            continue;
        const int nTarget = m_targetIndex[nWorking];
        if (nTarget >= 0 && nTarget < m_pTarget->GetSize())
            m_pTarget->SetAt(nTarget, m_styles.GetStyle(nWorking));
    }
    // Appended in the order of the copy, on which the index calculation in CTextStylesCommand::Run
    // relies. Deleted styles are not removed from the target, so its other indices stay valid.
    for (int i = m_nLastTarget + 1; i < m_styles.GetSize(); ++i)
        m_pTarget->Add(m_styles.GetStyle(i));
    // Only the copy is emptied; m_nCurrent, m_nLastTarget, m_targetIndex and m_deleted are still
    // read by the caller after DoModal.
    m_styles.RemoveAll();
    CDialog::OnOK();
}

int CTextStylesCommand::Run(int nStyle, BOOL bLocked)
{
    // The dialog writes to this copy of the score's table, so Cancel leaves the score untouched.
    // The count has to be taken before OnOK appends to it.
    CETextStyleMgr styles(m_score.GetTextStyles());
    const int nFormerCount = static_cast<int>(styles.GetSize());
    CTextStylesDlg dlg(styles, LoadStringResource(IDS_TEXT_STYLES_SAMPLE));
    dlg.m_nCurrent = nStyle;
    dlg.m_bLocked = bLocked;
    if (dlg.DoModal() != IDOK)
        return -1;
    // An added style stands after the score's former styles.
    int nResult = dlg.m_nCurrent;
    // With 12 former styles and two deleted, m_nLastTarget is 9. Working index 11, the second
    // added style, gives 12 + (11 - 9 - 1) = 13, just where OnOK put it. Other styles go through
    // m_targetIndex.
    if (nResult > dlg.m_nLastTarget)
        nResult = nFormerCount + (nResult - dlg.m_nLastTarget - 1);
    else if (nResult >= 0)
        nResult = dlg.m_targetIndex[nResult];
    // Resets, table change and selection change are bracketed as one operation. Without a manager
    // the same changes are made directly.
    if (m_pManager != nullptr)
        m_pManager->BeginOperation(IDS_CHANGE_TEXT_STYLES);
    // The indices in m_deleted are valid for the score, because the target table began as a copy
    // of the score's.
    for (int i = 0; i < dlg.m_deleted.GetSize(); ++i)
        m_score.ResetTextStyle(m_pManager, dlg.m_deleted[i]);
    auto pChange = std::make_unique<COpScoreTextStylesChange>(&m_score, styles);
    // The change is moved away to the manager here, so pChange may be used only in the other
    // branch.
    if (m_pManager != nullptr)
        m_pManager->RecordOperation(std::move(pChange));
    else
        pChange->Apply();
    // Comes after the table change, as nResult may be the index of a style that has only just been
    // added. At -1 the selection is left alone.
    if (nResult >= 0)
        m_score.ApplyTextStyleToSelection(m_pManager, nResult);
    if (m_pManager != nullptr)
        m_pManager->EndOperation();
    return nResult;
}

int CTextStylesCommand::RunForContext(CScore& score, COperationManager* pManager, BOOL bLocked, int& nStyle)
{
    // A negative nStyle opens the dialog on the first style. The caller's value is replaced only
    // when a style comes back.
    const int nResult = CTextStylesCommand(score, pManager).Run(std::max(nStyle, 0), bLocked);
    if (nResult < 0)
        return IDCANCEL;
    nStyle = nResult;
    return IDOK;
}

} // namespace tv
