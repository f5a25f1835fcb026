/*
 * Passes the settings dialog's language name on to the static language manager and, after a
 * commit, goes from the active view to its document and score to refresh them, ending with the
 * marker file.
 */
#include "Tonvia4PropertiesCommit.h"

#include "LanguageManager.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"

namespace tv {

CTonvia4PropertiesCommit::CTonvia4PropertiesCommit(CTonvia4App& app) : m_app(app)
{
}

CString CTonvia4PropertiesCommit::GetLanguageName() const
{
    return CLanguageManager::GetLanguageName(CLanguageManager::GetLanguage());
}

void CTonvia4PropertiesCommit::SetLanguageByName(const CString& strName)
{
    CLanguageManager::SetLanguageByName(strName);
}

void CTonvia4PropertiesCommit::OnPropertiesCommitted()
{
    // Either cast gives null when no view is active or the view or document is of another kind;
    // the score steps are then skipped, but the marker file is still written.
    auto* pView = dynamic_cast<CTonvia4View*>(m_app.GetActiveView());
    auto* pDocument = pView != nullptr ? dynamic_cast<CTonvia4Doc*>(pView->GetDocument()) : nullptr;
    if (CScore* pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr) {
        pScore->RenumberBars();
        pScore->ApplyTimeSignatureLock();
        pScore->RebuildMidiLinks();
        pScore->RefreshVerticalEvents();
        pDocument->ApplyPlaybackStyles();
        if (CScoreContext* pContext = pView->GetContext())
            pContext->RefreshAfterEdit();
        pView->UpdateAllViews();
    }
    m_app.WriteRunMarkerFile();
}

} // namespace tv
