/*
 * Moves values between dialog members and Qt widgets, in the direction given by the exchange
 * object's m_bSaveAndValidate. Most exchanges go through FindControl, which records the id and
 * looks the widget up by id and kind; they then either store the widget's value in the member or
 * write the member with signals blocked. The recorded id is shared state: DDV_MaxChars looks up
 * that control again and DDX_Fail focuses it, so a validation belongs directly after the exchange
 * of its value. A failure leaves by an exception, which skips the exchanges still to come.
 */
#include "Mac/MacMFC/DataExchange.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/ResourceIds.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace tv {

namespace {

// The first control of the id among the kinds, tried in order. The id
// becomes the last control id before the search.
QWidget* FindControl(CDataExchange* pDX, int nIDC, std::initializer_list<uint32_t> kinds)
{
    // Set before any check, so a lookup that finds nothing still changes the last control id.
    pDX->m_idLastControl = nIDC;
    if (pDX->m_pDlgWnd == nullptr || pDX->m_pDlgWnd->m_hWnd == nullptr)
        return nullptr;
    // The order of the kinds matters: when two widgets share an id, the one whose kind is listed
    // first is taken.
    for (uint32_t nKind : kinds) {
        if (QWidget* pWidget = FindChildControl(pDX->m_pDlgWnd->m_hWnd, ControlID{nIDC, nKind}))
            return pWidget;
    }
    return nullptr;
}

// The text of a line edit or label; none for any other widget.
std::optional<QString> ReadText(const QWidget* pWidget)
{
    if (auto* pEdit = qobject_cast<const QLineEdit*>(pWidget))
        return pEdit->text();
    if (auto* pLabel = qobject_cast<const QLabel*>(pWidget))
        return pLabel->text();
    return std::nullopt;
}

// Sets the text of the four widget classes below and leaves other widgets alone. The blocker must
// live until the end of the function, so that setting the text raises no change signal. Push
// buttons and group boxes can be written here, although ReadText gives nothing for them.
void WriteText(QWidget* pWidget, const QString& text)
{
    const TVQtSignalBlocker blocker({pWidget});
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        pEdit->setText(text);
    else if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        pLabel->setText(text);
    else if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
        pButton->setText(text);
    else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
        pGroup->setTitle(text);
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Decimal digits, a leading '-' for signed types only; empty (and a lone
// '-') read as 0. A number the type cannot hold does not parse.
template <typename T>
std::optional<T> ParseInteger(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* pFirst = bytes.constData();
    const char* pLast = pFirst + bytes.size();
    // For an unsigned type the '-' stays among the characters checked next, so "-5" gives -5 as
    // int but no value as unsigned int.
    const char* pDigits = std::is_signed_v<T> && pFirst != pLast && *pFirst == '-' ? pFirst + 1 : pFirst;
    // Needed because from_chars accepts a valid start: it would read "12a" as 12 up to the letter.
    // Blanks and a leading '+' are refused here too.
    if (!std::all_of(pDigits, pLast, IsDigit))
        return std::nullopt;
    // from_chars reports an error for a text without digits, so the empty text and a lone '-' are
    // answered before it is called.
    if (pDigits == pLast)
        return T{0};
    T value{};
    const auto [pEnd, error] = std::from_chars(pFirst, pLast, value);
    // With a 32-bit int, "3000000000" passes the digit check but is out of range here, so it gives
    // no value.
    if (error != std::errc() || pEnd != pLast)
        return std::nullopt;
    return value;
}

// Digits with '.' or ',' as decimal point, a leading '-' allowed; read up to
// the first character that no longer fits a number, as the C conversion
// does, and independent of the C locale.
std::optional<double> ParseReal(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    const char* pFirst = bytes.constData();
    const char* pLast = pFirst + bytes.size();
    const char* pBody = pFirst != pLast && *pFirst == '-' ? pFirst + 1 : pFirst;
    if (!std::all_of(pBody, pLast, [](char ch) { return IsDigit(ch) || ch == '.' || ch == ','; }))
        return std::nullopt;
    // from_chars knows only '.' as decimal point, so "1,5" is read as 1.5. Grouping is not
    // understood: "1,234.5" becomes "1.234.5" and reads as 1.234. The buffer is fetched again
    // below, since the replacement may detach it.
    bytes.replace(',', '.');
    double value = 0.0;
    // Only an overflow or underflow is refused. When no number can be read at all, as for an empty
    // text, "-" or ".", from_chars leaves value untouched and the result is 0.
    if (std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value).ec == std::errc::result_out_of_range)
        return std::nullopt;
    return value;
}

// A number in a line edit or label: written in the given format, read with
// the parser, whose failure shows the prompt and fails the exchange.
template <typename T, typename Parse, typename Format>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, UINT nIDPrompt, Parse parse, Format format)
{
    QWidget* pWidget = FindControl(pDX, nIDC, {CONTROL_KIND_EDIT, CONTROL_KIND_STATIC});
    if (pWidget == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate) {
        WriteText(pWidget, format(value));
        return;
    }
    const std::optional<QString> text = ReadText(pWidget);
    if (!text)
        return;
    const std::optional<T> parsed = parse(*text);
    if (!parsed) {
        AfxMessageBox(nIDPrompt, MB_OK);
        // DDX_Fail throws and does not return, so the line that stores the number runs only with a
        // parsed value, and after a failure the member keeps its old one.
        DDX_Fail(pDX);
    }
    value = *parsed;
}

QString FormatInteger(auto value)
{
    return QString::number(value);
}

// A member outside the states a button can take is reset to unchecked.
void ResetUnknownButtonState(int& value)
{
    // The cast turns negative values into large ones, so one comparison covers both ends: -1
    // becomes the largest unsigned value and is reset, while 0, 1 and 2 stay.
    if (static_cast<unsigned>(value) > 2)
        value = 0;
}

} // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate)
    , m_pDlgWnd(pDlgWnd)
{
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    // When reading, a group box or button found here yields no text, and the member keeps its
    // value.
    QWidget* pWidget = FindControl(
        pDX, nIDC, {CONTROL_KIND_EDIT, CONTROL_KIND_STATIC, CONTROL_KIND_GROUP_BOX, CONTROL_KIND_BUTTON});
    if (pWidget == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate) {
        WriteText(pWidget, value.ToQString());
        return;
    }
    if (const std::optional<QString> text = ReadText(pWidget))
        value = CString(*text);
}

