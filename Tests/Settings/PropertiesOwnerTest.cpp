/*
 * Checks that IPropertiesOwner reads, saves, resets and copies the items of its two sets, the
 * visible and the internal one, either of which may be absent. The tests create the sets, fill
 * them through Declare, go through the owner's getters and setters, and compare the result with
 * the items, the QSettings store or the bytes of a ZUZ list. The flag given when a set is created
 * decides whether a setter writes to the store at once. The store is shared, so the setter and
 * SaveAll tests empty it before each pass. The last test covers the global slot behind
 * GetSettings.
 */
#include "Settings/PropertiesOwner.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApp.h"
#include "SettingsTestSupport.h"

#include <QFile>
#include <QSettings>

#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

using namespace settings_test;

// Ids of the owner below: one item of each kind in each set.
enum : UINT {
    // Store keys are these ids in hex without a prefix, so ID_BINARY is saved under "101" and
    // ID_INT under "104"; changing an id means changing the keys in the setter table.
    ID_BINARY = 0x101,
    ID_BOOL = 0x102,
    ID_DWORD = 0x103,
    ID_INT = 0x104,
    ID_STRING = 0x105,
    ID_FILEPATH = 0x106,
    ID_DOUBLE = 0x107,
    ID_COMMAND = 0x108,
    ID_MISSING = 0x1FF,
};

// Default and current value of every item differ, as do current and
// working, so that a getter answering the wrong one shows.
void DeclareEveryKind(CPropertySet& set)
{
    // Each item is declared with its default, then given another current value: the int has
    // default 1 and current 42. The last argument, false, keeps the declaration from loading a
    // stored value.
    Declare<CPropertyItem_binary>(set, ID_BINARY, Bytes{0xD}, false)->m_current = {1, 2};
    Declare<CPropertyItem_bool>(set, ID_BOOL, false, false)->m_current = true;
    Declare<CPropertyItem_dword>(set, ID_DWORD, DWORD{1}, false)->SetValue(0xC0FFEE);
    Declare<CPropertyItem_int>(set, ID_INT, 1, false)->m_current = 42;
    Declare<CPropertyItem_string>(set, ID_STRING, CString("default"), false, false)->m_current = "text";
    Declare<CPropertyItem_filepath>(set, ID_FILEPATH, CString("/d"), false, false)->m_current = "/p";
    Declare<CPropertyItem_double>(set, ID_DOUBLE, 1.0, false)->m_current = -3.5;
    set.AddItem(std::make_unique<CPropertyItem_command>(ID_COMMAND, 57665));
    for (const auto& [nId, pItem] : set.GetItems()) {
        pItem->Exchange(false);
        // Working ends equal to the default, so a getter that read it would answer 1 for ID_INT
        // instead of 42.
        pItem->ResetWorkingToDefault();
    }
}

// Joins the bytes as decimal numbers: {1, 2} gives "1 2" and an empty vector gives an empty
// string. That is why a missing binary item and a missing set look alike in the getter table.
std::string Text(const std::vector<BYTE>& bytes)
{
    std::string text;
    for (const BYTE byte : bytes)
        text += (text.empty() ? "" : " ") + std::to_string(byte);
    return text;
}

using PropertiesOwnerTest = SettingsStoreTest;

