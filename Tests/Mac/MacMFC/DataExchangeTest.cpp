/*
 * Runs UpdateData over small Qt forms and checks the DDX and DDV functions in both directions:
 * TRUE reads the widgets into variables, FALSE writes the variables into the widgets. A test hands
 * CExchangeWnd a lambda, and DoDataExchange calls it with the exchange object. The exchange finds
 * widgets by control ID, so they must be registered and the window's m_hWnd set before UpdateData.
 * A refused value brings up a message box, which MessageBoxRecorder answers so that the test does
 * not wait for a user.
 */
#include "Mac/MacMFC/DataExchange.h"

#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/Wnd.h"
#include "../../TestWinApp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <variant>

namespace tv {
namespace {

constexpr int IDC_FIRST = 10;
constexpr int IDC_VALUE = 11;

// A window whose exchange the test supplies, over a form of its own.
class CExchangeWnd : public CWnd {
public:
    // UpdateData arrives here. m_exchange must be set by then, since calling an empty
    // std::function throws.
    void DoDataExchange(CDataExchange* pDX) override { m_exchange(pDX); }
    std::function<void(CDataExchange*)> m_exchange;
};

// Answers every message box with OK and keeps the text and help id of the
// last one.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        // The hook captures this recorder, so it must not stay installed longer than the recorder
        // lives; the destructor takes it out.
        SetMessageBoxHook([this](QMessageBox& box) {
            m_strText = box.text();
            ++m_nShown;
            return QMessageBox::Ok;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook({}); }

    QString m_strText;
    int m_nShown = 0;
};

struct Form {
    Form()
    {
        auto* pLayout = new QVBoxLayout(&widget);
        pFirst = new QLineEdit(&widget);
        pValue = new QLineEdit(&widget);
        pLayout->addWidget(pFirst);
        pLayout->addWidget(pValue);
        RegisterDialogItem(pFirst, IDC_FIRST);
        RegisterDialogItem(pValue, IDC_VALUE);
        // The window borrows the widget. As widget is declared before wnd, it is destroyed after
        // it, and the handle stays valid for the window's whole life.
        wnd.m_hWnd = &widget;
    }
    QWidget widget;
    QLineEdit* pFirst;
    QLineEdit* pValue;
    CExchangeWnd wnd;
};

using Number = std::variant<int, unsigned int, long, double>;

// The text exchange of the member's type.
void ExchangeNumber(CDataExchange* pDX, Number& value)
{
    // The visitor gets the member by reference, so a read changes the variant in place and keeps
    // its type. The type of the starting value thus decides which exchange runs.
    std::visit(
        [&](auto& member) {
            using T = std::decay_t<decltype(member)>;
            // The branches must be dropped at compile time: an exchange that takes an int
            // reference would not compile for a double member.
            if constexpr (std::is_same_v<T, int>)
                DDX_TextInt(pDX, IDC_VALUE, member);
            else if constexpr (std::is_same_v<T, unsigned int>)
                DDX_TextUInt(pDX, IDC_VALUE, member);
            else if constexpr (std::is_same_v<T, long>)
                DDX_TextLong(pDX, IDC_VALUE, member);
            else
                DDX_TextDouble(pDX, IDC_VALUE, member);
        },
        value);
}

struct ReadCase {
    const char* text;
    Number start;         // the member before the read; its type picks the exchange
    bool bAccepted;
    Number expected;      // the member afterwards
    const char* message;  // the failure message, or null
};

// The starts of 7 and 1.0 tell a member left alone from one set to 0: empty text is accepted and
// gives 0, while "1-2" is refused and leaves 7. "99999999999" is beyond a 32-bit int, but
// -9000000000 fits the 64-bit long. A comma and a point both serve as the decimal sign, whereas
// exponents and spaces between digits are refused.
const ReadCase kReadCases[] = {
    {"-12", 0, true, -12, nullptr},
    {"1-2", 7, false, 7, "Please enter an integer"},
    {"+3", 7, false, 7, "Please enter an integer"},
    {" 3", 7, false, 7, "Please enter an integer"},
    {"3 ", 7, false, 7, "Please enter an integer"},
    {"", 7, true, 0, nullptr},
    {"99999999999", 7, false, 7, "Please enter an integer"},
    {"-9000000000", 0L, true, -9000000000L, nullptr},
    {"x", 0L, false, 0L, "Please enter an integer"},
    {"4000000000", 0u, true, 4000000000u, nullptr},
    {"-5", 7u, false, 7u, "Please enter an integer of 0 or more"},
    {"3,75", 0.0, true, 3.75, nullptr},
    {"3.75", 0.0, true, 3.75, nullptr},
    {"-0,5", 0.0, true, -0.5, nullptr},
    {"", 1.0, true, 0.0, nullptr},
    {"3.7e2", 1.0, false, 1.0, "Please enter an real value"},
    {"1 000", 1.0, false, 1.0, "Please enter an real value"},
};

TEST(DataExchange, NumbersAreReadFromTheirText)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.text);
        Form form;
        form.pFirst->setText("first");
        form.pValue->setText(c.text);
        CString strFirst;
        Number value = c.start;
        form.wnd.m_exchange = [&](CDataExchange* pDX) {
            // This field is exchanged before the number, so it already has its text when the
            // number fails.
            DDX_Text(pDX, IDC_FIRST, strFirst);
            ExchangeNumber(pDX, value);
        };
        MessageBoxRecorder boxes;
        EXPECT_EQ(form.wnd.UpdateData(TRUE), c.bAccepted);
        // Variants are equal only if they hold the same type, so the expected value in the table
        // needs the same literal suffix as the start.
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(strFirst, "first") << "what was read before a failure stays read";
        if (c.message != nullptr) {
            EXPECT_EQ(boxes.m_strText, c.message);
            // focusWidget() names the child that was last given the focus within the form, even
            // though the form is never shown here.
            EXPECT_EQ(form.widget.focusWidget(), form.pValue) << "the failing control takes the focus";
        } else {
            EXPECT_EQ(boxes.m_nShown, 0);
        }
    }
}

