/*
 * Checks the bytes that CArchive writes, the values it reads back and the exceptions it throws.
 * Store hands a storing archive to a callback and returns the bytes that reached the file; Load
 * puts given bytes in the same file and hands a loading archive to its callback. Tests compare
 * written objects with hand-built bytes, then feed those or damaged ones back. Classes and objects
 * draw their indices from one counter that starts at 1 in a new archive, and many expected tags
 * follow from that numbering. CauseOf and LoadObjectsCause turn a thrown exception into a plain
 * cause value.
 */
#include "Mac/MacMFC/IO/Archive.h"

#include "Mac/MacMFC/Array.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/ObList.h"
#include "Mac/MacMFC/PtrArray.h"
#include "Mac/MacMFC/StringArray.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tv {

// A serialisable class of the tests: two values and the schema its reader
// saw.
class CArchivePoint : public CObject {
    DECLARE_SERIAL(CArchivePoint)
public:
    // Loading creates the object through this constructor before Serialize fills it. Both
    // constructors count up and the destructor down, so s_nLive tells how many points exist.
    CArchivePoint() { ++s_nLive; }
    CArchivePoint(LONG x, WORD y) : m_x(x), m_y(y) { ++s_nLive; }
    ~CArchivePoint() override { --s_nLive; }

    // Six bytes go out, four for m_x and two for m_y, and must come in again in the same order.
    // The archive's m_nObjectSchema holds the stored schema while the object is being read, so it
    // is copied here.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_x << m_y;
        } else {
            ar >> m_x >> m_y;
            m_nSchemaSeen = ar.m_nObjectSchema;
        }
    }

    LONG m_x = 0;
    WORD m_y = 0;
    UINT m_nSchemaSeen = 0;
    static inline int s_nLive = 0;
};

// The last argument is the schema; it has to agree with the two zero bytes that NewClass puts in a
// tag, or loading ends in badSchema.
IMPLEMENT_SERIAL(CArchivePoint, CObject, 0)

namespace {

using Bytes = std::vector<BYTE>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A new-class tag with schema 0.
Bytes NewClass(const std::string& name)
{
    // Marker 0xFFFF, schema and name length as 16-bit words with the low byte first, then the
    // letters without a terminator. CObList gives FF FF 00 00 07 00 and seven letters. The high
    // length byte is fixed at 0, so names must stay below 256 bytes.
    return Bytes{0xFF, 0xFF, 0x00, 0x00, static_cast<BYTE>(name.size()), 0x00} + Text(name);
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AfxClassInit(RUNTIME_CLASS(CArchivePoint));   // loading finds classes through the list
    }

    // Store and Load share this one path, so each call replaces what the previous one left.
    std::string Path() const { return m_dir.path().toStdString() + "/archive.dat"; }

