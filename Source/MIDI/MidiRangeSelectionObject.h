#pragma once
// A MIDI object that holds children of the same contract (the document its
// parts, a part its tracks, a track its measures) and a marked time range.
// The seven operations pass each call to the children in order, skipping
// empty entries; a subclass names its children and the tick at which its
// content ends.

#include "MIDI/MidiObject.h"

namespace tv {

class CMidiRangeSelectionObject : public CMidiObject {
public:
    using CMidiObject::CMidiObject;

    virtual void SelectAll(BOOL bSelf);
    virtual void DeselectAll(BOOL bSelf);
    // A range that starts at or past the end is stored as none (-1, -1);
    // the object is marked either way and the children get the stored range.
    virtual void MarkRange(int nFirstTick, int nLastTick, int nMask);
    virtual void MarkAll(BOOL bSelf);
    virtual void UnmarkAll(BOOL bSelf);
    virtual void SetSelStateAll(BYTE byState, BOOL bSelf);
    virtual void CommitMarkAll(BOOL bSelf);

    int GetRangeFirstTick() const { return m_nRangeFirst; }
    int GetRangeLastTick() const { return m_nRangeLast; }

protected:
    void SetRange(int nFirstTick, int nLastTick)
    {
        m_nRangeFirst = nFirstTick;
        m_nRangeLast = nLastTick;
    }
    virtual int GetRangeChildCount() const = 0;
    virtual CMidiRangeSelectionObject* GetRangeChild(int nIndex) const = 0;
    virtual int GetRangeEndTick() const = 0;

private:
    template <typename F>
    void ForEachChild(F f) const;
    void ClearRange() { m_nRangeFirst = m_nRangeLast = -1; }

    int m_nRangeFirst = -1;
    int m_nRangeLast = -1;
};

} // namespace tv