TEST_F(PropertiesOwnerTest, GettersAndTheirFallbacks)
{
    IPropertiesOwner owner;
    owner.CreateVisibleSet(false);
    owner.CreateInternalSet(false);
    DeclareEveryKind(*owner.GetVisibleSet());
    DeclareEveryKind(*owner.GetInternalSet());
    const IPropertiesOwner noSets;

    using Getter = std::function<std::string(const IPropertiesOwner&, UINT)>;
    struct Case {
        const char* lpszName;
        Getter get;
        UINT nId;            // an item of the getter's kind
        UINT nOtherKind;     // an item of another kind
        // A missing item gives strMissing, an absent set gives strNoSet. The two can differ:
        // GetInt answers -1 for an unknown id but 0 without a set, and GetString answers "error"
        // for the one and an empty text for the other.
        std::string strValue, strMissing, strNoSet;
    };
    const Case cases[] = {
        {"GetBinary", [](const IPropertiesOwner& o, UINT n) { return Text(o.GetBinary(n)); }, ID_BINARY, ID_BOOL,
         "1 2", "", ""},
        {"GetBool", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetBool(n)); }, ID_BOOL, ID_INT,
         "1", "0", "0"},
        {"GetDword", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetDword(n)); }, ID_DWORD, ID_INT,
         "12648430", "0", "0"},
        {"GetInt", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetInt(n)); }, ID_INT, ID_DWORD,
         "42", "-1", "0"},
        {"GetString", [](const IPropertiesOwner& o, UINT n) { return o.GetString(n).ToStdString(); }, ID_STRING,
         ID_FILEPATH, "text", "error", ""},
        {"GetVisibleBool", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetVisibleBool(n)); },
         ID_BOOL, ID_COMMAND, "1", "0", "0"},
        {"GetVisibleDouble", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetVisibleDouble(n)); },
         ID_DOUBLE, ID_INT, "-3.500000", "-1.000000", "0.000000"},
        {"GetVisibleDword", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetVisibleDword(n)); },
         ID_DWORD, ID_INT, "12648430", "0", "0"},
        {"GetVisibleInt", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetVisibleInt(n)); },
         ID_INT, ID_DOUBLE, "42", "-1", "0"},
        {"GetVisibleString", [](const IPropertiesOwner& o, UINT n) { return o.GetVisibleString(n).ToStdString(); },
         ID_STRING, ID_FILEPATH, "text", "error", ""},
        // The caller's default stands in wherever there is no such item.
        {"GetVisibleBoolOr",
         [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetVisibleBoolOr(n, false)); }, ID_BOOL,
         ID_INT, "1", "0", "0"},
        {"GetVisibleIntOr", [](const IPropertiesOwner& o, UINT n) { return std::to_string(o.GetVisibleIntOr(n, 7)); },
         ID_INT, ID_DOUBLE, "42", "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        EXPECT_EQ(c.get(owner, c.nId), c.strValue);
        EXPECT_EQ(c.get(owner, ID_MISSING), c.strMissing);
        // An item of another kind counts as missing and is not converted: GetVisibleInt on the
        // double -3.5 gives -1, not -3.
        EXPECT_EQ(c.get(owner, c.nOtherKind), c.strMissing);
        EXPECT_EQ(c.get(noSets, c.nId), c.strNoSet);
    }

    // Each getter looks in its own set only.
    owner.CreateVisibleSet(false);
    EXPECT_EQ(owner.GetInt(ID_INT), 42);
    EXPECT_EQ(owner.GetVisibleInt(ID_INT), -1);
    owner.CreateInternalSet(false);
    EXPECT_EQ(owner.GetInt(ID_INT), -1);
    EXPECT_EQ(owner.GetString(ID_STRING), "error");
}

