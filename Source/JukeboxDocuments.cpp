/*
 * Opens songs as documents without any dialogs and gives each one to the caller, who must hand it
 * back to CloseSong.
 */
#include "JukeboxDocuments.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"

#include <QMessageBox>

#include <memory>

namespace tv {

CTonvia4Doc* CJukeboxDocuments::OpenSong(const CString& strPath)
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    const bool bFlagWasClear = pApp != nullptr && !pApp->HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
    if (pApp != nullptr)
        pApp->SetFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
    const bool bHadNoProgressDialog = CProgressInterface::s_bNoProgressDialog.exchange(true);
    // A song that does not read is skipped without a word (the reader logs
    // why): no box waits for the user between songs.
    MessageBoxHook previousHook = GetMessageBoxHook();
    SetMessageBoxHook([](QMessageBox&) { return static_cast<int>(QMessageBox::Ok); });
    auto pDoc = std::make_unique<CTonvia4Doc>();
    // An MFC document deletes itself in OnCloseDocument unless this is off. Here the unique_ptr
    // does the deleting, and both together would free it twice.
    pDoc->m_bAutoDelete = FALSE;
    const BOOL bOpened = pDoc->OnOpenDocument(strPath.GetString());
    // The hook, the progress switch and the flag are put back before the result is tested, so a
    // failed song restores them too.
    SetMessageBoxHook(std::move(previousHook));
    CProgressInterface::s_bNoProgressDialog = bHadNoProgressDialog;
    // A flag that was already set before the call stays set.
    if (bFlagWasClear)
        pApp->ClearFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
    if (!bOpened) {
        pDoc->OnCloseDocument();
        return nullptr;
    }
    return pDoc.release();
}

void CJukeboxDocuments::PlayPauseSong(CTonvia4Doc* pDoc)
{
    pDoc->PlayPause();
}

void CJukeboxDocuments::CloseSong(CTonvia4Doc* pDoc)
{
    // Takes the document over and deletes it on return; the caller's pointer is invalid
    // afterwards.
    const std::unique_ptr<CTonvia4Doc> pOwned(pDoc);
    pOwned->OnCloseDocument();
}

} // namespace tv
