/*
 * Each atom here takes the new value from its caller and reads the old one from the score in its
 * constructor, so it must be built before the setting changes. Apply writes the new value to the
 * score, and CreateInverse makes an atom of the same class that writes the old one. No path is
 * resolved, and Apply reports TRUE in each case.
 */
#include "Undo/ScoreSettingsOperations.h"

#include "Score/Part.h"
#include "Score/Score.h"

namespace tv {

COpScoreDefaultTempo::COpScoreDefaultTempo(CScore* pScore, int nBeatUnit, int nDots, int nBeatsPerMinute)
    : CScoreSettingsOperation(pScore), m_nBeatUnit(nBeatUnit), m_nDots(nDots), m_nBeatsPerMinute(nBeatsPerMinute)
{
    pScore->GetDefaultTempo(m_nOldBeatUnit, m_nOldDots, m_nOldBeatsPerMinute);
}

// With a tempo going from 120 to 90, an inverse built after Apply writes 120 and records 90 as its
// old value. Built before Apply it would record 120, and its own inverse could not bring 90 back.
std::unique_ptr<COperation> COpScoreDefaultTempo::CreateInverse() const
{
    return std::make_unique<COpScoreDefaultTempo>(m_pScore, m_nOldBeatUnit, m_nOldDots, m_nOldBeatsPerMinute);
}

BOOL COpScoreDefaultTempo::Apply()
{
    m_pScore->ApplyDefaultTempo(m_nBeatUnit, m_nDots, m_nBeatsPerMinute);
    return TRUE;
}

// The old value is read under the same kind that Apply writes, so the inverse needs no other key.
COpScoreParam::COpScoreParam(CScore* pScore, int nKind, int nValue)
    : CScoreSettingsOperation(pScore), m_nKind(nKind), m_nValue(nValue), m_nOldValue(pScore->GetParam(nKind))
{
}

std::unique_ptr<COperation> COpScoreParam::CreateInverse() const
{
    return std::make_unique<COpScoreParam>(m_pScore, m_nKind, m_nOldValue);
}

BOOL COpScoreParam::Apply()
{
    m_pScore->ApplyParam(m_nKind, m_nValue);
    return TRUE;
}

COpScoreTextStylesChange::COpScoreTextStylesChange(CScore* pScore, const CETextStyleMgr& styles)
    : CScoreSettingsOperation(pScore), m_styles(styles), m_oldStyles(pScore->GetTextStyles())
{
}

std::unique_ptr<COperation> COpScoreTextStylesChange::CreateInverse() const
{
    return std::make_unique<COpScoreTextStylesChange>(m_pScore, m_oldStyles);
}

BOOL COpScoreTextStylesChange::Apply()
{
    m_pScore->GetTextStyles().Copy(m_styles);
    return TRUE;
}

// Both sets are copies owned by the atom, so the caller may change or drop its own set afterwards.
COpScoreVoicesChange::COpScoreVoicesChange(CScore* pScore, const CInstrumentTemplateSet& templates)
    : CScoreSettingsOperation(pScore),
      m_pTemplates(std::make_unique<CInstrumentTemplateSet>(templates)),
      m_pOldTemplates(std::make_unique<CInstrumentTemplateSet>(pScore->GetInstrumentTemplates()))
{
}

std::unique_ptr<COperation> COpScoreVoicesChange::CreateInverse() const
{
    return std::make_unique<COpScoreVoicesChange>(m_pScore, *m_pOldTemplates);
}

BOOL COpScoreVoicesChange::Apply()
{
    m_pScore->SetInstrumentTemplates(*m_pTemplates);
    return TRUE;
}

namespace {

// Gives 0 for no part, the same mark that Apply turns back into a null pointer.
int PartId(const CPart* pPart)
{
    return pPart ? pPart->GetObjectId() : 0;
}

} // namespace

COpScoreDrumTrack::COpScoreDrumTrack(CScore* pScore, const CAutoDrumTrack& drumTrack, int nPartId)
    : CScoreSettingsOperation(pScore),
      m_drumTrack(drumTrack),
      m_nPartId(nPartId),
      m_oldDrumTrack(pScore->GetDrumTrack()),
      m_nOldPartId(PartId(pScore->GetDrumTrackPart()))
{
}

std::unique_ptr<COperation> COpScoreDrumTrack::CreateInverse() const
{
    return std::make_unique<COpScoreDrumTrack>(m_pScore, m_oldDrumTrack, m_nOldPartId);
}

BOOL COpScoreDrumTrack::Apply()
{
    // The part is looked up anew on each apply, so a part re-created under the same id is found.
    m_pScore->ApplyDrumTrack(&m_drumTrack, m_nPartId != 0 ? m_pScore->FindPartById(m_nPartId) : nullptr);
    return TRUE;
}

COpScoreTitleComposer::COpScoreTitleComposer(CScore* pScore, const CString& strTitle, const CString& strComposer)
    : CScoreSettingsOperation(pScore),
      m_strTitle(strTitle),
      m_strOldTitle(pScore->GetTitle()),
      m_strComposer(strComposer),
      m_strOldComposer(pScore->GetComposer())
{
}

std::unique_ptr<COperation> COpScoreTitleComposer::CreateInverse() const
{
    // Copying and swapping leaves the score unread, so this inverse is the same before and after
    // Apply: "A" to "B" becomes "B" to "A".
    auto pInverse = std::make_unique<COpScoreTitleComposer>(*this);
    std::swap(pInverse->m_strTitle, pInverse->m_strOldTitle);
    std::swap(pInverse->m_strComposer, pInverse->m_strOldComposer);
    return pInverse;
}

BOOL COpScoreTitleComposer::Apply()
{
    m_pScore->SetTitle(m_strTitle);
    m_pScore->SetComposer(m_strComposer);
    return TRUE;
}

} // namespace tv
