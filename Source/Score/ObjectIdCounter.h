#pragma once
// The next-object-id counter of one document. Objects created directly and
// the operation manager's NextObjectId both take their ids from it, so ids
// stay unique within the document. It is held by the document and handed
// around by pointer; it is never copied.

namespace tv {

class CObjectIdCounter {
public:
    CObjectIdCounter() = default;
    explicit CObjectIdCounter(int nValue) : m_nValue(nValue) {}
    CObjectIdCounter(const CObjectIdCounter&) = delete;
    CObjectIdCounter& operator=(const CObjectIdCounter&) = delete;

    // Advances the counter and answers its new value: the next free id.
    int Next() { return ++m_nValue; }
    // The last id given out (0 before the first).
    int GetValue() const { return m_nValue; }
    // A new document, or a clone target, starts again from 0.
    void SetValue(int nValue) { m_nValue = nValue; }

private:
    int m_nValue = 0;
};

} // namespace tv
