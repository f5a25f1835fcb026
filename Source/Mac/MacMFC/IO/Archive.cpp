/*
 * Moves bytes, numbers and whole object graphs between a CFile and memory through one buffer. When
 * loading, the bytes from m_lpBufCur to m_lpBufMax have been read ahead but not consumed; when
 * storing, those from m_lpBufStart to m_lpBufCur still wait to be written. Classes and objects
 * share one numbering that starts at 1, kept as a pointer map when storing and as an array when
 * loading. Both directions must hand out numbers in the same order (class, object, then the
 * object's contents), or later references would point at the wrong entry.
 */
#include "Mac/MacMFC/IO/Archive.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/MapPtrToPtr.h"
#include "Mac/MacMFC/PtrArray.h"

#include <algorithm>
#include <cstring>

namespace tv {

namespace {

constexpr UINT kMinBufSize = 128;
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
// The top bit of a 16-bit tag tells a class from an object; kBigClassTag does the same in a 32-bit
// tag.
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;   // a 32-bit tag follows
constexpr DWORD kBigClassTag = 0x80000000;
constexpr WORD kCountEscape = 0xFFFF;    // a 32-bit count follows
// Keeps map numbers well below kBigClassTag, so a number can never be mistaken for a class tag.
constexpr UINT kMaxMapCount = 0x3FFFFFFE;
constexpr size_t kMaxClassNameLength = 63;   // what a reader takes

// Whether an object-map entry is a class record rather than an object.
// Classes reach the map only by name from the class list.
bool IsRegisteredClass(const void* pEntry)
{
    // Compares addresses without touching what pEntry points to, so it can be asked about an entry
    // of either kind. Null answers false.
    for (const CRuntimeClass* p = AfxClassList().m_pFirstClass; p != nullptr; p = p->m_pNextClass) {
        if (p == pEntry)
            return true;
    }
    return false;
}

DWORD ToIndex(void* pValue)
{
    // The map stores pointers, so a number travels in a pointer-sized slot and is never
    // dereferenced.
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(pValue));
}

void* FromIndex(DWORD nIndex)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(nIndex));
}

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode)
    , m_pFile(pFile)
    , m_nGrowSize((nMode & load) != 0 ? 64 : 16)
{
    if (pFile == nullptr)
        AfxThrowInvalidArgument();
    m_strFileName = pFile->GetFilePath();
    // A size below the minimum is raised, and the caller's buffer is then given up because it may
    // be smaller than the new size: 100 bytes supplied lead to an own buffer of 128.
    if (nBufSize < static_cast<int>(kMinBufSize)) {
        nBufSize = kMinBufSize;
        lpBuf = nullptr;
    }
    m_nBufSize = static_cast<UINT>(nBufSize);
    if (lpBuf == nullptr) {
        m_pOwnBuf = std::make_unique<BYTE[]>(m_nBufSize);
        lpBuf = m_pOwnBuf.get();
    }
    m_lpBufStart = static_cast<BYTE*>(lpBuf);
    m_lpBufMax = m_lpBufStart + m_nBufSize;
    // A loading buffer starts used up.
    m_lpBufCur = IsLoading() ? m_lpBufMax : m_lpBufStart;
}