    // What a storing archive over a new file leaves in it.
    Bytes Store(const std::function<void(CArchive&)>& write, int nBufSize = 4096, void* lpBuf = nullptr)
    {
        CFile file(Path().c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        CArchive ar(&file, CArchive::store, nBufSize, lpBuf);
        write(ar);
        // The archive closes first, because its buffered bytes must reach the file before the file
        // closes and FileBytes reads it.
        ar.Close();
        file.Close();
        return FileBytes();
    }

    Bytes FileBytes() const
    {
        QFile file(QString::fromStdString(Path()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        return Bytes(data.begin(), data.end());
    }

    // Reads the bytes through a loading archive.
    void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read, int nBufSize = 4096)
    {
        {
            // The inner scope destroys the QFile, which flushes and closes it, before CFile opens
            // the same path.
            QFile file(QString::fromStdString(Path()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        }
        CFile file(Path().c_str(), CFile::modeRead | CFile::typeBinary);
        CArchive ar(&file, CArchive::load, nBufSize);
        read(ar);
    }

    // The cause of the archive exception that reading objects until the
    // end throws; -1 when none is thrown. Objects read are deleted, with
    // the elements of the lists among them.
    int LoadObjectsCause(const Bytes& bytes, const CRuntimeClass* pRequested = nullptr)
    {
        int cause = -1;
        // A set, because a reference tag returns a pointer that an earlier read already gave, and
        // that object must be deleted once.
        std::set<CObject*> objects;
        Load(bytes, [&](CArchive& ar) {
            try {
                for (int i = 0; i < 8; ++i)
                    objects.insert(ar.ReadObject(pRequested));
            } catch (CArchiveException* e) {
                cause = e->m_cause;
                e->Delete();
            }
        });
        // Elements are gathered before anything is deleted, since the lists have to be alive while
        // they are walked. A list found inside another list is not searched in its turn.
        std::set<CObject*> elements;
        for (CObject* pObject : objects) {
            if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CObList)))
                continue;
            const auto& list = static_cast<const CObList&>(*pObject);
            for (POSITION position = list.GetHeadPosition(); position != nullptr;)
                elements.insert(list.GetNext(position));
        }
        // merge moves over just the pointers that objects lacks, so an element that was also read
        // on its own is not deleted twice. Deleting a null entry does nothing.
        objects.merge(elements);
        for (CObject* pObject : objects)
            delete pObject;
        return cause;
    }

    QTemporaryDir m_dir;
};

// The cause of the archive exception that the call throws; -1 when none.
int CauseOf(const std::function<void()>& call, CString* pFileName = nullptr)
{
    // The exception is thrown as a pointer, so cause and file name are copied out before Delete
    // releases it. Other exception types pass through, and pFileName stays unchanged when nothing
    // is thrown.
    try {
        call();
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        if (pFileName != nullptr)
            *pFileName = e->m_strFileName;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST_F(ArchiveTest, CountsAndValuesAreLittleEndian)
{
    struct Case {
        DWORD count;
        Bytes bytes;
    };
    // Counts up to 0xFFFE take one 16-bit word. 0xFFFF is the marker for a longer count, so it and
    // larger values are written as the marker and 32 bits: 0x10010 becomes FF FF, then 10 00 01
    // 00.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {0x1234, {0x34, 0x12}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10010, {0xFF, 0xFF, 0x10, 0x00, 0x01, 0x00}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << std::hex << c.count;
        Load(c.bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count) << std::hex << c.count; });
    }

    const Bytes values = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Store([](CArchive& ar) { ar << BYTE(0x7F) << WORD(0x1234) << DWORD(0x12345678) << LONG(-2); }), values);
    Load(values, [](CArchive& ar) {
        BYTE by = 0;
        WORD w = 0;
        DWORD dw = 0;
        LONG l = 0;
        ar >> by >> w >> dw >> l;
        EXPECT_EQ(by, 0x7F);
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(dw, 0x12345678u);
        EXPECT_EQ(l, -2);
    });
}

TEST_F(ArchiveTest, ClassesAndObjectsAreWrittenOnceThenReferenced)
{
    CArchivePoint a(1, 2);
    CArchivePoint b(-1, 0xBEEF);
    // A class tag has its top bit set: b belongs to class 1, so its tag is 0x8001, stored as 01
    // 80. The repeated a is its bare index 2, and null is index 0, which no entry uses.
    const Bytes expected = NewClass("CArchivePoint") + Bytes{1, 0, 0, 0, 2, 0}   // class 1, a 2
                           + Bytes{0x01, 0x80} + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE}   // b 3
                           + Bytes{0x02, 0x00}                                         // a again
                           + Bytes{0x00, 0x00};                                        // null
    EXPECT_EQ(Store([&](CArchive& ar) {
                  ar.WriteObject(&a);
                  ar.WriteObject(&b);
                  ar.WriteObject(&a);
                  ar.WriteObject(nullptr);
              }),
              expected);

    Load(expected, [](CArchive& ar) {
        // The two new objects are owned here; the third read must return a's pointer and therefore
        // stays unowned. A null tag passes even though a class was asked for.
        std::unique_ptr<CObject> pA(ar.ReadObject(RUNTIME_CLASS(CArchivePoint)));
        std::unique_ptr<CObject> pB(ar.ReadObject(nullptr));
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CObject)), pA.get());
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CArchivePoint)), nullptr);
        ASSERT_TRUE(pA && pA->IsKindOf(RUNTIME_CLASS(CArchivePoint)));
        ASSERT_TRUE(pB && pB->IsKindOf(RUNTIME_CLASS(CArchivePoint)));
        const auto& a = static_cast<const CArchivePoint&>(*pA);
        const auto& b = static_cast<const CArchivePoint&>(*pB);
        EXPECT_EQ(a.m_x, 1);
        EXPECT_EQ(a.m_y, 2);
        EXPECT_EQ(b.m_x, -1);
        EXPECT_EQ(b.m_y, 0xBEEF);
        EXPECT_EQ(a.m_nSchemaSeen, 0u);
        EXPECT_EQ(ar.m_nObjectSchema, 0xFFFFFFFFu);   // restored after each object
    });
}

