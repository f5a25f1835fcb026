#pragma once
// The spanner data of accelerando lines: a tempo change from a begin value
// to an end value.

#include "Score/LongChunk.h"

namespace tv {

struct tagBeginEndValues {
    int nBegin = 0;
    int nEnd = 0;
    bool operator==(const tagBeginEndValues&) const = default;
};

class CTempoChunkData : public CLongChunkData {
public:
    static BOOL MatchesTag(LONG tag) { return tag == TAG_ACCELERANDO; }

    int GetBeginValue() const { return m_values.nBegin; }
    int GetEndValue() const { return m_values.nEnd; }
    void SetBeginValue(int nValue) { m_values.nBegin = nValue; }
    void SetEndValue(int nValue) { m_values.nEnd = nValue; }
    tagBeginEndValues GetBeginEndValues() const { return m_values; }
    void SetBeginEndValues(const tagBeginEndValues& values) { m_values = values; }

protected:
    using CLongChunkData::CLongChunkData;

private:
    tagBeginEndValues m_values;
};

} // namespace tv
