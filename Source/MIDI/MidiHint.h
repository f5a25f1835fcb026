#pragma once
// The records that tell the MIDI views of inserted and removed parts and
// tracks, and that scroll the views of one part together. They live on the
// stack of the operation that sends them; the code is also passed as the
// hint number.

#include "Mac/MacMFC/Object.h"

namespace tv {

class CMidiPart;
class CMidiTrack;

// A CObject, so that the views' update takes it as its hint object.
class CMidiHint : public CObject {
public:
    enum Code {
        trackRemoving = 4,
        trackRemoved = 5,
        trackInserted = 6,
        partRemoving = 7,
        partRemoved = 8,
        partInserted = 9,
        // A view of a part scrolled to a time: the part's other views follow.
        synchronize = 11,
        // A track started or stopped playing notes on an instrument.
        instrumentsChanged = 19,
    };

    explicit CMidiHint(int nCode) : m_nCode(nCode) {}
    ~CMidiHint() override = default;
    int GetCode() const { return m_nCode; }

private:
    int m_nCode;
};

class CMidiTrackInsertHint : public CMidiHint {
public:
    explicit CMidiTrackInsertHint(CMidiTrack* pTrack) : CMidiHint(trackInserted), m_pTrack(pTrack) {}
    CMidiTrack* GetTrack() const { return m_pTrack; }

private:
    CMidiTrack* m_pTrack;
};

class CMidiTrackRemoveHint : public CMidiHint {
public:
    CMidiTrackRemoveHint(int nCode, CMidiTrack* pTrack, int nTrackId) : CMidiHint(nCode), m_pTrack(pTrack), m_nTrackId(nTrackId) {}
    CMidiTrack* GetTrack() const { return m_pTrack; }
    int GetTrackId() const { return m_nTrackId; }

private:
    CMidiTrack* m_pTrack;
    int m_nTrackId;
};

class CMidiPartInsertHint : public CMidiHint {
public:
    explicit CMidiPartInsertHint(CMidiPart* pPart) : CMidiHint(partInserted), m_pPart(pPart) {}
    CMidiPart* GetPart() const { return m_pPart; }

private:
    CMidiPart* m_pPart;
};

class CMidiPartRemoveHint : public CMidiHint {
public:
    CMidiPartRemoveHint(int nCode, CMidiPart* pPart, int nPartId) : CMidiHint(nCode), m_pPart(pPart), m_nPartId(nPartId) {}
    CMidiPart* GetPart() const { return m_pPart; }
    int GetPartId() const { return m_nPartId; }

private:
    CMidiPart* m_pPart;
    int m_nPartId;
};

// Sent by a MIDI view (the sender) while views follow each other; a view
// of the same part scrolls to a time that is not negative.
class CSynchronizeHint : public CMidiHint {
public:
    CSynchronizeHint(int nPartId, int nTime) : CMidiHint(synchronize), m_nTime(nTime), m_nPartId(nPartId) {}

    int GetTime() const { return m_nTime; }
    int GetPartId() const { return m_nPartId; }

private:
    int m_nTime;
    int m_nPartId;
};

} // namespace tv
