#pragma once
// Atoms over parts and staves: staff insert and delete, and the settings
// of a part (name, page list, header parameters) and of a staff (group
// flags, percussion map, name and abbreviation, template). A part's path
// names the part; a staff's path names part and staff.

#include "Mac/MacMFC/String.h"
#include "Score/PercussionMap.h"
#include "Score/ScorePageList.h"
#include "Undo/ScoreAtomOperation.h"

namespace tv {

class CPart;
class CStaff;

class COpStaffDel;

// A staff of the id and kind at the index, without measures
// (CSystemManager::CreateStaff).
class COpStaffIns : public CScoreAtomOperation {
public:
    COpStaffIns(CPart* pPart, int nIndex, int nStaffId, int nKind);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpStaffDel;
    COpStaffIns(const CScoreAtomOperation& source, int nStaffId, int nIndex, int nKind);

    int m_nStaffId;
    int m_nIndex;
    int m_nKind;
};

// Removes and deletes the staff (CSystemManager::RemoveStaff); the caller
// records the deletion of its measures and its settings first.
class COpStaffDel : public CScoreAtomOperation {
public:
    explicit COpStaffDel(CStaff* pStaff);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpStaffIns;
    COpStaffDel(const CScoreAtomOperation& source, int nStaffId, int nIndex, int nKind);

    int m_nIndex;
    int m_nKind;
};

class COpStaffBracketing : public CScoreAtomOperation {
public:
    COpStaffBracketing(CStaff* pStaff, int nFlags);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpStaffBracketing(const COpStaffBracketing& source, int nOld, int nNew);

    int m_nOld;
    int m_nNew;
};

class COpStaffDrumSet : public CScoreAtomOperation {
public:
    COpStaffDrumSet(CStaff* pStaff, const PercussionMap& map);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpStaffDrumSet(const COpStaffDrumSet& source, const PercussionMap& oldMap, const PercussionMap& newMap);

    PercussionMap m_old;
    PercussionMap m_new;
};

// The staff's own name and abbreviation; empty texts follow the template.
class COpStaffNameAbbr : public CScoreAtomOperation {
public:
    COpStaffNameAbbr(CStaff* pStaff, const CString& strName, const CString& strAbbreviation);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpStaffNameAbbr(const COpStaffNameAbbr& source, const CString& strOldName, const CString& strOldAbbreviation,
                     const CString& strNewName, const CString& strNewAbbreviation);

    CString m_strOldName;
    CString m_strOldAbbreviation;
    CString m_strNewName;
    CString m_strNewAbbreviation;
};

// The instrument-template index (CStaff::SetTemplateIndex, which keeps
// only indices of the score's templates).
class COpStaffTemplate : public CScoreAtomOperation {
public:
    COpStaffTemplate(CStaff* pStaff, int nIndex);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpStaffTemplate(const COpStaffTemplate& source, int nOld, int nNew);

    int m_nOld;
    int m_nNew;
};

class COpPartName : public CScoreAtomOperation {
public:
    COpPartName(CPart* pPart, const CString& strName);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpPartName(const COpPartName& source, const CString& strOld, const CString& strNew);

    CString m_strOld;
    CString m_strNew;
};

class COpPartPageTemplates : public CScoreAtomOperation {
public:
    COpPartPageTemplates(CPart* pPart, const CScorePageList& pages);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpPartPageTemplates(const COpPartPageTemplates& source, const CScorePageList& oldPages,
                         const CScorePageList& newPages);

    CScorePageList m_old;
    CScorePageList m_new;
};

// Header switches 0 and 1, header distances 2 and 3 (CPart::ApplyParam).
class COpPartParam : public CScoreAtomOperation {
public:
    COpPartParam(CPart* pPart, int nKind, int nValue);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    COpPartParam(const COpPartParam& source, int nOld, int nNew);

    int m_nKind;
    int m_nOld;
    int m_nNew;
};

} // namespace tv
