#pragma once
// Atoms over parts and staves: part and staff insert and delete, and the settings
// of a part (name, page list, header parameters) and of a staff (group
// flags, percussion map, name and abbreviation, template). A part's path
// names the part; a staff's path names part and staff.

#include "Mac/MacMFC/String.h"
#include "Score/Part.h"
#include "Score/PercussionMap.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Undo/ScoreAtomOperation.h"
#include "Undo/ScoreSettingsOperations.h"
#include "Undo/ValueChangeOperation.h"

namespace tv {

class CPart;
class CStaff;

class COpPartDel;
class COpStaffDel;

// The ids a part is made with: its own, then those of its first staff,
// first system, that system's measure and its two barlines.
struct tagPartIds {
    int nPartId;
    int nStaffId;
    int nSystemId;
    int nMeasureId;
    int nLeftBarlineId;
    int nRightBarlineId;
};

// A new part with one staff and one system of the ids at the index
// (CScore::InsertPartAt). It holds the score rather than a path.
class COpPartIns : public CScoreSettingsOperation {
public:
    COpPartIns(CScore* pScore, int nIndex, int nPartId, int nStaffId, int nSystemId, int nMeasureId,
               int nLeftBarlineId, int nRightBarlineId);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpPartDel;
    COpPartIns(CScore* pScore, int nIndex, const tagPartIds& ids);

    int m_nIndex;
    tagPartIds m_ids;
};

// Removes and deletes the part at its index (CScore::RemovePartAt); the
// caller first empties it down to one staff and one system and records its
// settings, so that the inverse insert and their inverses restore it.
class COpPartDel : public CScoreSettingsOperation {
public:
    explicit COpPartDel(CPart* pPart);

    std::unique_ptr<COperation> CreateInverse() const override;
    // FALSE, changing nothing, when the part at the index is not the one
    // recorded.
    BOOL Apply() override;

private:
    friend class COpPartIns;
    COpPartDel(CScore* pScore, int nIndex, const tagPartIds& ids);

    int m_nIndex;
    tagPartIds m_ids;
};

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

// The atoms that set a value of one staff or one part.
class COpStaffBase : public CScoreAtomOperation {
public:
    using Target = CStaff;

protected:
    COpStaffBase(CStaff* pStaff, int nMergeKey);
    COpStaffBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    // The staff the path names; null when it does not resolve.
    CStaff* GetTarget();
};

class COpPartBase : public CScoreAtomOperation {
public:
    using Target = CPart;

protected:
    COpPartBase(CPart* pPart, int nMergeKey);
    COpPartBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey) {}

    // The part the path names; null when it does not resolve.
    CPart* GetTarget();
};

// The values whose setters CStaff and CPart keep for this table.
struct CPartStaffValueAtoms {
    using COpStaffBracketing = CValueChangeOperation<COpStaffBase, &CStaff::GetFlags, &CStaff::SetFlags>;
    using COpStaffDrumSet = CValueChangeOperation<COpStaffBase, &CStaff::GetPercussionMap, &CStaff::SetPercussionMap>;
    // The instrument-template index (CStaff::SetTemplateIndex, which keeps
    // only indices of the score's templates).
    using COpStaffTemplate = CValueChangeOperation<COpStaffBase, &CStaff::GetTemplateIndex, &CStaff::SetTemplateIndex>;
    using COpPartName = CValueChangeOperation<COpPartBase, &CPart::GetName, &CPart::SetNameText>;
    // Header switches 0 and 1, header distances 2 and 3 (CPart::ApplyParam).
    using COpPartParam = CValueChangeOperation<COpPartBase, &CPart::GetParam, &CPart::ApplyParam>;
    using COpStaffVoiceInstr =
        CValueChangeOperation<COpStaffBase, &CStaff::GetVoiceProgram, &CStaff::SetVoiceProgram>;
};
using COpStaffBracketing = CPartStaffValueAtoms::COpStaffBracketing;
using COpStaffDrumSet = CPartStaffValueAtoms::COpStaffDrumSet;
using COpStaffTemplate = CPartStaffValueAtoms::COpStaffTemplate;
using COpPartName = CPartStaffValueAtoms::COpPartName;
using COpPartParam = CPartStaffValueAtoms::COpPartParam;

// The staff's own name and abbreviation; empty texts follow the template.
struct tagStaffNameAbbr {
    CString strName;
    CString strAbbreviation;
};
tagStaffNameAbbr GetStaffNameAbbr(const CStaff& staff);
void SetStaffNameAbbr(CStaff& staff, const tagStaffNameAbbr& texts);
using COpStaffNameAbbr = CValueChangeOperation<COpStaffBase, &GetStaffNameAbbr, &SetStaffNameAbbr>;

// The program byte of one voice (255: the template's).
using COpStaffVoiceInstr = CPartStaffValueAtoms::COpStaffVoiceInstr;

// The MIDI settings of one voice, read and replaced whole.
tagVoiceInstrumentSettings GetStaffVoiceSettings(const CStaff& staff, int nVoice);
void SetStaffVoiceSettings(CStaff& staff, int nVoice, const tagVoiceInstrumentSettings& settings);
using COpStaffVoiceSettings = CValueChangeOperation<COpStaffBase, &GetStaffVoiceSettings, &SetStaffVoiceSettings>;

// The part's page list, read and replaced whole.
const CScorePageList& GetPartPageList(const CPart& part);
void SetPartPageList(CPart& part, const CScorePageList& pages);
using COpPartPageTemplates = CValueChangeOperation<COpPartBase, &GetPartPageList, &SetPartPageList>;

} // namespace tv
