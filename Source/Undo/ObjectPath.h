#pragma once
// Paths of object ids from a model's root down to one object, and the lookups
// that resolve them. Atoms keep paths, not pointers, across steps: an object
// deleted and re-created under its old id is found again.
//
// Pointers are untyped here: the levels hold different model classes, and
// the concrete operation that owns a path knows which class each level is.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CMeasure;
class CPart;
class CStaff;

// The lookups of a score path; the score implements them.
class CScorePathRoot {
public:
    virtual ~CScorePathRoot() = default;

    virtual void* FindPart(int nId) = 0;
    virtual void* FindStaffById(void* pPart, int nId) = 0;
    virtual void* FindSystemById(void* pPart, int nId) = 0;
    virtual void* FindMeasureById(void* pSystem, int nId) = 0;
    virtual void* FindChunkById(void* pMeasure, int nId) = 0;
    // A child of a chunk (or of a chunk's child) by id.
    virtual void* FindChildById(void* pParent, int nId) = 0;
};

// The lookups of a MIDI path; the MIDI model implements them.
class CMidiPathRoot {
public:
    virtual ~CMidiPathRoot() = default;

    virtual void* FindPartById(int nId) = 0;
    virtual void* FindTrackById(void* pPart, int nId) = 0;
    virtual void* FindSystemById(void* pPart, int nId) = 0;
    virtual void* FindSystemMeasureById(void* pSystem, int nId) = 0;
    virtual void* FindTrackMeasureById(void* pTrack, int nId) = 0;
    virtual void* FindEventById(void* pMeasure, int nId) = 0;
    // The event anywhere in the track, with its measure and that measure's
    // system; null when the track does not hold it.
    virtual void* FindTrackEventById(void* /*pTrack*/, int /*nId*/, void** /*ppMeasure*/, void** /*ppSystem*/)
    {
        return nullptr;
    }
};

struct CScoreObjectPath {
    enum Level { levelPart, levelSystem, levelStaff, levelMeasure, levelChunk, levelStem, levelNote, levelCount };

    int m_nIds[levelCount] = {};
    void* m_pObjects[levelCount] = {};

    // Fills the pointers of the levels it reaches; levels the path does not
    // use keep their pointers. nDepth: levels below the measure (0 to 3).
    BOOL Resolve(CScorePathRoot* pRoot, int nDepth);
    BOOL HasSameIds(const CScoreObjectPath& other) const;

    CPart* GetPart() const { return static_cast<CPart*>(m_pObjects[levelPart]); }
    CStaff* GetStaff() const { return static_cast<CStaff*>(m_pObjects[levelStaff]); }
    CMeasure* GetMeasure() const { return static_cast<CMeasure*>(m_pObjects[levelMeasure]); }
};

// Depths of Resolve: the levels below the measure a path reaches.
constexpr int DEPTH_MEASURE = 0;
constexpr int DEPTH_CHUNK = 1;
constexpr int DEPTH_EVENT = 1;
constexpr int DEPTH_STEM = 2;
constexpr int DEPTH_NOTE = 3;

struct CMidiObjectPath {
    enum Level { levelPart, levelSystem, levelTrack, levelMeasure, levelEvent, levelCount };

    int m_nIds[levelCount] = {};
    void* m_pObjects[levelCount] = {};

    // nDepth: the deepest level resolved (0 part ... 4 event).
    BOOL Resolve(CMidiPathRoot* pRoot, int nDepth);
    BOOL HasSameIds(const CMidiObjectPath& other) const;
};

} // namespace tv
