// Reading the text classifiers' trained tables.
#include "Recognition/ocr/OcrTables.h"

#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace tv {

namespace {

constexpr int OCR_FEATURES = COcrFeatureExtractor::FEATURE_COUNT;

// A forward cursor over a table's bytes. The first failure is kept; after
// it every read answers 0, so a reader checks once per record.
class COcrTableCursor {
public:
    COcrTableCursor(const std::vector<unsigned char>& bytes, TOcrTableFailure& failure)
        : m_bytes(bytes), m_failure(failure)
    {
        // A failure left in the caller's object by an earlier table would make every read here
        // answer 0, so it is reset before the first read.
        m_failure = TOcrTableFailure();
    }

    BOOL Failed() const { return m_failure.IsSet(); }
    size_t Remaining() const { return m_bytes.size() - m_nPos; }

    void Fail(const std::string& strReason)
    {
        // A read that fails does not move m_nPos, so the offset points at the bytes that could not
        // be read; for a value that was read and then found wrong, as in ExpectCount, it points
        // just past it.
        if (!Failed()) {
            m_failure.nOffset = long(m_nPos);
            m_failure.strReason = strReason;
        }
    }

    // FALSE (and failed) unless n more bytes are there.
    BOOL Require(size_t n, const char* pszWhat)
    {
        if (!Failed() && Remaining() < n)
            Fail(std::string("table ends inside ") + pszWhat);
        return !Failed();
    }

    uint32_t ReadUnsigned(const char* pszWhat)
    {
        if (!Require(4, pszWhat))
            return 0;
        // The bytes are put together by weight, lowest first, so the result does not depend on the
        // machine's byte order: 85 00 00 00 in hex gives 133.
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(m_bytes[m_nPos + size_t(i)]) << (8 * i);
        m_nPos += 4;
        return value;
    }

    // Through int32_t the top bit becomes the sign, so FF FF FF FF reads as -1; a caller that
    // needs a count has to test for negative values itself.
    int ReadInt(const char* pszWhat) { return static_cast<int32_t>(ReadUnsigned(pszWhat)); }

    double ReadDouble(const char* pszWhat)
    {
        if (!Require(8, pszWhat))
            return 0;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= uint64_t(m_bytes[m_nPos + size_t(i)]) << (8 * i);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and infinities are refused. The position stays put, so the reported offset is the
        // first byte of the bad value.
        if (!std::isfinite(value)) {
            Fail(std::string("non-finite value in ") + pszWhat);
            return 0;
        }
        m_nPos += 8;
        return value;
    }

    // n values of nBytes each, after checking that they are all there.
    template <class Value>
    std::vector<Value> ReadArray(size_t n, size_t nBytes, Value (COcrTableCursor::*read)(const char*), const char* pszWhat)
    {
        std::vector<Value> values;
        // The check comes before resize, so a count larger than the file costs no memory. nBytes
        // must be what read consumes per value. If a value fails midway the vector still has n
        // elements, 0 from the failing one on, so its size says nothing about success.
        if (!Require(nBytes * n, pszWhat))
            return values;
        values.resize(n);
        for (Value& value : values)
            value = (this->*read)(pszWhat);
        return values;
    }
    std::vector<double> ReadDoubles(size_t n, const char* pszWhat)
    {
        return ReadArray(n, 8, &COcrTableCursor::ReadDouble, pszWhat);
    }
    std::vector<int> ReadInts(size_t n, const char* pszWhat) { return ReadArray(n, 4, &COcrTableCursor::ReadInt, pszWhat); }

    std::string ReadName()
    {
        if (!Require(1, "a node name"))
            return {};
        // One length byte, then that many characters without a terminator: 06 followed by CSVM01
        // takes 7 bytes. A length of 0 is no failure here, but ReadOcrSvmTables refuses the empty
        // name because no node is called that.
        const size_t n = m_bytes[m_nPos++];
        if (!Require(n, "a node name"))
            return {};
        std::string strName(reinterpret_cast<const char*>(m_bytes.data() + m_nPos), n);
        m_nPos += n;
        return strName;
    }

    // The magic and the version.
    BOOL ReadHeader(const char* pszMagic)
    {
        if (!Require(4, "the header"))
            return FALSE;
        // memcmp reads four bytes from both sides, so Require must come first and pszMagic must
        // have at least four characters.
        if (std::memcmp(m_bytes.data() + m_nPos, pszMagic, 4) != 0) {
            Fail(std::string("not a table of kind ") + pszMagic);
            return FALSE;
        }
        m_nPos += 4;
        const uint32_t nVersion = ReadUnsigned("the header");
        if (!Failed() && nVersion != uint32_t(OCR_TABLE_VERSION))
            Fail("unknown table version " + std::to_string(nVersion));
        return !Failed();
    }

