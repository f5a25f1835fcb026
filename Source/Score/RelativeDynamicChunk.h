#pragma once
// The spanner data of crescendo lines and hairpins: a change of loudness
// from a begin level to an end level, in per mille.

#include "Score/TempoChunk.h"

namespace tv {

class CRelativeDynamicChunkData : public CLongChunkData {
public:
    static BOOL MatchesTag(LONG tag) { return tag == TAG_CRESCENDO || tag == TAG_HAIRPIN; }

    int GetBeginPermill() const { return m_permill.nBegin; }
    int GetEndPermill() const { return m_permill.nEnd; }
    void SetBeginPermill(int nValue) { m_permill.nBegin = nValue; }
    void SetEndPermill(int nValue) { m_permill.nEnd = nValue; }
    tagBeginEndValues GetBeginEndPermill() const { return m_permill; }
    void SetBeginEndPermill(const tagBeginEndValues& permill) { m_permill = permill; }

protected:
    using CLongChunkData::CLongChunkData;

private:
    tagBeginEndValues m_permill;
};

} // namespace tv