TEST_F(PropertiesOwnerTest, SettersSaveAtOnceOnlyInAPersistentSet)
{
    using Setter = std::function<void(IPropertiesOwner&, UINT)>;
    struct Case {
        const char* lpszName;
        Setter set;
        UINT nId;
        std::function<std::string(const IPropertiesOwner&)> get;
        std::string strValue;
        const char* lpszKey;
        // What the store should hold. Numbers are compared as signed decimal text, so the dword
        // 0xFFFFFFFF is expected as -1 and 0x80000000 as -2147483648. The binary row carries its
        // bytes as characters, which toLatin1 turns back into 05 06.
        QString stored;
    };
    const Case cases[] = {
        {"SetBinary", [](IPropertiesOwner& o, UINT n) { o.SetBinary(n, {5, 6}); }, ID_BINARY,
         [](const IPropertiesOwner& o) { return Text(o.GetBinary(ID_BINARY)); }, "5 6", "101", "\x05\x06"},
        {"SetBool", [](IPropertiesOwner& o, UINT n) { o.SetBool(n, false); }, ID_BOOL,
         [](const IPropertiesOwner& o) { return std::to_string(o.GetBool(ID_BOOL)); }, "0", "102", "0"},
        {"SetDword", [](IPropertiesOwner& o, UINT n) { o.SetDword(n, 0xFFFFFFFF); }, ID_DWORD,
         [](const IPropertiesOwner& o) { return std::to_string(o.GetDword(ID_DWORD)); }, "4294967295", "103", "-1"},
        {"SetInt", [](IPropertiesOwner& o, UINT n) { o.SetInt(n, -8); }, ID_INT,
         [](const IPropertiesOwner& o) { return std::to_string(o.GetInt(ID_INT)); }, "-8", "104", "-8"},
        {"SetString", [](IPropertiesOwner& o, UINT n) { o.SetString(n, "Noten"); }, ID_STRING,
         [](const IPropertiesOwner& o) { return o.GetString(ID_STRING).ToStdString(); }, "Noten", "105", "Noten"},
        {"SetVisibleBool", [](IPropertiesOwner& o, UINT n) { o.SetVisibleBool(n, false); }, ID_BOOL,
         [](const IPropertiesOwner& o) { return std::to_string(o.GetVisibleBool(ID_BOOL)); }, "0", "102", "0"},
        {"SetVisibleDword", [](IPropertiesOwner& o, UINT n) { o.SetVisibleDword(n, 0x80000000); }, ID_DWORD,
         [](const IPropertiesOwner& o) { return std::to_string(o.GetVisibleDword(ID_DWORD)); }, "2147483648", "103",
         "-2147483648"},
        {"SetVisibleInt", [](IPropertiesOwner& o, UINT n) { o.SetVisibleInt(n, 9); }, ID_INT,
         [](const IPropertiesOwner& o) { return std::to_string(o.GetVisibleInt(ID_INT)); }, "9", "104", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        for (const bool bPersistent : {true, false}) {
            SCOPED_TRACE(bPersistent ? "application" : "document");
            // Both passes use the same key and the persistent one runs first, so without this its
            // saved value would still be there when the document pass expects none.
            ClearStore();
            IPropertiesOwner owner;
            owner.CreateVisibleSet(bPersistent);
            owner.CreateInternalSet(bPersistent);
            DeclareEveryKind(*owner.GetVisibleSet());
            DeclareEveryKind(*owner.GetInternalSet());
            const std::string strBefore = c.get(owner);

            // Another kind and a missing id are ignored.
            c.set(owner, ID_COMMAND);
            // SetString must refuse the file path id too, although both kinds hold text. None of
            // these three ids may be the nId of a case, or the value would rightly differ from
            // strBefore.
            c.set(owner, ID_FILEPATH);
            c.set(owner, ID_MISSING);
            EXPECT_EQ(c.get(owner), strBefore);
            EXPECT_TRUE(QSettings(kOrganisation, kApplication).allKeys().isEmpty());

            c.set(owner, c.nId);
            EXPECT_EQ(c.get(owner), c.strValue);
            // Stored gives an invalid QVariant for a key that was never written, which tells
            // "nothing saved" apart from a saved 0.
            const QVariant stored = Stored(c.lpszKey);
            if (!bPersistent)
                EXPECT_FALSE(stored.isValid());
            else if (c.nId == ID_BINARY)
                EXPECT_EQ(stored.toByteArray(), c.stored.toLatin1());
            else
                EXPECT_EQ(stored.toString(), c.stored);
        }
    }

    // Without sets nothing happens.
    IPropertiesOwner noSets;
    noSets.SetInt(ID_INT, 1);
    noSets.SetVisibleInt(ID_INT, 1);
    EXPECT_TRUE(QSettings(kOrganisation, kApplication).allKeys().isEmpty());
}

TEST_F(PropertiesOwnerTest, ApplicationSettingReachesTheSettingsFile)
{
    IPropertiesOwner owner;
    owner.CreateInternalSet(true);
    // Id 83 is 0x53, hence the key 53 below.
    Declare<CPropertyItem_bool>(*owner.GetInternalSet(), 83, false, true);
    owner.SetBool(83, true);

    // A store object made afterwards finds it, and so does the file.
    QSettings store(kOrganisation, kApplication);
    // The bool is written as the number 1; the text "true" would give 0 from toInt.
    EXPECT_EQ(store.value("Settings/53").toInt(), 1);
    QFile file(store.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // QSettings objects of one process share changes that are not yet written out, so it takes the
    // raw file to show that the value is on disk.
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("[Settings]\n53=1")) << content.constData();

    // The next start declares it loading from the store.
    IPropertiesOwner next;
    next.CreateInternalSet(true);
    // The default is false again, so the true read below has to come from the store.
    Declare<CPropertyItem_bool>(*next.GetInternalSet(), 83, false, true);
    EXPECT_TRUE(next.GetBool(83));
}

TEST_F(PropertiesOwnerTest, SaveAllOnlyInAPersistentSet)
{
    for (const bool bPersistent : {false, true}) {
        ClearStore();
        CPropertySet set(bPersistent);
        Declare<CPropertyItem_int>(set, 0x20, 3, false);
        Declare<CPropertyItem_string>(set, 0x21, CString("s"), false, false);
        set.SaveAll();
        EXPECT_EQ(Stored("20").isValid(), bPersistent);
        EXPECT_EQ(Stored("21").toString(), bPersistent ? "s" : "");
    }
}

TEST_F(PropertiesOwnerTest, ResetToDefaultsAndReloadFromStore)
{
    // The application saved 300 in its visible set; a document declares the
    // same id in its internal set.
    IPropertiesOwner application;
    application.CreateVisibleSet(true);
    application.CreateInternalSet(true);
    // 300 is 0x12c, so both owners meet at the store key 12c; which set holds the item plays no
    // part in the key.
    Declare<CPropertyItem_int>(*application.GetVisibleSet(), 300, 1, true);
    application.SetVisibleInt(300, 77);

    IPropertiesOwner document;
    // These sets are not persistent, which stops the document from saving but not from reading:
    // ReloadFromStore still finds what the application saved.
    document.CreateVisibleSet(false);
    document.CreateInternalSet(false);
    CPropertyItem_int* pStored = Declare<CPropertyItem_int>(*document.GetInternalSet(), 300, 5, false);
    CPropertyItem_int* pNotStored = Declare<CPropertyItem_int>(*document.GetInternalSet(), 301, 6, false);
    CPropertyItem_double* pVisible = Declare<CPropertyItem_double>(*document.GetVisibleSet(), 302, 0.5, false);
    pStored->m_current = 50;
    pNotStored->m_current = 60;
    pVisible->m_current = 2.0;

    document.ResetToDefaults();
    EXPECT_EQ(document.GetInt(300), 5);
    EXPECT_EQ(document.GetInt(301), 6);
    EXPECT_EQ(document.GetVisibleDouble(302), 0.5);

    // Moved off the defaults again, so that a reload that did nothing would show. Id 302 has no
    // stored value and must go from 2.0 back to its default of 0.5.
    pStored->m_current = 50;
    pVisible->m_current = 2.0;
    document.ReloadFromStore();
    EXPECT_EQ(document.GetInt(300), 77);
    EXPECT_EQ(document.GetInt(301), 6);
    EXPECT_EQ(document.GetVisibleDouble(302), 0.5);
    // The reload fills working as well as current; otherwise a later Exchange(true) would put an
    // old working value over the 77 just loaded.
    EXPECT_EQ(pStored->m_working, 77);

    // A missing set is passed over.
    IPropertiesOwner half;
    half.CreateInternalSet(false);
    Declare<CPropertyItem_int>(*half.GetInternalSet(), 300, 5, false)->m_current = 1;
    half.ResetToDefaults();
    EXPECT_EQ(half.GetInt(300), 5);
    half.ReloadFromStore();
    EXPECT_EQ(half.GetInt(300), 77);
}

TEST_F(PropertiesOwnerTest, SetsAreReplacedWhole)
{
    IPropertiesOwner owner;
    owner.SetVisibleSetCaption("ignored");
    owner.CreateVisibleSet(false);
    owner.SetVisibleSetCaption("Document Properties");
    Declare<CPropertyItem_int>(*owner.GetVisibleSet(), 1, 1, false);
    EXPECT_EQ(owner.GetVisibleSet()->GetCaption(), "Document Properties");
    EXPECT_FALSE(owner.GetVisibleSet()->IsPersistent());

    owner.CreateVisibleSet(true);
    EXPECT_TRUE(owner.GetVisibleSet()->IsPersistent());
    // Creating a set again carries nothing over: item 1 and the caption are gone. CreateVisibleSet
    // therefore has to come before SetVisibleSetCaption and the declarations.
    EXPECT_TRUE(owner.GetVisibleSet()->GetItems().empty());
    EXPECT_TRUE(owner.GetVisibleSet()->GetCaption().IsEmpty());
    EXPECT_EQ(owner.GetInternalSet(), nullptr);
}

TEST_F(PropertiesOwnerTest, DefaultFont)
{
    const IPropertiesOwner owner;
    LOGFONT expected{};
    expected.lfHeight = 10;
    std::strcpy(expected.lfFaceName, "Times New Roman");
    EXPECT_EQ(DescribeFont(owner.GetDefaultFont()), DescribeFont(expected));
}

TEST_F(PropertiesOwnerTest, PropertyListsOfBothSetsCopyADocument)
{
    // Gives each owner the same items with the same defaults. The source then gets other values,
    // so what the copy answers later must come from the list.
    auto declare = [](IPropertiesOwner& owner) {
        owner.CreateVisibleSet(false);
        owner.CreateInternalSet(false);
        Declare<CPropertyItem_int>(*owner.GetVisibleSet(), 8242, 1, false);
        Declare<CPropertyItem_double>(*owner.GetVisibleSet(), 8243, 1.0, false);
        Declare<CPropertyItem_int>(*owner.GetInternalSet(), 8299, 2, false);
        Declare<CPropertyItem_string>(*owner.GetInternalSet(), 8300, CString(""), false, false);
    };
    IPropertiesOwner source;
    declare(source);
    static_cast<CPropertyItem_int*>(source.GetVisibleSet()->FindItem(8242))->m_current = 17;
    static_cast<CPropertyItem_double*>(source.GetVisibleSet()->FindItem(8243))->m_current = -0.75;
    source.SetInt(8299, 4);
    source.SetString(8300, "Titel");

    // Each entry is the id, a type letter and the value, and a zero in the place of the next id
    // closes the list. Doubles travel in hundredths, so -0.75 becomes -75, written as its 32-bit
    // pattern.
    CZuzWriter writer("");
    source.WriteZuz(writer);
    // The visible set's list comes first.
    EXPECT_EQ(Written(writer), CZuzBytes()
                                   .Long(8242).Byte('i').Long(17)
                                   .Long(8243).Byte('d').Long(static_cast<DWORD>(-75))
                                   .Long(0)
                                   .Long(8299).Byte('i').Long(4)
                                   .Long(8300).Byte('s').Utf8String("Titel")
                                   .Long(0)
                                   .GetBytes());

    IPropertiesOwner copy;
    declare(copy);
    CZuzReader reader(writer, nullptr);
    EXPECT_TRUE(copy.ReadZuz(reader));
    // Both lists must be used up to the last byte; a read that stopped after the visible list
    // would leave the rest behind.
    EXPECT_EQ(reader.GetPosition(), reader.GetLength());
    EXPECT_EQ(copy.GetVisibleInt(8242), 17);
    EXPECT_EQ(copy.GetVisibleDouble(8243), -0.75);
    EXPECT_EQ(copy.GetInt(8299), 4);
    EXPECT_EQ(copy.GetString(8300), "Titel");

    // An owner without a visible set writes and reads the internal list only.
    IPropertiesOwner internalOnly;
    internalOnly.CreateInternalSet(false);
    Declare<CPropertyItem_int>(*internalOnly.GetInternalSet(), 8299, 2, false);
    CZuzWriter single("");
    internalOnly.WriteZuz(single);
    // The absent visible set leaves no mark, not even an empty list, so the reading owner has to
    // have the same sets as the writing one.
    EXPECT_EQ(Written(single), CZuzBytes().Long(8299).Byte('i').Long(2).Long(0).GetBytes());
    CZuzReader singleReader = ReaderOver(CZuzBytes().Long(8299).Byte('i').Long(9).Long(0).GetBytes());
    EXPECT_TRUE(internalOnly.ReadZuz(singleReader));
    EXPECT_EQ(internalOnly.GetInt(8299), 9);

    // A list cut short fails the whole read.
    const Bytes whole = Written(writer);
    // Just the last byte of the closing zero is missing. Every item is complete, and still the
    // read has to fail.
    CZuzReader cut = ReaderOver(Bytes(whole.begin(), whole.end() - 1));
    IPropertiesOwner damaged;
    declare(damaged);
    EXPECT_FALSE(damaged.ReadZuz(cut));
}

TEST(PropertiesOwnerSlot, GetSettingsAnswersTheStoredOwnerWhileItLives)
{
    // The slot outlives this test, so the earlier owner is kept here and put back at the end.
    IPropertiesOwner* pPrevious = GetSettings();
    {
        IPropertiesOwner owner;
        SetSettings(&owner);
        EXPECT_EQ(GetSettings(), &owner);
        // Another owner's end does not clear the slot.
        { IPropertiesOwner other; }
        EXPECT_EQ(GetSettings(), &owner);
    }
    // The end of the stored owner empties the slot, so GetSettings gives null rather than a
    // dangling pointer, and its callers must be ready for null.
    EXPECT_EQ(GetSettings(), nullptr);
    SetSettings(pPrevious);
}

} // namespace
} // namespace tv