    // A size field that must hold exactly n.
    void ExpectCount(uint32_t n, const char* pszWhat)
    {
        // The value read is compared and never used as a size; the arrays are sized by the
        // compiled-in counts.
        const uint32_t nRead = ReadUnsigned(pszWhat);
        if (!Failed() && nRead != n)
            Fail(std::string(pszWhat) + " is " + std::to_string(nRead) + ", not " + std::to_string(n));
    }

    // The whole table must have been read.
    BOOL Finish()
    {
        if (!Failed() && Remaining() > 0)
            Fail(std::to_string(Remaining()) + " bytes after the table");
        return !Failed();
    }

private:
    const std::vector<unsigned char>& m_bytes;
    TOcrTableFailure& m_failure;
    size_t m_nPos = 0;
};

// The order of the reads is the node's layout in the file. A node returned after a failure is
// partly filled, so the caller has to ask the cursor before using it.
TOcrSvmNode ReadOcrSvmNode(COcrTableCursor& cursor)
{
    TOcrSvmNode node;
    node.strName = cursor.ReadName();
    node.l = cursor.ReadInt("a node's size");
    for (int& nLabel : node.modelLabels)
        nLabel = cursor.ReadInt("a node's labels");
    for (int& nCount : node.classCounts)
        nCount = cursor.ReadInt("a node's class counts");
    node.dBias = cursor.ReadDouble("a node's bias");
    if (cursor.Failed())
        return node;
    // Sized by l only after l is known to fit the bytes that are left.
    const size_t nRowBytes = 8 * size_t(OCR_FEATURES + 1);
    // One support vector takes 183 features and a coefficient, 184 doubles or 1472 bytes; with
    // 3000 bytes left, l may be 2 at most. l < 1 is tested first because a negative l would turn
    // huge as size_t, and dividing the remainder avoids a product that could overflow.
    if (node.l < 1 || size_t(node.l) > cursor.Remaining() / nRowBytes) {
        cursor.Fail("node " + node.strName + " claims " + std::to_string(node.l) + " support vectors");
        return node;
    }
    // The sign tests are needed beside the sum: counts of -2 and 10 would add up to an l of 8.
    if (node.classCounts[0] < 0 || node.classCounts[1] < 0 || node.classCounts[0] + node.classCounts[1] != node.l) {
        cursor.Fail("node " + node.strName + "'s class counts do not add up to its size");
        return node;
    }
    // With equal labels both signs of f(x) would name the same class, and the node would decide
    // nothing.
    if (node.modelLabels[0] == node.modelLabels[1]) {
        cursor.Fail("node " + node.strName + " has one label for both classes");
        return node;
    }
    node.supportVectors = cursor.ReadDoubles(size_t(node.l) * OCR_FEATURES, "support vectors");
    node.coefficients = cursor.ReadDoubles(size_t(node.l), "coefficients");
    return node;
}

} // namespace

// The names must be distinct, since ReadOcrSvmTables ticks them off in a set: the leaf labelled 1
// becomes CSVM1 and does not clash with the inner node CSVM01.
std::vector<std::string> OcrTreeNodeNames()
{
    std::vector<std::string> names;
    for (const TOcrTreeNode& node : OcrTreeShape)
        names.push_back(node.pszName);
    for (const char* pszLabel : OCR_LEAF_LABELS)
        names.push_back(std::string("CSVM") + pszLabel);
    return names;
}

std::string TOcrTableFailure::Describe() const
{
    return strReason + " at byte " + std::to_string(nOffset);
}

const TOcrSvmNode* TOcrSvmNodeTables::Find(const std::string& strName) const
{
    // The result points into nodes, so it must not be used after that vector changes.
    for (const TOcrSvmNode& node : nodes)
        if (node.strName == strName)
            return &node;
    return nullptr;
}

BOOL LoadOcrTableFile(const QString& strPath, std::vector<unsigned char>& bytes, TOcrTableFailure& failure)
{
    bytes.clear();
    failure = TOcrTableFailure();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        // The offset has to be 0 or more for IsSet to report a failure; here it is no position in
        // the file.
        failure.nOffset = 0;
        failure.strReason = strPath.toStdString() + " not read: " + file.errorString().toStdString();
        return FALSE;
    }
    const QByteArray data = file.readAll();
    // An empty file still gives TRUE with no bytes; the Read functions then refuse it as ending
    // inside the header.
    bytes.assign(data.begin(), data.end());
    return TRUE;
}