TEST(DataExchange, NumbersAreWrittenWithoutSignals)
{
    Form form;
    int nSignals = 0;
    QObject::connect(form.pValue, &QLineEdit::textChanged, [&] { ++nSignals; });
    // Doubles are written with two decimals and a point: 3.756 is rounded to "3.76" and -0.5 is
    // filled up to "-0.50".
    const std::pair<Number, const char*> cases[] = {
        {-12, "-12"}, {4000000000u, "4000000000"}, {-9000000000L, "-9000000000"}, {3.756, "3.76"}, {-0.5, "-0.50"},
    };
    for (const auto& [start, text] : cases) {
        // The exchange takes a reference it may write to, while the table is const, so it works on
        // a copy.
        Number value = start;
        form.wnd.m_exchange = [&](CDataExchange* pDX) { ExchangeNumber(pDX, value); };
        EXPECT_TRUE(form.wnd.UpdateData(FALSE));
        EXPECT_EQ(form.pValue->text(), text);
    }
    // The handler stayed connected through all five writes, and the text changed each time without
    // a signal.
    EXPECT_EQ(nSignals, 0);
}

TEST(DataExchange, ValidationsAllowTheirBoundsAndTellTheUserBeyond)
{
    Form form;
    struct Case {
        int value;
        CString text;
        bool bAccepted;
        const char* message;
        UINT nIDHelp;
    };
    // Both bounds are accepted, 1 and 10 as well as a text of exactly four characters. The last
    // text shows that characters are counted and not bytes: its four letters take eight bytes in
    // UTF-8.
    const Case cases[] = {
        {1, "abc", true, nullptr, 0},
        {10, "abcd", true, nullptr, 0},
        {0, "abc", false, "Please enter an integer between 1 and 10.", 61714},
        {11, "abc", false, "Please enter an integer between 1 and 10.", 61714},
        {5, "abcde", false, "Please enter text shorter than 4 characters", 61716},
        {5, "äöüß", true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<const char*>(c.text));
        form.wnd.m_exchange = [&](CDataExchange* pDX) {
            // The range check comes first. With 0 or 11 it ends the exchange there, so the text is
            // neither read nor measured.
            DDV_MinMaxInt(pDX, c.value, 1, 10);
            CString strText = c.text;
            DDX_Text(pDX, IDC_VALUE, strText);
            // The length check has to follow DDX_Text, since it measures the text that was just
            // read from the control.
            DDV_MaxChars(pDX, strText, 4);
        };
        form.pValue->setText(c.text.ToQString());
        MessageBoxRecorder boxes;
        // An accepted case shows no box, so without this reset the record of an earlier failure
        // would still be there and the comparison with 0 would fail.
        CTestWinApp::Get()->m_lastMessageBox = {};
        EXPECT_EQ(form.wnd.UpdateData(TRUE), c.bAccepted);
        EXPECT_EQ(boxes.m_strText, c.message != nullptr ? c.message : "");
        EXPECT_EQ(CTestWinApp::Get()->m_lastMessageBox.nIDHelp, c.nIDHelp);
        EXPECT_EQ(CTestWinApp::Get()->m_lastMessageBox.nType, c.message != nullptr ? MB_ICONEXCLAMATION : 0u);
    }
    // Writing validates nothing.
    form.wnd.m_exchange = [](CDataExchange* pDX) { DDV_MinMaxInt(pDX, 99, 1, 10); };
    EXPECT_TRUE(form.wnd.UpdateData(FALSE));
}