TEST_F(ArchiveTest, ObjectListRoundTrip)
{
    CArchivePoint p(5, 6);
    CStringArray strings;
    CObList inner;
    inner.AddTail(&p);
    CObList list;
    list.AddTail(&p);
    list.AddTail(&strings);
    list.AddTail(&p);
    list.AddTail(nullptr);
    list.AddTail(&inner);

    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&list); });
    // CObList is class 1 and the list 2; CArchivePoint class 3, p 4;
    // CStringArray class 5, strings 6; inner is a new object (7) of class 1.
    const Bytes expected = NewClass("CObList") + Bytes{5, 0}                                  //
                           + NewClass("CArchivePoint") + Bytes{5, 0, 0, 0, 6, 0}              //
                           + NewClass("CStringArray")                                         //
                           + Bytes{4, 0} + Bytes{0, 0}                                        //
                           + Bytes{0x01, 0x80, 1, 0} + Bytes{4, 0};
    EXPECT_EQ(stored, expected);

    Load(stored, [](CArchive& ar) {
        std::unique_ptr<CObject> pRead(ar.ReadObject(RUNTIME_CLASS(CObList)));
        ASSERT_TRUE(pRead);
        auto& read = static_cast<CObList&>(*pRead);
        ASSERT_EQ(read.GetCount(), 5);
        POSITION position = read.GetHeadPosition();
        CObject* pPoint = read.GetNext(position);
        std::unique_ptr<CObject> pStrings(read.GetNext(position));
        EXPECT_EQ(read.GetNext(position), pPoint);
        EXPECT_EQ(read.GetNext(position), nullptr);
        std::unique_ptr<CObject> pInner(read.GetNext(position));
        // The point stands twice in the outer list and once in the inner one but is a single
        // object, so it gets one owner. The lists do not delete their elements, and the owners are
        // set up before the next ASSERT so that an early return frees them.
        std::unique_ptr<CObject> pOwnedPoint(pPoint);
        ASSERT_TRUE(pPoint->IsKindOf(RUNTIME_CLASS(CArchivePoint)));
        EXPECT_EQ(static_cast<CArchivePoint*>(pPoint)->m_x, 5);
        EXPECT_TRUE(pStrings->IsKindOf(RUNTIME_CLASS(CStringArray)));
        ASSERT_TRUE(pInner->IsKindOf(RUNTIME_CLASS(CObList)));
        const auto& inner = static_cast<const CObList&>(*pInner);
        ASSERT_EQ(inner.GetCount(), 1);
        EXPECT_EQ(inner.GetHead(), pPoint);
    });
}

