// Opening a MusicXML file into the score.
#include "Score/Score.h"

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Undo/OperationManager.h"

namespace tv {

BOOL CScore::ImportMusicXml(CScoreDocument* pDocument, const CString& strPath, CString& strError, CString& strWarning)
{
    m_pDocument = pDocument;
    CProgressInterface progress([this, &strPath, &strError, &strWarning](CProgressInterface* pProgress) {
        return ImportMusicXmlTask(pProgress, strPath, strError, strWarning) != FALSE;
    });
    const int nSlash = strPath.ReverseFind('/');
    CString strFormat;
    strFormat.LoadString(IDS_LOADING_FILE);
    CString strStatus;
    strStatus.Format(strFormat.GetString(), strPath.Mid(nSlash + 1).GetString());
    progress.SetStatusText(strStatus.GetString());
    if (!progress.RunTask())
        return FALSE;
    // Texts read from a file have no widths yet: the first view's window
    // measures them before the parts are laid out.
    LayoutWithFirstView();
    InvalidateLayout(nullptr);
    return TRUE;
}

BOOL CScore::ImportMusicXmlTask(CProgressInterface* pProgress, const CString& strPath, CString& strError,
                                CString& strWarning)
{
    COperationManager manager(nullptr, nullptr, &GetObjectIdCounter());
    CMusicXmlImporter importer(this, pProgress);
    const bool bResult = importer.Import(&manager, strPath);
    strError = importer.GetErrorText();
    strWarning = importer.GetWarningText();
    return bResult ? TRUE : FALSE;
}

} // namespace tv