TEST(DataExchange, ButtonsTakeTheirStates)
{
    QWidget widget;
    auto* pCheck = new QCheckBox(&widget);
    auto* pRadio = new QRadioButton(&widget);
    auto* pGroup = new QButtonGroup(&widget);
    TVQtRadioButtonG* grouped[3];
    for (int i = 0; i < 3; ++i) {
        grouped[i] = new TVQtRadioButtonG(&widget);
        pGroup->addButton(grouped[i]);
    }
    RegisterDialogItem(pCheck, 1);
    RegisterDialogItem(pRadio, 2);
    // Just the first button of the group has an ID. The exchange reaches the others through the
    // group, and the value is a position in it: 2 checks grouped[2].
    RegisterDialogItem(grouped[0], 3);
    CExchangeWnd wnd;
    wnd.m_hWnd = &widget;
    int nSignals = 0;
    for (QAbstractButton* pButton : {static_cast<QAbstractButton*>(pCheck), static_cast<QAbstractButton*>(pRadio),
                                     static_cast<QAbstractButton*>(grouped[0])})
        QObject::connect(pButton, &QAbstractButton::toggled, [&] { ++nSignals; });

    // A check box takes 0, 1 or 2, so 3 is out of range and comes back as 0.
    int nCheck = 3;
    // For a radio button outside a group the value is its state, with 1 for checked.
    int nRadio = 1;
    int nGrouped = 2;
    wnd.m_exchange = [&](CDataExchange* pDX) {
        DDX_Check(pDX, 1, nCheck);
        DDX_Radio(pDX, 2, nRadio);
        DDX_Radio(pDX, 3, nGrouped);
    };
    // The box starts checked, so resetting it to 0 is a real change that could emit. The counter
    // is cleared afterwards to drop the signal from this setup.
    pCheck->setChecked(true);
    nSignals = 0;
    EXPECT_TRUE(wnd.UpdateData(FALSE));
    EXPECT_EQ(nCheck, 0) << "a state a box cannot take is reset";
    EXPECT_EQ(pCheck->checkState(), Qt::Unchecked);
    EXPECT_TRUE(pRadio->isChecked());
    EXPECT_TRUE(grouped[2]->isChecked());
    EXPECT_EQ(nSignals, 0);

    nGrouped = -1;
    // The exchange counts 1 as checked and 2 as partially checked, while Qt's enum has these two
    // the other way round. The states therefore have to be translated; a plain cast would swap
    // them.
    nCheck = 2;
    EXPECT_TRUE(wnd.UpdateData(FALSE));
    EXPECT_TRUE(grouped[2]->isChecked()) << "-1 leaves the group as it is";
    EXPECT_EQ(pCheck->checkState(), Qt::PartiallyChecked);

    // Widgets now differ from the variables: the group moves from 2 to 1 and the box from partial
    // to checked, so the read has something to prove.
    grouped[1]->setChecked(true);
    pCheck->setCheckState(Qt::Checked);
    EXPECT_TRUE(wnd.UpdateData(TRUE));
    EXPECT_EQ(nCheck, 1);
    EXPECT_EQ(nRadio, 1);
    EXPECT_EQ(nGrouped, 1);
}

