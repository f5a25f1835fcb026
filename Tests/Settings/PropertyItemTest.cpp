/*
 * Checks the kinds of property item one by one: how Save and Load pass a value to and from the
 * "Settings" section of the store, how Init, Exchange and a reset move values, and which kinds can
 * be made from a ZUZ type code. An item holds a default, a current and a working value; Save
 * writes the current one, Load fills current or working as its flag says, and Exchange copies
 * between those two. The tables hold factories rather than items, so that each item is made inside
 * the loop, after the store has been set up.
 */
#include "Settings/PropertyItem.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApp.h"
#include "SettingsTestSupport.h"

#include <QByteArray>
#include <QSettings>

#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

using namespace settings_test;

using ItemFactory = std::function<std::unique_ptr<CPropertyItem>()>;

// Wraps the construction of an Item and its Init call in a factory. The arguments are copied into
// the lambda, so it can run after the caller's temporaries are gone, and each run gives a new
// item. If Init is told to load, it reads the store at that run, not when the table is built.
template <typename Item, typename... Args>
ItemFactory Make(UINT nId, Args... args)
{
    return [=] {
        auto pItem = std::make_unique<Item>(nId);
        pItem->Init(args...);
        return std::unique_ptr<CPropertyItem>(std::move(pItem));
    };
}

// Copies the raw memory of the whole struct, the form in which the store holds a font. A
// difference in any byte fails the comparison, even one past the end of the face name.
QByteArray FontBytes(const LOGFONT& font)
{
    return QByteArray(reinterpret_cast<const char*>(&font), sizeof(LOGFONT));
}

CWinApp& PropertyApp()
{
    return *AfxGetApp();
}

using PropertyItemTest = SettingsStoreTest;

