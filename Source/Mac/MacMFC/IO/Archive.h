#pragma once
// Buffered serialisation stream over a CFile: little-endian values, element
// counts and object references. Errors are thrown as CArchiveException; the
// file's own errors pass through as CFileException.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/String.h"

#include <memory>

namespace tv {

class CDocument;
class CFile;
class CMapPtrToPtr;
class CPtrArray;

class CArchive {
public:
    enum Mode : UINT {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4,
    };

    // A buffer below 128 bytes is raised to 128, and a caller buffer is then
    // not used. The caller buffer stays the caller's.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Flushes unless bNoFlushOnDelete is set or the archive is closed; a
    // failure there cannot be reported, so a writer calls Close.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Flushes and lets go of the file.
    void Close();
    // Storing: writes the buffered bytes. Loading: moves the file back over
    // the bytes buffered but not read.
    void Flush();
    // Makes the buffer hold nBytesNeeded more bytes than it does unread;
    // endOfFile when the file has fewer.
    void FillBuffer(UINT nBytesNeeded);

    // The number of bytes delivered; short at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // A count is 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
    DWORD ReadCount();
    void WriteCount(DWORD dwCount);

    // Reads a class tag. A new class is looked up by name among the
    // registered classes (badClass when none has it, badSchema when its
    // schema differs). An object tag goes to *pObTag with a null result;
    // without pObTag it is badIndex. With a requested class, a class not
    // derived from it is badClass. The schema goes to *pSchema, else to
    // m_nObjectSchema.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    // A new object of the class read, filled by its Serialize, or one read
    // before. The caller owns new objects.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    // Null, a reference to an object written before, or its class and its
    // Serialize. Only serialisable classes can be written.
    void WriteObject(const CObject* pOb);
    // Gives the object the next index, as reading or writing it would.
    void MapObject(const CObject* pOb);
    // Marks where the objects that a read of several objects creates begin.
    UINT GetLoadMark() const { return m_nMapCount; }
    // When the object was created by a read since the mark, forgets its map
    // entry (a later reference reads as null) and answers TRUE: the caller
    // frees it. FALSE for an object read before the mark.
    BOOL ForgetObjectLoadedSince(const CObject* pOb, UINT nMark);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);

    CDocument* m_pDocument = nullptr;   // the document being read, set by the caller
    UINT m_nObjectSchema = 0xFFFFFFFF;  // none
    CString m_strFileName;              // names the file in exceptions

private:
    template <class T>
    void WriteValue(T value);
    template <class T>
    T ReadValue();
    void WriteClass(const CRuntimeClass* pClassRef);
    // The next object-map index; badIndex when the map is full.
    UINT NextMapIndex();
    // The object map entry of a tag; badIndex when there is none.
    void* LoadedEntry(DWORD nIndex) const;
    [[noreturn]] void ThrowException(int cause) const;
    // readOnly when loading, a generic error once closed.
    void CheckWritable() const;

    UINT m_nMode;
    CFile* m_pFile;
    UINT m_nBufSize;
    std::unique_ptr<BYTE[]> m_pOwnBuf;   // null when the caller's buffer is used
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;

    // Index 0 stands for null; classes and objects share the numbering.
    std::unique_ptr<CPtrArray> m_pLoadArray;
    std::unique_ptr<CMapPtrToPtr> m_pStoreMap;
    UINT m_nMapCount = 0;
    UINT m_nGrowSize;
    UINT m_nHashSize = 137;
};

} // namespace tv