CArchive::~CArchive()
{
    if (m_pFile != nullptr && (m_nMode & bNoFlushOnDelete) == 0) {
        // An exception must not leave a destructor, so a failed last write goes unreported here.
        // Call Close first to learn of it; Close also clears m_pFile, which makes this step do
        // nothing.
        try {
            Flush();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CArchive::ThrowException(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName);
}

void CArchive::CheckWritable() const
{
    if (!IsStoring())
        ThrowException(CArchiveException::readOnly);
    // Bytes written after Close would never reach the file.
    if (m_pFile == nullptr)
        ThrowException(CArchiveException::genericException);
}

void CArchive::Close()
{
    // Has to come before the file is let go, because Flush does nothing without one. If it throws,
    // the file stays attached.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Flush()
{
    if (m_pFile == nullptr)
        return;
    if (IsLoading()) {
        // Moves the file back over what was read ahead but not consumed, so that its position
        // matches the archive's. With 100 bytes buffered and 30 used it seeks by -70.
        if (m_lpBufMax != m_lpBufCur)
            m_pFile->Seek(-static_cast<LONGLONG>(m_lpBufMax - m_lpBufCur), CFile::current);
        m_lpBufCur = m_lpBufMax;
    } else {
        if (m_lpBufCur != m_lpBufStart)
            m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
        m_lpBufCur = m_lpBufStart;
    }
}

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    if (!IsLoading())
        ThrowException(CArchiveException::writeOnly);
    const UINT nUnused = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    // nBytesNeeded counts what is wanted beyond the unused bytes, and both must fit together: with
    // 128 bytes of buffer and 3 unused, at most 125 can be asked for.
    if (nBytesNeeded > m_nBufSize - nUnused)
        ThrowException(CArchiveException::genericException);
    if (m_lpBufCur > m_lpBufStart) {
        // Unused bytes move to the front to make room behind them. The two ranges may overlap,
        // hence memmove.
        std::memmove(m_lpBufStart, m_lpBufCur, nUnused);
        m_lpBufCur = m_lpBufStart;
        m_lpBufMax = m_lpBufStart + nUnused;
    }
    UINT nRead = 0;
    UINT nRoom = m_nBufSize - nUnused;
    // Offers the file all the room but stops as soon as the need is met, so short reads are
    // repeated only while bytes are still missing.
    while (nRoom > 0 && nRead < nBytesNeeded) {
        const UINT nBytes = m_pFile != nullptr ? m_pFile->Read(m_lpBufMax, nRoom) : 0;
        if (nBytes == 0)
            break;
        m_lpBufMax += nBytes;
        nRoom -= nBytes;
        nRead += nBytes;
    }
    // What did arrive stays in the buffer, unconsumed.
    if (nRead < nBytesNeeded)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (lpBuf == nullptr || nMax == 0)
        return 0;
    if (!IsLoading())
        ThrowException(CArchiveException::writeOnly);
    auto* pOut = static_cast<BYTE*>(lpBuf);
    UINT nLeft = nMax;

    // Takes what is buffered first. With a 128-byte buffer holding 20 bytes, a request for 300
    // takes those 20, reads 256 of the remaining 280 directly and gets the last 24 through the
    // buffer.
    const UINT nBuffered = std::min(nLeft, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    std::memcpy(pOut, m_lpBufCur, nBuffered);
    m_lpBufCur += nBuffered;
    pOut += nBuffered;
    nLeft -= nBuffered;
    if (nLeft == 0 || m_pFile == nullptr)
        return nMax - nLeft;

    // Whole buffers' worth go straight into the caller's memory.
    const UINT nDirect = nLeft - nLeft % m_nBufSize;
    UINT nDirectRead = 0;
    while (nDirectRead < nDirect) {
        const UINT nBytes = m_pFile->Read(pOut, nDirect - nDirectRead);
        if (nBytes == 0)
            break;
        pOut += nBytes;
        nDirectRead += nBytes;
    }
    nLeft -= nDirectRead;
    // A short direct read means the file has ended. The caller sees this from the count, as Read
    // does not throw for it, unlike ReadValue.
    if (nDirectRead < nDirect || nLeft == 0)
        return nMax - nLeft;

    // The rest comes through the buffer, which keeps what follows it.
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
    UINT nFilled = 0;
    while (nFilled < nLeft) {
        const UINT nBytes = m_pFile->Read(m_lpBufMax, m_nBufSize - nFilled);
        if (nBytes == 0)
            break;
        m_lpBufMax += nBytes;
        nFilled += nBytes;
    }
    // The file may have delivered more than was asked for, which stays buffered, or less, which
    // shortens the result.
    const UINT nCopy = std::min(nLeft, nFilled);
    std::memcpy(pOut, m_lpBufCur, nCopy);
    m_lpBufCur += nCopy;
    nLeft -= nCopy;
    return nMax - nLeft;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (lpBuf == nullptr || nMax == 0)
        return;
    CheckWritable();
    const auto* pIn = static_cast<const BYTE*>(lpBuf);
    // Tops up the buffer first. With 100 of 128 bytes used, writing 300 puts 28 here, flushes 128,
    // writes 256 directly and leaves 16 in the buffer.
    const UINT nCopy = std::min(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    std::memcpy(m_lpBufCur, pIn, nCopy);
    m_lpBufCur += nCopy;
    pIn += nCopy;
    nMax -= nCopy;
    if (nMax == 0)
        return;

    // Must precede the direct write, or the buffered bytes would land in the file after newer
    // ones.
    Flush();
    const UINT nDirect = nMax - nMax % m_nBufSize;
    if (nDirect != 0) {
        m_pFile->Write(pIn, nDirect);
        pIn += nDirect;
        nMax -= nDirect;
    }
    // The buffer is empty after the flush and the remainder is smaller than the buffer, so it
    // fits.
    std::memcpy(m_lpBufCur, pIn, nMax);
    m_lpBufCur += nMax;
}

template <class T>
void CArchive::WriteValue(T value)
{
    CheckWritable();
    // A value is not split between two flushes. The minimum buffer size guarantees room once the
    // buffer is empty.
    if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(T))
        Flush();
    // Lowest byte first whatever the machine's byte order: the WORD 0x1234 is stored as 34 12.
    for (size_t i = 0; i < sizeof(T); ++i)
        *m_lpBufCur++ = static_cast<BYTE>(value >> (8 * i));
}

template <class T>
T CArchive::ReadValue()
{
    if (!IsLoading())
        ThrowException(CArchiveException::writeOnly);
    const auto nAvailable = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
    // A value may straddle a refill: with 2 of 4 bytes buffered, 2 more are requested and
    // FillBuffer joins them up. It throws at the end of the file, so no partial value is returned.
    if (nAvailable < sizeof(T))
        FillBuffer(static_cast<UINT>(sizeof(T) - nAvailable));
    // The 32-bit accumulator limits T to four bytes.
    DWORD value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<DWORD>(*m_lpBufCur++) << (8 * i);
    return static_cast<T>(value);
}

CArchive& CArchive::operator<<(BYTE by)
{
    WriteValue<BYTE>(by);
    return *this;
}

CArchive& CArchive::operator<<(WORD w)
{
    WriteValue<WORD>(w);
    return *this;
}

CArchive& CArchive::operator<<(LONG l)
{
    // Stored by bit pattern, so -1 becomes four FF bytes and the cast on reading restores the
    // sign.
    WriteValue<DWORD>(static_cast<DWORD>(l));
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw)
{
    WriteValue<DWORD>(dw);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by)
{
    by = ReadValue<BYTE>();
    return *this;
}

CArchive& CArchive::operator>>(WORD& w)
{
    w = ReadValue<WORD>();
    return *this;
}

CArchive& CArchive::operator>>(LONG& l)
{
    l = static_cast<LONG>(ReadValue<DWORD>());
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    dw = ReadValue<DWORD>();
    return *this;
}

DWORD CArchive::ReadCount()
{
    const WORD wCount = ReadValue<WORD>();
    return wCount != kCountEscape ? wCount : ReadValue<DWORD>();
}

void CArchive::WriteCount(DWORD dwCount)
{
    // 65534 still takes two bytes. 65535 is the escape itself and so takes six, as does everything
    // above it.
    if (dwCount < kCountEscape) {
        WriteValue<WORD>(static_cast<WORD>(dwCount));
    } else {
        WriteValue<WORD>(kCountEscape);
        WriteValue<DWORD>(dwCount);
    }
}

UINT CArchive::NextMapIndex()
{
    if (m_nMapCount >= kMaxMapCount)
        ThrowException(CArchiveException::badIndex);
    return m_nMapCount++;
}

// Creates the map or array on first use and, for an object, gives it the next number. With null it
// does just the first part, which is how the readers and writers make sure the table exists.
// Number 0 is set aside for the null pointer in both directions.
void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring()) {
        if (!m_pStoreMap) {
            m_pStoreMap = std::make_unique<CMapPtrToPtr>(static_cast<int>(m_nGrowSize));
            m_pStoreMap->InitHashTable(m_nHashSize);
            (*m_pStoreMap)[nullptr] = FromIndex(0);
            m_nMapCount = 1;
        }
        if (pOb != nullptr)
            (*m_pStoreMap)[const_cast<CObject*>(pOb)] = FromIndex(NextMapIndex());
    } else {
        if (!m_pLoadArray) {
            m_pLoadArray = std::make_unique<CPtrArray>();
            m_pLoadArray->SetSize(1, static_cast<int>(m_nGrowSize));
            m_nMapCount = 1;
        }
        if (pOb != nullptr)
            m_pLoadArray->SetAtGrow(static_cast<int>(NextMapIndex()), const_cast<CObject*>(pOb));
    }
}

BOOL CArchive::ForgetObjectLoadedSince(const CObject* pOb, UINT nMark)
{
    if (!m_pLoadArray || pOb == nullptr)
        return FALSE;
    for (int nIndex = static_cast<int>(nMark); nIndex < m_pLoadArray->GetSize(); ++nIndex) {
        if (m_pLoadArray->GetAt(nIndex) == pOb) {
            // The slot is cleared rather than removed, so that later numbers keep their meaning. A
            // later reference to this number reads as null.
            m_pLoadArray->SetAt(nIndex, nullptr);
            return TRUE;
        }
    }
    return FALSE;
}

void* CArchive::LoadedEntry(DWORD nIndex) const
{
    if (!m_pLoadArray || nIndex >= static_cast<DWORD>(m_pLoadArray->GetSize()))
        ThrowException(CArchiveException::badIndex);
    return m_pLoadArray->GetAt(static_cast<int>(nIndex));
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    if (!IsLoading())
        ThrowException(CArchiveException::genericException);
    MapObject(nullptr);

    // Widens a short tag to the 32-bit form by moving its class bit to the top: 0x0005 stays 5 and
    // 0x8005 becomes 0x80000005. After 0x7FFF the next four bytes are the tag itself.
    const WORD wTag = ReadValue<WORD>();
    const DWORD obTag = wTag == kBigObjectTag ? ReadValue<DWORD>()
                                              : (static_cast<DWORD>(wTag & kClassTag) << 16) | (wTag & 0x7FFFu);
    // Without the class bit the tag names an earlier object or null. It goes back through pObTag
    // with a null class, so a caller that passed no pObTag cannot accept it.
    if ((obTag & kBigClassTag) == 0) {
        if (pObTag == nullptr)
            ThrowException(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    // Tested on the 16-bit tag, because 0xFFFF carries the class bit as well and would otherwise
    // pass for a class number.
    if (wTag == kNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (pClassRef == nullptr)
            ThrowException(CArchiveException::badClass);
        if (pClassRef->m_wSchema != nSchema)
            ThrowException(CArchiveException::badSchema);
        // The class takes its number before the object that follows, as in WriteClass.
        m_pLoadArray->SetAtGrow(static_cast<int>(NextMapIndex()), pClassRef);
    } else {
        const DWORD nClassIndex = obTag & ~kBigClassTag;
        void* pEntry = nClassIndex != 0 ? LoadedEntry(nClassIndex) : nullptr;
        // The number comes from the file and may name an object or nothing at all, so the entry
        // must be found in the class list before it is cast.
        if (!IsRegisteredClass(pEntry))
            ThrowException(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(pEntry);
        nSchema = pClassRef->m_wSchema;   // checked when the class was read
    }

    if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested))
        ThrowException(CArchiveException::badClass);
    if (pSchema != nullptr)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag != nullptr)
        *pObTag = obTag;
    return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    if (!IsLoading())
        ThrowException(CArchiveException::writeOnly);
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (pClassRef == nullptr) {
        void* pEntry = LoadedEntry(obTag);
        // The table holds classes as well as objects, and a class record must not be treated as a
        // CObject.
        if (IsRegisteredClass(pEntry))
            ThrowException(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(pEntry);
        if (pOb != nullptr && pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested))
            ThrowException(CArchiveException::badClass);
        return pOb;
    }

    std::unique_ptr<CObject> pOb(pClassRef->CreateObject());
    if (!pOb)
        ThrowException(CArchiveException::badClass);
    const int nIndex = static_cast<int>(NextMapIndex());
    // Registered before its contents are read, so that members can refer back to it, as in a
    // cycle. The unique_ptr still owns it until the read has succeeded.
    m_pLoadArray->SetAtGrow(nIndex, pOb.get());
    // Nested objects set their own schema while being read; the saved value is put back on success
    // and on failure.
    const UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        m_pLoadArray->SetAt(nIndex, nullptr);   // the object dies with the failed read
        m_nObjectSchema = nSchemaSave;
        throw;
    }
    m_nObjectSchema = nSchemaSave;
    // Ownership of a newly read object passes to the caller, whereas a back-reference above
    // returns a pointer that was already handed out.
    return pOb.release();
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    // A class that no reader could find again is refused here rather than
    // written into an archive that cannot be read.
    const size_t nNameLength = std::strlen(pClassRef->m_lpszClassName);
    if (pClassRef->m_wSchema == AFX_SCHEMA_NONE || nNameLength > kMaxClassNameLength)
        ThrowException(CArchiveException::badClass);

    void* pIndex = nullptr;
    // Needs the map to exist; WriteObject sees to that before it calls here.
    if (m_pStoreMap->Lookup(const_cast<CRuntimeClass*>(pClassRef), pIndex)) {
        const DWORD nIndex = ToIndex(pIndex);
        // The largest short tag is 0x8000 | 0x7FFE = 0xFFFE, so a class number can never look like
        // kNewClassTag.
        if (nIndex < kBigObjectTag) {
            WriteValue<WORD>(static_cast<WORD>(kClassTag | nIndex));
        } else {
            WriteValue<WORD>(kBigObjectTag);
            WriteValue<DWORD>(kBigClassTag | nIndex);
        }
        return;
    }
    // The first use of a class spells it out. A class "CFoo" of schema 1 gives FF FF, 01 00, 04 00
    // and then the four letters without a NUL.
    WriteValue<WORD>(kNewClassTag);
    WriteValue<WORD>(static_cast<WORD>(pClassRef->m_wSchema));
    WriteValue<WORD>(static_cast<WORD>(nNameLength));
    Write(pClassRef->m_lpszClassName, static_cast<UINT>(nNameLength));
    (*m_pStoreMap)[const_cast<CRuntimeClass*>(pClassRef)] = FromIndex(NextMapIndex());
}

void CArchive::WriteObject(const CObject* pOb)
{
    if (!IsStoring())
        ThrowException(CArchiveException::readOnly);
    MapObject(nullptr);
    if (pOb == nullptr) {
        WriteValue<WORD>(kNullTag);
        return;
    }
    void* pIndex = nullptr;
    // An object already written is stored as its number, so shared pointers and cycles are kept
    // and the contents appear once.
    if (m_pStoreMap->Lookup(const_cast<CObject*>(pOb), pIndex)) {
        const DWORD nIndex = ToIndex(pIndex);
        if (nIndex < kBigObjectTag) {
            WriteValue<WORD>(static_cast<WORD>(nIndex));
        } else {
            WriteValue<WORD>(kBigObjectTag);
            WriteValue<DWORD>(nIndex);
        }
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // Comes after the class and before the contents, in step with ReadObject. The first object
    // written gets 2, after its class with 1; a second of the same class is written with class tag
    // 0x8001 and gets the next free number.
    MapObject(pOb);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

} // namespace tv
