#pragma once
// Atoms that change settings of the whole score: default tempo, the score
// parameter, text styles, instrument templates ("voices"), the automatic
// drum track and the header texts. They hold the score itself rather than
// a path: a score lives as long as its document and the history that holds
// them. Except for the header texts, an inverse reads its old value from
// the score when it is built.

#include "Mac/MacMFC/String.h"
#include "Score/AutoDrumTrack.h"
#include "Score/ETextStyleMgr.h"
#include "Score/InstrumentTemplateSet.h"
#include "Undo/ScoreAtomOperation.h"

#include <memory>

namespace tv {

class CScore;

class CScoreSettingsOperation : public CScoreAtomOperation {
public:
    // No path to bind or refresh.
    void Prepare() override {}
    void Bind(COperationDocument&) override {}

protected:
    explicit CScoreSettingsOperation(CScore* pScore) : m_pScore(pScore) {}

    CScore* m_pScore;
};

class COpScoreDefaultTempo : public CScoreSettingsOperation {
public:
    COpScoreDefaultTempo(CScore* pScore, int nBeatUnit, int nDots, int nBeatsPerMinute);
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    int m_nBeatUnit, m_nDots, m_nBeatsPerMinute;
    int m_nOldBeatUnit = 0, m_nOldDots = 0, m_nOldBeatsPerMinute = 0;
};

class COpScoreParam : public CScoreSettingsOperation {
public:
    COpScoreParam(CScore* pScore, int nKind, int nValue);
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    int m_nKind;
    int m_nValue;
    int m_nOldValue;
};

class COpScoreTextStylesChange : public CScoreSettingsOperation {
public:
    COpScoreTextStylesChange(CScore* pScore, const CETextStyleMgr& styles);
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    CETextStyleMgr m_styles;
    CETextStyleMgr m_oldStyles;
};

class COpScoreVoicesChange : public CScoreSettingsOperation {
public:
    COpScoreVoicesChange(CScore* pScore, const CInstrumentTemplateSet& templates);
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    // Two 13 KB tables: kept on the heap.
    std::unique_ptr<CInstrumentTemplateSet> m_pTemplates;
    std::unique_ptr<CInstrumentTemplateSet> m_pOldTemplates;
};

class COpScoreDrumTrack : public CScoreSettingsOperation {
public:
    // The part is kept by id, since undo may delete and re-create it; 0
    // for none.
    COpScoreDrumTrack(CScore* pScore, const CAutoDrumTrack& drumTrack, int nPartId);
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    CAutoDrumTrack m_drumTrack;
    int m_nPartId;
    CAutoDrumTrack m_oldDrumTrack;
    int m_nOldPartId;
};

class COpScoreTitleComposer : public CScoreSettingsOperation {
public:
    COpScoreTitleComposer(CScore* pScore, const CString& strTitle, const CString& strComposer);
    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    CString m_strTitle, m_strOldTitle;
    CString m_strComposer, m_strOldComposer;
};

} // namespace tv