TEST_F(PropertyItemTest, SaveWritesTheCurrentValueUnderTheHexId)
{
    const LOGFONT font = MakeFont(-12, 700, 1, 2, "DejaVu Sans");
    struct Case {
        const char* lpszName;
        ItemFactory make;
        const char* lpszKey;
        QString text;       // an int or text value
        // A row fills either this or text. Non-empty bytes select the byte comparison, so a
        // byte-array row needs at least one byte.
        QByteArray bytes;   // a byte-array value
    };
    // Init sets current to the given value, and that is what Save writes. Keys are lower-case hex
    // without padding, so 10 becomes "a". The dword 0xFFEEDDCC is stored as the signed int with
    // the same bits, -1122868. Doubles are cut to hundredths toward zero: 0.125 gives 12 and
    // -2.555 gives -255.
    const Case cases[] = {
        {"bool 83", Make<CPropertyItem_bool>(83, true, false), "53", "1", {}},
        {"bool false", Make<CPropertyItem_bool>(84, false, false), "54", "0", {}},
        {"int", Make<CPropertyItem_int>(0xABC, -7, false), "abc", "-7", {}},
        {"dword bit pattern", Make<CPropertyItem_dword>(0x1F, DWORD{0xFFEEDDCC}, false), "1f", "-1122868", {}},
        {"double 4.3", Make<CPropertyItem_double>(10, 4.3, false), "a", "430", {}},
        {"double truncated", Make<CPropertyItem_double>(11, 0.125, false), "b", "12", {}},
        {"double negative", Make<CPropertyItem_double>(12, -2.555, false), "c", "-255", {}},
        {"string", Make<CPropertyItem_string>(0x2000, CString("Noten äöü"), false, false), "2000", "Noten äöü",
         {}},
        {"binary", Make<CPropertyItem_binary>(0x20A3, Bytes{1, 0, 0xFF}, false), "20a3", {},
         QByteArray("\x01\x00\xFF", 3)},
        {"font", Make<CPropertyItem_font>(0xF00D, font, false), "f00d", {}, FontBytes(font)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        c.make()->Save();
        const QVariant value = Stored(c.lpszKey);
        ASSERT_TRUE(value.isValid());
        if (c.bytes.isEmpty())
            EXPECT_EQ(value.toString(), c.text);
        else
            EXPECT_EQ(value.toByteArray(), c.bytes);
    }
}

TEST_F(PropertyItemTest, KindsThatStoreNothing)
{
    // An empty vector leaves the earlier value in place.
    CPropertyItem_binary binary(0x30);
    binary.Init(Bytes{7, 7}, false);
    binary.Save();
    // Saving an empty vector cannot erase the stored 7 7, because Save skips it.
    binary.m_current.clear();
    binary.Save();
    EXPECT_EQ(Stored("30").toByteArray(), QByteArray("\x07\x07", 2));

    CPropertyItem_command command(0x31, 57665);
    command.Save();
    // A command has no value to store, so neither call changes the store or the item; 57665 comes
    // from the constructor.
    command.Load(false);
    EXPECT_FALSE(Stored("31").isValid());
    EXPECT_EQ(Describe(command), "command 57665");
}

TEST_F(PropertyItemTest, LoadTakesTheStoredValueElseTheDefault)
{
    const LOGFONT stored = MakeFont(20, 400, 0, 0, "Liberation Serif");
    const LOGFONT fallback = MakeFont(-9, 700, 1, 2, "Fallback");
    struct Case {
        const char* lpszName;
        // Writes through the application and not through Save, so that an error in Save cannot
        // hide one in Load.
        std::function<void(CWinApp&)> store;
        ItemFactory make;   // current and working differ from every expectation
        std::string expected;
    };
    // Ids 100 to 107 are the keys 64 to 6b. A missing double goes through hundredths too: the
    // default 1.255 becomes 125 and loads as 1.25. Data of another type for a binary item, or of
    // another length for a font, counts as missing and gives the default.
    const Case cases[] = {
        {"int stored", [](CWinApp& app) { app.WriteProfileInt("Settings", "64", 42); },
         Make<CPropertyItem_int>(100, 7, false), "42"},
        {"int missing", [](CWinApp&) {}, Make<CPropertyItem_int>(100, 7, false), "7"},
        {"dword stored as int", [](CWinApp& app) { app.WriteProfileInt("Settings", "65", -1); },
         Make<CPropertyItem_dword>(101, DWORD{5}, false), "0xFFFFFFFF"},
        {"bool non-zero", [](CWinApp& app) { app.WriteProfileInt("Settings", "66", 5); },
         Make<CPropertyItem_bool>(102, false, false), "true"},
        {"bool zero", [](CWinApp& app) { app.WriteProfileInt("Settings", "66", 0); },
         Make<CPropertyItem_bool>(102, true, false), "false"},
        {"bool missing", [](CWinApp&) {}, Make<CPropertyItem_bool>(102, true, false), "true"},
        {"double hundredths", [](CWinApp& app) { app.WriteProfileInt("Settings", "67", 430); },
         Make<CPropertyItem_double>(103, 1.0, false), "4.3"},
        {"double two decimals", [](CWinApp& app) { app.WriteProfileInt("Settings", "67", 12); },
         Make<CPropertyItem_double>(103, 1.0, false), "0.12"},
        // Read signed: an unsigned reading would give about 42949670.
        {"double negative", [](CWinApp& app) { app.WriteProfileInt("Settings", "67", -250); },
         Make<CPropertyItem_double>(103, 1.0, false), "-2.5"},
        {"double missing: default in hundredths", [](CWinApp&) {},
         Make<CPropertyItem_double>(103, 1.255, false), "1.25"},
        {"string stored", [](CWinApp& app) { app.WriteProfileString("Settings", "68", "Grüße"); },
         Make<CPropertyItem_string>(104, CString("x"), false, false), "Grüße"},
        {"string missing", [](CWinApp&) {}, Make<CPropertyItem_string>(104, CString("x"), false, false), "x"},
        {"file path stored", [](CWinApp& app) { app.WriteProfileString("Settings", "69", "/a b/c.zuz"); },
         Make<CPropertyItem_filepath>(105, CString("/d"), false, false), "/a b/c.zuz"},
        {"binary stored", [](CWinApp& app) { app.WriteProfileBinary("Settings", "6a", Bytes{9, 8, 0}.data(), 3); },
         Make<CPropertyItem_binary>(106, Bytes{1}, false), "09 08 00"},
        {"binary of another type", [](CWinApp& app) { app.WriteProfileString("Settings", "6a", "text"); },
         Make<CPropertyItem_binary>(106, Bytes{1}, false), "01"},
        {"binary missing", [](CWinApp&) {}, Make<CPropertyItem_binary>(106, Bytes{1, 2}, false), "01 02"},
        {"font stored",
         [&](CWinApp& app) {
             app.WriteProfileBinary("Settings", "6b", reinterpret_cast<const BYTE*>(&stored), sizeof(LOGFONT));
         },
         Make<CPropertyItem_font>(107, fallback, false), DescribeFont(stored)},
        {"font of another length",
         [&](CWinApp& app) { app.WriteProfileBinary("Settings", "6b", reinterpret_cast<const BYTE*>(&stored), 100); },
         Make<CPropertyItem_font>(107, fallback, false), DescribeFont(fallback)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        ClearStore();
        c.store(PropertyApp());
        for (const bool bIntoWorking : {false, true}) {
            SCOPED_TRACE(bIntoWorking ? "into working" : "into current");
            const std::unique_ptr<CPropertyItem> pItem = c.make();
            pItem->ResetWorkingToDefault();
            if (bIntoWorking)
                pItem->Exchange(true);   // current = default, so a wrong target shows
            // Describe reads working when its flag is true and current when it is false, so this
            // is the value that Load must not touch.
            const std::string strUntouched = Describe(*pItem, !bIntoWorking);
            pItem->Load(bIntoWorking);
            EXPECT_EQ(Describe(*pItem, bIntoWorking), c.expected);
            EXPECT_EQ(Describe(*pItem, !bIntoWorking), strUntouched);
        }
    }
}

TEST_F(PropertyItemTest, DoublesKeepTwoDecimalsThroughTheStore)
{
    struct Case {
        double dValue;
        int nStored;
        double dLoaded;
    };
    // The last two rows leave the int range: 1e12 would be 1e14 hundredths and is held at the
    // largest int, which loads as 21474836.47. The lowest int is written as a difference because
    // 2147483648 does not fit an int.
    const Case cases[] = {
        {4.3, 430, 4.3}, {0.125, 12, 0.12}, {-0.125, -12, -0.12}, {-4.3, -430, -4.3},
        {1e12, 2147483647, 21474836.47}, {-1e12, -2147483647 - 1, -21474836.48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dValue);
        CPropertyItem_double item(0x77);
        item.Init(c.dValue, false);
        item.Save();
        EXPECT_EQ(Stored("77").toInt(), c.nStored);
        item.m_current = 99.0;
        item.Load(false);
        EXPECT_DOUBLE_EQ(item.m_current, c.dLoaded);
    }
}

// Cancel and OK of a dialog, then a reset, on an item of default d and
// current c whose working value the dialog sets to w.
template <typename Item, typename Value>
void ExpectValueCopies(const char* lpszName, const Value& d, const Value& c, const Value& w)
{
    SCOPED_TRACE(lpszName);
    // Turns the expected values into the same text as the item under test, so one comparison
    // serves ints, fonts and byte vectors. The texts of d, c and w must differ, or a wrong copy
    // would pass.
    Item probe(1);
    auto text = [&](const Value& value) {
        probe.m_current = value;
        return Describe(probe);
    };
    Item item(1);
    item.m_default = d;
    item.m_current = c;
    // With false, Exchange copies current to working; with true it copies working back to current.
    item.Exchange(false);
    EXPECT_EQ(Describe(item, true), text(c));
    item.m_working = w;
    EXPECT_EQ(Describe(item), text(c));   // cancelled: current stays
    item.Exchange(true);
    EXPECT_EQ(Describe(item), text(w));
    // This changes working alone; current keeps w until the next Exchange(true). With 5, 6 and 7
    // for the int, current goes from 6 to 7 to 5.
    item.ResetWorkingToDefault();
    EXPECT_EQ(Describe(item, true), text(d));
    EXPECT_EQ(Describe(item), text(w));
    item.Exchange(true);
    EXPECT_EQ(Describe(item), text(d));
}

TEST_F(PropertyItemTest, WorkingCurrentAndDefaultCopies)
{
    ExpectValueCopies<CPropertyItem_int>("int", 5, 6, 7);
    // Value is deduced from all three arguments, so they need one type; 0x80000000 without the
    // cast would be unsigned.
    ExpectValueCopies<CPropertyItem_dword>("dword", static_cast<int>(0x80000000), 1, -1);
    ExpectValueCopies<CPropertyItem_double>("double", 0.5, -1.25, 3.75);
    ExpectValueCopies<CPropertyItem_string>("string", CString("d"), CString("c"), CString("w"));
    ExpectValueCopies<CPropertyItem_filepath>("file path", CString("/d"), CString("/c"), CString("/w"));
    // The empty vector is copied like any other value here, unlike in Save.
    ExpectValueCopies<CPropertyItem_binary>("binary", Bytes{0xD}, Bytes{0xC, 0xC}, Bytes{});
    ExpectValueCopies<CPropertyItem_font>("font", MakeFont(20, 100, 0, 2, "D"), MakeFont(10, 400, 0, 0, "C"),
                                          MakeFont(30, 700, 1, 0, "W"));
}

TEST_F(PropertyItemTest, BoolWorkingValueIsACheckState)
{
    CPropertyItem_bool item(83);
    item.Init(true, false);
    item.Exchange(false);
    EXPECT_EQ(item.m_working, 1);
    item.m_working = 2;   // the third state of a check box counts as checked
    item.m_current = false;
    item.Exchange(true);
    EXPECT_TRUE(item.m_current);
    item.m_working = 0;
    item.Exchange(true);
    EXPECT_FALSE(item.m_current);
    item.ResetWorkingToDefault();
    EXPECT_EQ(item.m_working, 1);
}

TEST_F(PropertyItemTest, DeclarationReadsTheStoreOnlyWhenAsked)
{
    PropertyApp().WriteProfileInt("Settings", "50", 11);
    // A stored empty text is not the same as a missing one; the last Init argument decides whether
    // it is kept or gives way to the default.
    PropertyApp().WriteProfileString("Settings", "51", "");
    PropertyApp().WriteProfileString("Settings", "52", "stored");
    struct Case {
        const char* lpszName;
        ItemFactory make;
        std::string expected;
    };
    const Case cases[] = {
        {"int loaded", Make<CPropertyItem_int>(0x50, 3, true), "11"},
        {"int not loaded", Make<CPropertyItem_int>(0x50, 3, false), "3"},
        {"int loaded, nothing stored", Make<CPropertyItem_int>(0x5F, 3, true), "3"},
        {"bool loaded", Make<CPropertyItem_bool>(0x50, false, true), "true"},
        {"empty text kept", Make<CPropertyItem_string>(0x51, CString("def"), true, false), ""},
        {"empty text means default", Make<CPropertyItem_string>(0x51, CString("def"), true, true), "def"},
        {"text loaded", Make<CPropertyItem_string>(0x52, CString("def"), true, true), "stored"},
        {"text not loaded", Make<CPropertyItem_string>(0x52, CString("def"), false, true), "def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        const std::unique_ptr<CPropertyItem> pItem = c.make();
        EXPECT_EQ(Describe(*pItem), c.expected);
    }
    // The default is the declared value in every case.
    CPropertyItem_int item(0x50);
    item.Init(3, true);
    // Current is 11 here, loaded from the store, but a later reset still goes back to 3.
    EXPECT_EQ(item.m_default, 3);
}

TEST_F(PropertyItemTest, WithoutAProfileNothingIsStoredAndLoadGivesTheDefault)
{
    CWinApp& app = PropertyApp();
    app.WriteProfileInt("Settings", "70", 5);
    const CString strKey = app.m_pszRegistryKey;
    // An empty registry key leaves the application without a profile. Init then falls back on 9
    // although 5 is stored, and Save drops the 1.
    app.m_pszRegistryKey.Empty();
    CPropertyItem_int item(0x70);
    item.Init(9, true);
    EXPECT_EQ(item.m_current, 9);
    item.m_current = 1;
    item.Save();
    // Put back before Stored looks for the 5, and for the tests that follow. An ASSERT failing
    // between the two assignments would return early and leave the key empty.
    app.m_pszRegistryKey = strKey;
    EXPECT_EQ(Stored("70").toInt(), 5);
}

TEST(PropertyItemZuzTypes, TemporaryItemsForEveryZuzCode)
{
    for (const int nType : {PROPERTY_TYPE_DWORD, PROPERTY_TYPE_BOOL, PROPERTY_TYPE_DOUBLE, PROPERTY_TYPE_FONT,
                            PROPERTY_TYPE_INT, PROPERTY_TYPE_FILEPATH, PROPERTY_TYPE_STRING}) {
        SCOPED_TRACE(static_cast<char>(nType));
        EXPECT_TRUE(CPropertyItem::HasZuzForm(nType));
        const std::unique_ptr<CPropertyItem> pItem = CPropertyItem::CreateForZuzType(nType, 12);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->GetType(), nType);
        EXPECT_EQ(pItem->GetId(), 12u);
    }
    // Binary and command are kinds of their own but have no ZUZ form, so CreateForZuzType gives
    // null for them as it does for unknown codes. HasZuzForm has to agree with it on every code.
    for (const int nType : {PROPERTY_TYPE_BINARY, PROPERTY_TYPE_COMMAND, PROPERTY_TYPE_UNKNOWN, 0, int{'z'}}) {
        EXPECT_FALSE(CPropertyItem::HasZuzForm(nType));
        EXPECT_EQ(CPropertyItem::CreateForZuzType(nType, 12), nullptr);
    }
}

} // namespace
} // namespace tv
