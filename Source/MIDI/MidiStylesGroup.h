#pragma once
// Playback styles (swing, random timing and the like) and the styles group
// that the document, each part and each track own. A style may sit in
// several groups; each group that lists it holds one count, and the last
// release deletes it.

#include "MIDI/MidiNoteGroup.h"

#include <vector>

namespace tv {

class CMidiStyle : public CMidiNormalEventAddingGroup {
public:
    // Kinds from kindSwing on.
    explicit CMidiStyle(int nKind) : CMidiNormalEventAddingGroup(nKind, 0) {}

    // What the first data field means belongs to the style; the groups
    // only copy it.
    int GetData() const { return m_nData; }
    void SetData(int nData) { m_nData = nData; }
    void AddRef() { ++m_nRefCount; }
    // The count left; the caller deletes the style below 1.
    int ReleaseRef() { return --m_nRefCount; }
    int GetRefCount() const { return m_nRefCount; }

    void Render(CMidiMeasure* /*pMeasure*/) override {}
    // Before the measure's groups render, and after them.
    virtual void ApplyToMeasure(CMidiMeasure* /*pMeasure*/) {}
    virtual void PostRender(CMidiMeasure* /*pMeasure*/) {}

protected:
    // Queues the measure, and the track's measure before it when the first
    // or the last vertical event of the measure holds a chunk the style
    // plays in any voice: a note there may pair or move across the bar line.
    void InvalidateWithPrevious(CMidiMeasure* pMeasure, BOOL (*pPlays)(const CDurationChunk*));

private:
    int m_nData = 0;
    int m_nRefCount = 0;
};

class CMidiStylesGroup : public CMidiNormalEventAddingGroup {
public:
    CMidiStylesGroup() : CMidiNormalEventAddingGroup(kindStyles, 0) {}
    ~CMidiStylesGroup() override { ReleaseStyles(); }

    // Takes a count; the random style goes last, any other first. The
    // style takes the data of the group's first style.
    void AddStyle(CMidiStyle* pStyle);
    // Releases its own styles, then takes every style of the other group.
    void CopyStyles(const CMidiStylesGroup& other);
    CMidiStyle* FindStyle(int nKind) const;
    // The first style of the kind leaves; nothing when none has it.
    void RemoveStyle(int nKind);
    void ReleaseStyles();
    int GetCount() const { return static_cast<int>(m_styles.size()); }
    CMidiStyle* GetStyle(int nIndex) const { return m_styles[static_cast<size_t>(nIndex)]; }

    // Each runs the same step of every style in list order.
    void Render(CMidiMeasure* pMeasure) override;
    void ApplyToMeasure(CMidiMeasure* pMeasure);
    void PostRender(CMidiMeasure* pMeasure);

private:
    static void Release(CMidiStyle* pStyle);

    std::vector<CMidiStyle*> m_styles;
};

} // namespace tv
