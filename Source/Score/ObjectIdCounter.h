#pragma once
// The next-object-id counter of one document. Objects created directly and
// the operation manager's NextObjectId both take their ids from it, so ids
// stay unique within the document. It is held by the document and handed
// around by pointer; it is never copied. Recognition workers building page
// scores on their own threads share one counter, so taking an id is a
// single atomic step.

#include <atomic>

namespace tv {

class CObjectIdCounter {
public:
    CObjectIdCounter() = default;
    explicit CObjectIdCounter(int nValue) : m_nValue(nValue) {}
    CObjectIdCounter(const CObjectIdCounter&) = delete;
    CObjectIdCounter& operator=(const CObjectIdCounter&) = delete;

    // Advances the counter and answers its new value: the next free id.
    int Next() { return m_nValue.fetch_add(1) + 1; }
    // The last id given out (0 before the first).
    int GetValue() const { return m_nValue.load(); }
    // A new document, or a clone target, starts again from 0.
    void SetValue(int nValue) { m_nValue.store(nValue); }

private:
    std::atomic<int> m_nValue{0};
};

} // namespace tv