TEST_F(ArchiveTest, EveryTruncationIsTheEndOfTheFile)
{
    CArchivePoint p(5, 6);
    CObList list;
    list.AddTail(&p);
    list.AddTail(&p);
    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(&list); });
    EXPECT_EQ(LoadObjectsCause(stored), CArchiveException::endOfFile);   // past the last object
    // Each proper prefix, the empty one included, has to fail inside the single ReadObject,
    // whether the cut falls in a tag, a name, a count or a value.
    for (size_t length = 0; length < stored.size(); ++length) {
        const Bytes cut(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(length));
        int cause = -1;
        Load(cut, [&](CArchive& ar) {
            cause = CauseOf([&] { delete ar.ReadObject(nullptr); });
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << length;
    }

    CString name("unset");
    Load({1, 2, 3}, [&](CArchive& ar) {
        DWORD dw = 0;
        EXPECT_EQ(CauseOf([&] { ar >> dw; }, &name), CArchiveException::endOfFile);
    });
    EXPECT_TRUE(name.IsEmpty());   // the end of the file is told without a name
}

TEST_F(ArchiveTest, ACutOffListFreesTheObjectsItsReadCreated)
{
    CArchivePoint p(1, 1), q(2, 2), r(3, 3);
    CObList inner;
    inner.AddTail(&r);
    CObList list;
    list.AddTail(&p);
    list.AddTail(&q);
    list.AddTail(&p);
    list.AddTail(&inner);
    // p is written first on its own, so the list refers back to it.
    const Bytes stored = Store([&](CArchive& ar) {
        ar.WriteObject(&p);
        ar.WriteObject(&list);
    });
    // Taken after the three local points exist, so later differences come from loading alone.
    const int nLiveBefore = CArchivePoint::s_nLive;
    for (size_t length = 0; length < stored.size(); ++length) {
        const Bytes cut(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(length));
        std::unique_ptr<CObject> pFirst;
        int cause = -1;
        Load(cut, [&](CArchive& ar) {
            cause = CauseOf([&] {
                // The first point needs 19 bytes of tag and 6 of data, so with a length below 25
                // this read throws, pFirst stays null and the list is not reached. From 25 on the
                // second read throws, and copies of q and r created by then must be gone while the
                // referenced p survives.
                pFirst.reset(ar.ReadObject(nullptr));
                delete ar.ReadObject(nullptr);
            });
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << length;
        // Only the point read before the list is left.
        EXPECT_EQ(CArchivePoint::s_nLive, nLiveBefore + (pFirst ? 1 : 0)) << length;
    }

    // Read into an existing list: it keeps its own entries.
    CObList target;
    target.AddTail(&q);
    const Bytes cut(stored.begin(), stored.end() - 1);
    Load(cut, [&](CArchive& ar) {
        std::unique_ptr<CObject> pFirst(ar.ReadObject(nullptr));
        EXPECT_EQ(CauseOf([&] {
                      // The parts of an object read done by hand: ReadClass consumes the class
                      // tag, MapObject gives target the index the stored list had, and Serialize
                      // reads the elements. Skipping MapObject would shift the indices of the
                      // objects that follow.
                      ar.ReadClass();
                      ar.MapObject(&target);
                      target.Serialize(ar);
                  }),
                  CArchiveException::endOfFile);
    });
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_EQ(target.GetHead(), &q);
    EXPECT_EQ(CArchivePoint::s_nLive, nLiveBefore);
}

TEST_F(ArchiveTest, CorruptTagsAreRejected)
{
    const Bytes emptyList = NewClass("CObList") + Bytes{0, 0};   // class 1, list 2
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    // After emptyList the map holds indices 1 and 2, so 3 lies beyond it; 0x8002 asks for a class
    // and finds the list, 0x0001 asks for an object and finds the class. The tag 0x7FFF, stored as
    // FF 7F, announces a 32-bit index whose top bit again marks a class: FF FF FF FF is a class
    // index, 00 01 00 00 the object index 0x100.
    const Case cases[] = {
        {"unknown class", NewClass("CNoSuchClass"), CArchiveException::badClass},
        {"class name with a NUL", NewClass(std::string("CObList\0x", 9)), CArchiveException::badClass},
        {"class name of 64 bytes", NewClass(std::string(64, 'C')), CArchiveException::badClass},
        {"schema mismatch", Bytes{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00} + Text("CObList"), CArchiveException::badSchema},
        {"class index 0", Bytes{0x00, 0x80}, CArchiveException::badIndex},
        {"class index beyond the map", emptyList + Bytes{0x03, 0x80}, CArchiveException::badIndex},
        {"class index of an object", emptyList + Bytes{0x02, 0x80}, CArchiveException::badIndex},
        {"big class index", Bytes{0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, CArchiveException::badIndex},
        {"object index beyond the map", emptyList + Bytes{0x03, 0x00}, CArchiveException::badIndex},
        {"object index of a class", emptyList + Bytes{0x01, 0x00}, CArchiveException::badIndex},
        {"big object index", Bytes{0xFF, 0x7F, 0x00, 0x01, 0x00, 0x00}, CArchiveException::badIndex},
        {"count beyond the data", NewClass("CObList") + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadObjectsCause(c.bytes), c.cause) << c.what;

    // The requested class is checked for new objects and for references alike. In the second call
    // the reference matches, so reading goes on to the end of the data.
    EXPECT_EQ(LoadObjectsCause(emptyList, RUNTIME_CLASS(CStringArray)), CArchiveException::badClass);
    EXPECT_EQ(LoadObjectsCause(emptyList + Bytes{0x02, 0x00}, RUNTIME_CLASS(CObList)), CArchiveException::endOfFile);
    Load(emptyList + Bytes{0x02, 0x00}, [](CArchive& ar) {
        std::unique_ptr<CObject> pList(ar.ReadObject(RUNTIME_CLASS(CObList)));
        EXPECT_EQ(CauseOf([&] { ar.ReadObject(RUNTIME_CLASS(CStringArray)); }), CArchiveException::badClass);
    });
    // Tag 0 is a null object to ReadObject but names no class, so ReadClass rejects it.
    Load(Bytes{0x00, 0x00}, [](CArchive& ar) {
        EXPECT_EQ(CauseOf([&] { ar.ReadClass(); }), CArchiveException::badIndex);
    });
}

TEST_F(ArchiveTest, RuntimeClassLoadResolvesRegisteredNames)
{
    // Each description is a schema word, a length word and the name: 0x0C is 12, the length of
    // CStringArray, and the second has schema 3 and the unknown two-letter name Cx.
    const Bytes descriptions = Bytes{0x00, 0x00, 0x0C, 0x00} + Text("CStringArray") + Bytes{0x03, 0x00, 0x02, 0x00} + Text("Cx");
    Load(descriptions, [](CArchive& ar) {
        EXPECT_EQ(CRuntimeClass::Load(ar, nullptr), nullptr);   // reads nothing
        UINT nSchema = 99;
        EXPECT_EQ(CRuntimeClass::Load(ar, &nSchema), RUNTIME_CLASS(CStringArray));
        EXPECT_EQ(nSchema, 0u);
        EXPECT_EQ(CRuntimeClass::Load(ar, &nSchema), nullptr);
        EXPECT_EQ(nSchema, 3u);
    });
    // A length of 0x40, 64 bytes, is refused before the name is read, so the next word holds two
    // letters C, 0x43 each.
    Load(Bytes{0x00, 0x00, 0x40, 0x00} + Text(std::string(64, 'C')), [](CArchive& ar) {
        UINT nSchema = 99;
        EXPECT_EQ(CRuntimeClass::Load(ar, &nSchema), nullptr);
        WORD w = 0;
        ar >> w;   // the name was left unread
        EXPECT_EQ(w, 0x4343);
    });
    Load(Bytes{0x00, 0x00, 0x07, 0x00} + Text("CObL"), [](CArchive& ar) {
        UINT nSchema = 0;
        EXPECT_EQ(CauseOf([&] { CRuntimeClass::Load(ar, &nSchema); }), CArchiveException::endOfFile);
    });
}

TEST_F(ArchiveTest, WrongDirectionIsRejectedWithTheFileName)
{
    // The file allows both directions, so the exceptions come from the archive's own mode.
    CFile file(Path().c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    const CString name = file.GetFilePath();
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(ar.m_strFileName, name);
        BYTE buffer[2];
        WORD w = 0;
        UINT nSchema = 0;
        struct Case {
            const char* what;
            std::function<void()> call;
            int cause;
        };
        const Case cases[] = {
            {"ReadCount", [&] { ar.ReadCount(); }, CArchiveException::writeOnly},
            {"Read", [&] { ar.Read(buffer, 2); }, CArchiveException::writeOnly},
            {"operator>>", [&] { ar >> w; }, CArchiveException::writeOnly},
            {"FillBuffer", [&] { ar.FillBuffer(2); }, CArchiveException::writeOnly},
            {"ReadObject", [&] { ar.ReadObject(nullptr); }, CArchiveException::writeOnly},
            {"ReadClass", [&] { ar.ReadClass(); }, CArchiveException::genericException},
            {"CRuntimeClass::Load", [&] { CRuntimeClass::Load(ar, &nSchema); }, CArchiveException::writeOnly},
        };
        for (const Case& c : cases) {
            CString thrownName;
            EXPECT_EQ(CauseOf(c.call, &thrownName), c.cause) << c.what;
            EXPECT_EQ(thrownName, name) << c.what;
        }
        // A request for no bytes returns 0 instead of throwing, even in the wrong direction.
        EXPECT_EQ(ar.Read(buffer, 0), 0u);
    }
    {
        CArchive ar(&file, CArchive::load);
        // A storing archive refuses a CPtrArray with badClass, as a later test shows, so readOnly
        // here means that the direction is checked first.
        CPtrArray object;
        struct Case {
            const char* what;
            std::function<void()> call;
        };
        const Case cases[] = {
            {"WriteCount", [&] { ar.WriteCount(1); }},
            {"Write", [&] { ar.Write("x", 1); }},
            {"operator<<", [&] { ar << WORD(1); }},
            {"WriteObject", [&] { ar.WriteObject(&object); }},
        };
        for (const Case& c : cases) {
            CString thrownName;
            EXPECT_EQ(CauseOf(c.call, &thrownName), CArchiveException::readOnly) << c.what;
            EXPECT_EQ(thrownName, name) << c.what;
        }
    }
    {
        CArchive ar(&file, CArchive::store);
        ar.Close();
        EXPECT_EQ(CauseOf([&] { ar << WORD(1); }), CArchiveException::genericException);
        EXPECT_EQ(CauseOf([&] { ar.Write("x", 1); }), CArchiveException::genericException);
    }
    // None of the refused writes may leave a byte behind, not even through the flush when an
    // archive closes.
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(ArchiveTest, ObjectsThatCouldNotBeReadBackAreNotWritten)
{
    CPtrArray notSerialisable;
    CString name;
    EXPECT_EQ(CauseOf([&] { Store([&](CArchive& ar) { ar.WriteObject(&notSerialisable); }); }, &name),
              CArchiveException::badClass);
    EXPECT_EQ(name, Path().c_str());
}

TEST_F(ArchiveTest, BufferSizeAndCallerBuffer)
{
    Bytes pattern(300);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<BYTE>(i * 7);

    // Below 128 bytes the archive takes a buffer of its own.
    Bytes small(100, 0xAA);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.Write(pattern.data(), 300); }, 100, small.data()), pattern);
    EXPECT_EQ(small, Bytes(100, 0xAA));

    Bytes callers(128, 0xAA);
    // At 128 bytes the caller's buffer is the one in use: the word shows up in it before the
    // archive is flushed. The buffer must live until the archive is closed, which Store does
    // before it returns.
    EXPECT_EQ(Store([&](CArchive& ar) {
                  ar << WORD(0x1234);
                  EXPECT_EQ(callers[0], 0x34);
                  EXPECT_EQ(callers[1], 0x12);
              },
              128, callers.data()),
              (Bytes{0x34, 0x12}));
}

TEST_F(ArchiveTest, ReadsAcrossTheBuffer)
{
    Bytes pattern(1000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<BYTE>(i * 13 + 1);

    // Chunks below, at and above the buffer size, with values between them.
    const std::vector<UINT> chunks = {1, 5, 128, 300, 2, 127, 129, 50};
    const Bytes stored = Store(
        [&](CArchive& ar) {
            size_t offset = 0;
            for (UINT chunk : chunks) {
                ar.Write(pattern.data() + offset, chunk);
                offset += chunk;
                // The running total follows each chunk as a word, so a lost or repeated byte shows
                // at the next value. The chunks add up to 742, inside the 1000 bytes of pattern
                // and the range of a WORD.
                ar << WORD(static_cast<WORD>(offset));
            }
        },
        128);
    Load(
        stored,
        [&](CArchive& ar) {
            size_t offset = 0;
            for (UINT chunk : chunks) {
                Bytes read(chunk);
                ASSERT_EQ(ar.Read(read.data(), chunk), chunk);
                EXPECT_EQ(read, Bytes(pattern.begin() + static_cast<std::ptrdiff_t>(offset),
                                      pattern.begin() + static_cast<std::ptrdiff_t>(offset + chunk)));
                offset += chunk;
                WORD w = 0;
                ar >> w;
                EXPECT_EQ(w, offset);
            }
            Bytes rest(10);
            EXPECT_EQ(ar.Read(rest.data(), 10), 0u);
        },
        128);

    // Short counts at the end, from the buffer and from direct reads.
    for (UINT nAsked : {10u, 200u, 300u, 600u}) {
        Load(Bytes(pattern.begin(), pattern.begin() + 260), [&](CArchive& ar) {
            BYTE first = 0;
            ar >> first;
            Bytes read(nAsked);
            EXPECT_EQ(ar.Read(read.data(), nAsked), std::min(nAsked, 259u)) << nAsked;
        }, 128);
    }
}

TEST_F(ArchiveTest, LoadingFlushGivesBackTheUnreadBytes)
{
    const Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Load(bytes, [](CArchive& ar) {
        WORD w = 0;
        ar >> w;
        CFile* pFile = ar.GetFile();
        EXPECT_EQ(pFile->GetPosition(), 10u);   // all read ahead into the buffer
        // Two of the ten bytes were used, so closing moves the file back by 8, from 10 to 2, and
        // the next reader continues at the right place.
        ar.Close();
        EXPECT_EQ(ar.GetFile(), nullptr);
        EXPECT_EQ(pFile->GetPosition(), 2u);
    });
}

TEST_F(ArchiveTest, LargeIndicesUseTheLongTags)
{
    // 0x7FFE objects after their class fill the short indices; the next
    // class and object get long tags.
    std::vector<CArchivePoint> points(0x7FFE);
    CObList list;
    const Bytes stored = Store([&](CArchive& ar) {
        // The class takes index 1 and the points 2 to 0x7FFF. 0x7FFF is also the marker of the
        // long form, so the last point can no longer be referenced with a short tag.
        for (CArchivePoint& point : points)
            ar.WriteObject(&point);
        ar.WriteObject(&list);                  // new class 0x8000, list 0x8001
        ar.WriteObject(&points.back());         // index 0x7FFF
        CObList second;
        ar.WriteObject(&second);                // class 0x8000, object 0x8002
        ar.WriteObject(&list);
    });
    // The first point costs 19 + 6 bytes with its class tag, the others 2 + 6. A new-class tag
    // keeps its form however large the index is, so the list takes 13 bytes and a two-byte count
    // of 0.
    const size_t nPoints = NewClass("CArchivePoint").size() + 6 + (points.size() - 1) * 8;
    const size_t nList = NewClass("CObList").size() + 2;
    const Bytes tail(stored.begin() + static_cast<std::ptrdiff_t>(nPoints + nList), stored.end());
    // In the long form the class bit moves to the top of the 32 bits, so class 0x8000 is
    // 0x80008000, stored as 00 80 00 80.
    EXPECT_EQ(tail, (Bytes{0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00,     // points.back()
                           0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80, 0, 0,  // second, empty
                           0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00}));   // list again

    Load(stored, [&](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> read;
        for (size_t i = 0; i < points.size() + 1; ++i)
            read.emplace_back(ar.ReadObject(nullptr));
        EXPECT_EQ(ar.ReadObject(nullptr), read[points.size() - 1].get());
        std::unique_ptr<CObject> pSecond(ar.ReadObject(RUNTIME_CLASS(CObList)));
        EXPECT_TRUE(pSecond->IsKindOf(RUNTIME_CLASS(CObList)));
        EXPECT_EQ(ar.ReadObject(nullptr), read[points.size()].get());
    });
}

TEST_F(ArchiveTest, ArrayWritesItsCountOnly)
{
    CArray<int> array;
    array.SetSize(5);
    array[0] = 42;
    EXPECT_EQ(Store([&](CArchive& ar) { array.Serialize(ar); }), (Bytes{5, 0}));

    Load(Bytes{3, 0}, [&](CArchive& ar) { array.Serialize(ar); });
    ASSERT_EQ(array.GetSize(), 3);
    EXPECT_EQ(array[0], 42);   // the elements are not in the archive

    // A count of 0x80000000 does not fit a signed 32-bit size; it is refused before the array
    // changes.
    Load(Bytes{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, [&](CArchive& ar) {
        EXPECT_EQ(CauseOf([&] { array.Serialize(ar); }), CArchiveException::genericException);
    });
    EXPECT_EQ(array.GetSize(), 3);
}

} // namespace
} // namespace tv