TEST(DataExchange, ListsAndSlidersTakeTheirValues)
{
    QWidget widget;
    auto* pCombo = new QComboBox(&widget);
    pCombo->addItems({"Flute", "Oboe", "Horn"});
    auto* pSlider = new QSlider(&widget);
    auto* pScroll = new QScrollBar(&widget);
    RegisterDialogItem(pCombo, 1);
    RegisterDialogItem(pSlider, 2);
    RegisterDialogItem(pScroll, 3);
    CExchangeWnd wnd;
    wnd.m_hWnd = &widget;
    // One counter per widget, because the scroll bar is expected to behave differently from the
    // other two. The connections follow addItems, whose own index change is therefore not counted.
    int nComboSignals = 0;
    int nSliderSignals = 0;
    int nScrollSignals = 0;
    QObject::connect(pCombo, &QComboBox::currentIndexChanged, [&] { ++nComboSignals; });
    QObject::connect(pSlider, &QSlider::valueChanged, [&] { ++nSliderSignals; });
    QObject::connect(pScroll, &QScrollBar::valueChanged, [&] { ++nScrollSignals; });

    int nIndex = 2;
    CString strItem;
    int nSlider = 40;
    int nScroll = 30;
    int nMissing = 5;
    wnd.m_exchange = [&](CDataExchange* pDX) {
        DDX_CBIndex(pDX, 1, nIndex);
        DDX_Slider(pDX, 2, nSlider);
        DDX_Scroll(pDX, 3, nScroll);
        // No control has ID 9. The exchange must skip the line, keep nMissing at 5 and still let
        // UpdateData succeed.
        DDX_Slider(pDX, 9, nMissing);
        };
    EXPECT_TRUE(wnd.UpdateData(FALSE));
    EXPECT_EQ(pCombo->currentIndex(), 2);
    EXPECT_EQ(pSlider->value(), 40);
    EXPECT_EQ(pScroll->value(), 30);
    EXPECT_EQ(nComboSignals, 0);
    EXPECT_EQ(nSliderSignals, 0);
    EXPECT_EQ(nScrollSignals, 1) << "a scroll bar tells its owner";

    wnd.m_exchange = [&](CDataExchange* pDX) {
        // Text and index are read from the same combo box, so with entry 0 selected they must
        // agree on "Flute" and 0.
        DDX_CBString(pDX, 1, strItem);
        DDX_CBIndex(pDX, 1, nIndex);
        DDX_Slider(pDX, 2, nSlider);
        DDX_Scroll(pDX, 3, nScroll);
        DDX_Slider(pDX, 9, nMissing);
    };
    // The write left 2, 40 and 30 in the widgets, so these settings differ from what the variables
    // hold.
    pCombo->setCurrentIndex(0);
    pSlider->setValue(7);
    pScroll->setValue(8);
    EXPECT_TRUE(wnd.UpdateData(TRUE));
    EXPECT_EQ(strItem, "Flute");
    EXPECT_EQ(nIndex, 0);
    EXPECT_EQ(nSlider, 7);
    EXPECT_EQ(nScroll, 8);
    EXPECT_EQ(nMissing, 5);

    // Writing a string selects the entry with that text: "Horn" is the third entry, so the index
    // goes from 0 to 2.
    strItem = "Horn";
    wnd.m_exchange = [&](CDataExchange* pDX) { DDX_CBString(pDX, 1, strItem); };
    // Selecting entry 0 above did emit, so the count starts again before the silent write.
    nComboSignals = 0;
    EXPECT_TRUE(wnd.UpdateData(FALSE));
    EXPECT_EQ(pCombo->currentIndex(), 2);
    EXPECT_EQ(nComboSignals, 0);
}

} // namespace
} // namespace tv
