#pragma once
// The score document: one open score with its undo history, operation
// manager, id counter, properties and autosave record. A new document is
// filled as the application's flags word asks; an opened one is read by the
// file's extension.

#include "Autosave.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ScoreDocument.h"
#include "Score/View/ScoreViewDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"

#include <memory>

namespace tv {

class COperationManager;
class CPart;
class CScore;

class CTonvia4Doc : public CDocument,
                    public IPropertiesOwner,
                    public CScoreDocument,
                    public CScoreViewDocument,
                    public COperationDocument {
    DECLARE_DYNCREATE(CTonvia4Doc)
public:
    CTonvia4Doc();
    ~CTonvia4Doc() override;

    // Fills the new document as the application's flags word asks.
    BOOL OnNewDocument() override;
    // Reads a ZUZ file ("zuz", in any case); other kinds are not read here.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    // A copy of one part of another document; FALSE, with this document
    // left empty, when the copy cannot be made.
    BOOL InitFromPart(CTonvia4Doc* pSource, CPart* pPart);
    // The autosave file: the score alone, the document left as it was;
    // false without a score.
    bool WriteAutosaveFile(const CString& strPath);
    // Gives the frame of the view the title suffix " : " + text and
    // refreshes its title; an empty text changes nothing.
    static void SetFrameTitleSuffix(CView* pView, const CString& strText);
    // Timer 1 is the one-minute autosave tick.
    void OnTimer(UINT_PTR nIDEvent) override;

    CScore* GetScore() const override { return m_pScore.get(); }
    COperationManager* GetOperationManager() override { return m_pOperationManager.get(); }
    COperationManager* GetOperationManager() const override { return m_pOperationManager.get(); }
    COperationHistory& GetHistory() { return m_history; }
    CAutosave& GetAutosave() { return m_autosave; }
    BOOL HasOwnScore() const override;
    // This document's export or the application's document building.
    bool IsBusy() const override;
    BOOL IsReady() const override { return m_bReady; }
    // Set when a retrieved autosave file opened; the view's first task
    // reads and clears it.
    BOOL IsRecovered() const { return m_bRecovered; }
    void SetRecovered(BOOL bRecovered) { m_bRecovered = bRecovered; }
    // Deferred tasks keep a weak handle and skip their work when the
    // document has gone.
    std::weak_ptr<CTonvia4Doc> GetWeakHandle() const { return m_pSelf; }

    // CScoreDocument
    IPropertiesOwner& GetDocumentProperties() override { return *this; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    // COperationDocument
    CScorePathRoot* GetScorePathRoot() override;
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void OnAutosaveEdit() override;

private:
    // The branches of OnNewDocument.
    BOOL OpenRecoveredFile();
    BOOL OpenZuz(LPCSTR lpszPathName);
    // A new empty score of this document with its operation manager.
    void CreateScore();

    BYTE m_bBusy = 0;
    BYTE m_bSaveAsRequired = 0;
    BYTE m_bRecovered = 0;
    BYTE m_bReady = 1;
    std::unique_ptr<CScore> m_pScore;
    COperationHistory m_history;
    CObjectIdCounter m_counter;
    std::unique_ptr<COperationManager> m_pOperationManager;
    CAutosave m_autosave;
    std::shared_ptr<CTonvia4Doc> m_pSelf;
};

} // namespace tv
