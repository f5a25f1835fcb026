#pragma once
// What a copy gathers from the score model: the chunks to be copied and
// the measures copied whole. The view's selection collects this way; the
// model only adds to it.

namespace tv {

class CChunk;
class CMeasure;

class ISelectionCollector {
public:
    virtual void AddChunk(CChunk* pChunk) = 0;
    virtual void AddMeasure(CMeasure* pMeasure) = 0;

protected:
    ~ISelectionCollector() = default;
};

} // namespace tv