void DDX_TextInt(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value, AFX_IDP_PARSE_INT, ParseInteger<int>, FormatInteger<int>);
}

void DDX_TextUInt(CDataExchange* pDX, int nIDC, unsigned int& value)
{
    ExchangeNumber(pDX, nIDC, value, AFX_IDP_PARSE_UINT, ParseInteger<unsigned int>, FormatInteger<unsigned int>);
}

void DDX_TextLong(CDataExchange* pDX, int nIDC, long& value)
{
    ExchangeNumber(pDX, nIDC, value, AFX_IDP_PARSE_INT, ParseInteger<long>, FormatInteger<long>);
}

void DDX_TextDouble(CDataExchange* pDX, int nIDC, double& value)
{
    // Two decimals are all that survive a round trip: 1.239 is shown as "1.24", and reading the
    // form back stores 1.24 in the member.
    ExchangeNumber(pDX, nIDC, value, AFX_IDP_PARSE_REAL, ParseReal,
                   [](double fValue) { return QString::number(fValue, 'f', 2); });
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    // qobject_cast passes null through, so the single test below covers both a missing control and
    // a widget of another class.
    auto* pCombo = qobject_cast<QComboBox*>(FindControl(pDX, nIDC, {CONTROL_KIND_COMBO}));
    if (pCombo == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        index = pCombo->currentIndex();
        return;
    }
    // Writing goes through the window object and not the widget: unless GetDlgItem gives a
    // CComboBox, the selection stays as it is. Reading above needs only the widget.
    CWnd* pItem = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (pItem != nullptr && pItem->IsKindOf(RUNTIME_CLASS(CComboBox)))
        static_cast<CComboBox*>(pItem)->SetCurSel(index);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* pCombo = qobject_cast<QComboBox*>(FindControl(pDX, nIDC, {CONTROL_KIND_COMBO, CONTROL_KIND_COMBO_EDIT}));
    if (pCombo == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = CString(pCombo->currentText());
        return;
    }
    const TVQtSignalBlocker blocker({pCombo});
    // In an editable combo box this replaces the edit text. Otherwise Qt selects the item with
    // that text, and changes nothing when there is none.
    pCombo->setCurrentText(value.ToQString());
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    auto* pButton = qobject_cast<QAbstractButton*>(FindControl(pDX, nIDC, {CONTROL_KIND_CHECK_BOX, CONTROL_KIND_RADIO}));
    if (pButton == nullptr)
        return;
    // A radio button has no third state: it reads 0 or 1 and shows any
    // other state as checked.
    auto* pCheck = qobject_cast<QCheckBox*>(pButton);
    if (pDX->m_bSaveAndValidate) {
        if (pCheck == nullptr)
            value = pButton->isChecked() ? 1 : 0;
        else
            value = pCheck->checkState() == Qt::Checked ? 1 : pCheck->checkState() == Qt::PartiallyChecked ? 2 : 0;
        return;
    }
    // The caller's variable itself is changed, even though the exchange is writing: a member of 5
    // is 0 afterwards and the button is unchecked.
    ResetUnknownButtonState(value);
    const TVQtSignalBlocker blocker({pButton});
    if (pCheck == nullptr)
        pButton->setChecked(value != 0);
    else
        pCheck->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    auto* pButton = qobject_cast<QAbstractButton*>(FindControl(pDX, nIDC, {CONTROL_KIND_RADIO, CONTROL_KIND_GROUP_BUTTON}));
    if (pButton == nullptr)
        return;
    // The kind decides what the value means: a position within the group for a group button, a
    // checked state for a single radio button.
    if (ReadControlID(pButton)->nKind == CONTROL_KIND_GROUP_BUTTON) {
        if (pDX->m_bSaveAndValidate) {
            value = GetCheckedInGroup(pButton);
        } else if (value >= 0) {
            // The button that becomes checked may be another one of the
            // group, whose signals tell the group's owner.
            const TVQtSignalBlocker blocker({pButton});
            CheckInGroup(pButton, value);
        }
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = pButton->isChecked() ? 1 : 0;
        return;
    }
    // A value of 2 passes this reset and, being non-zero, shows the radio button as checked.
    ResetUnknownButtonState(value);
    const TVQtSignalBlocker blocker({pButton});
    pButton->setChecked(value != 0);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(FindControl(pDX, nIDC, {CONTROL_KIND_SLIDER}));
    if (pSlider == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = pSlider->value();
        return;
    }
    const TVQtSignalBlocker blocker({pSlider});
    // Qt clamps to the slider's range. With a range of 0 to 100, a member of 150 puts the slider
    // at 100; the member stays 150 until the next read stores 100.
    pSlider->setValue(value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_pDlgWnd == nullptr)
        return;
    HWND hItem = nullptr;
    // The lookup bypasses FindControl, which is why the window is checked above and
    // m_idLastControl is not touched. If nothing is found, hItem stays null and the cast gives
    // null.
    pDX->m_pDlgWnd->GetDlgItemHandle(nIDC, &hItem);
    auto* pSlider = qobject_cast<QAbstractSlider*>(hItem);
    if (pSlider == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pSlider->value();
    else
        pSlider->setValue(value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    pDX->m_idLastControl = nIDC;
    rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}

// Looks at the control exchanged last, not at where the value came from, so it must follow the DDX
// call of the same value before another exchange changes the id.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate)
        return;
    if (FindControl(pDX, pDX->m_idLastControl, {CONTROL_KIND_EDIT, CONTROL_KIND_STATIC}) == nullptr)
        return;
    // Characters as the user sees them, not the bytes of the UTF-8 text.
    if (value.ToQString().size() <= nChars)
        return;
    CString strPrompt;
    AfxFormatString1(strPrompt, AFX_IDP_PARSE_STRING_SIZE, QByteArray::number(nChars).constData());
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
    DDX_Fail(pDX);
}

// Judges only the value passed in; the last control id matters just for the focus that DDX_Fail
// sets.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString strPrompt;
    strPrompt.Format(AFX_IDP_PARSE_INT_RANGE, minVal, maxVal);
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT_RANGE);
    DDX_Fail(pDX);
}

void DDX_Fail(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate && pDX->m_idLastControl != 0 && pDX->m_pDlgWnd != nullptr) {
        if (CWnd* pControl = pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl))
            pControl->SetFocus();
    }
    // Thrown whether or not a control could be focused. Members stored by earlier exchanges keep
    // their new values, as nothing here rolls them back.
    AfxThrowUserException();
}

} // namespace tv