BOOL ReadOcrSvmTables(const std::vector<unsigned char>& bytes, TOcrSvmNodeTables& tables, TOcrTableFailure& failure)
{
    tables.nodes.clear();
    COcrTableCursor cursor(bytes, failure);
    // The results of these calls can be ignored: once one fails the cursor stays failed, the loop
    // is skipped and Finish answers FALSE.
    cursor.ReadHeader("OSVM");
    cursor.ExpectCount(OCR_FEATURES, "the feature count");
    cursor.ExpectCount(OCR_NODE_COUNT, "the node count");
    const std::vector<std::string> names = OcrTreeNodeNames();
    // Names are struck off as their nodes arrive, so the file may hold the nodes in any order.
    std::set<std::string> missing(names.begin(), names.end());
    std::vector<TOcrSvmNode> nodes;
    while (!cursor.Failed() && nodes.size() < size_t(OCR_NODE_COUNT)) {
        TOcrSvmNode node = ReadOcrSvmNode(cursor);
        if (cursor.Failed())
            break;
        // With 133 nodes, each known and none twice, every node is there.
        if (missing.erase(node.strName) == 0) {
            cursor.Fail("node " + node.strName + " is not in the tree or comes twice");
            break;
        }
        nodes.push_back(std::move(node));
    }
    if (!cursor.Finish())
        return FALSE;
    // The caller's tables are filled after Finish has agreed, so a refused file leaves them empty,
    // as cleared above.
    tables.nodes = std::move(nodes);
    return TRUE;
}

BOOL ReadOcrPlausibilityTable(const std::vector<unsigned char>& bytes, TOcrPlausibilityTable& table,
                              TOcrTableFailure& failure)
{
    table.values.clear();
    COcrTableCursor cursor(bytes, failure);
    cursor.ReadHeader("OPLS");
    cursor.ExpectCount(TOcrPlausibilityTable::ROW_COUNT, "the row count");
    cursor.ExpectCount(OCR_FEATURES, "the feature count");
    // 133 rows of 183 bounds, 24339 integers or 97356 bytes, must follow the 16 bytes of header
    // and counts exactly.
    std::vector<int> values = cursor.ReadInts(size_t(TOcrPlausibilityTable::ROW_COUNT) * OCR_FEATURES, "the bounds");
    if (!cursor.Finish())
        return FALSE;
    table.values = std::move(values);
    return TRUE;
}

BOOL ReadOcrDigitTables(const std::vector<unsigned char>& bytes, TOcrDigitTables& tables, TOcrTableFailure& failure)
{
    tables = TOcrDigitTables();
    COcrTableCursor cursor(bytes, failure);
    cursor.ReadHeader("ODIG");
    cursor.ExpectCount(OCR_DIGIT_FEATURE_COUNT, "the feature count");
    cursor.ExpectCount(OCR_DIGIT_COUNT, "the digit count");
    cursor.ExpectCount(OCR_FEATURES, "the bound row length");
    TOcrDigitTables read;
    // The arrays carry no sizes of their own, so the order of these reads is the file format. 838
    // doubles and 3660 integers after the 20 leading bytes make a table of 21364 bytes.
    read.scale = cursor.ReadDoubles(OCR_DIGIT_FEATURE_COUNT, "the scales");
    read.offset = cursor.ReadDoubles(OCR_DIGIT_FEATURE_COUNT, "the offsets");
    read.weights = cursor.ReadDoubles(size_t(OCR_DIGIT_FEATURE_COUNT) * OCR_DIGIT_COUNT, "the weights");
    read.bias = cursor.ReadDoubles(OCR_DIGIT_COUNT, "the biases");
    read.bounds = cursor.ReadInts(size_t(TOcrDigitTables::BOUND_ROW_COUNT) * OCR_FEATURES, "the bounds");
    if (!cursor.Finish())
        return FALSE;
    tables = std::move(read);
    return TRUE;
}

BOOL ReadOcrItalicTables(const std::vector<unsigned char>& bytes, TOcrItalicTables& tables, TOcrTableFailure& failure)
{
    tables = TOcrItalicTables();
    COcrTableCursor cursor(bytes, failure);
    cursor.ReadHeader("OITA");
    cursor.ExpectCount(OCR_ITALIC_FEATURE_COUNT, "the feature count");
    TOcrItalicTables read;
    // Three arrays of 182 doubles and the bias, 4376 bytes, follow the 12 leading bytes.
    read.scale = cursor.ReadDoubles(OCR_ITALIC_FEATURE_COUNT, "the scales");
    read.offset = cursor.ReadDoubles(OCR_ITALIC_FEATURE_COUNT, "the offsets");
    read.weights = cursor.ReadDoubles(OCR_ITALIC_FEATURE_COUNT, "the weights");
    read.dBias = cursor.ReadDouble("the bias");
    if (!cursor.Finish())
        return FALSE;
    tables = std::move(read);
    return TRUE;
}

} // namespace tv
