/*
 * Exports the open score as an MP3 file. The save command proposes a path built from the
 * document's own path, lets the user change it in a file dialog, then passes the document and the
 * chosen path to the exporter, with a message box if that fails.
 */
#include "Score/View/Tonvia4View.h"

#include "MIDI/NativeSounds/AudioExport.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Score/View/ScoreViewDocument.h"

#include <QCoreApplication>

namespace tv {

namespace {

constexpr int FILE_TYPE_MP3 = 0x20000;

} // namespace

CString CTonvia4View::GetExportName(const CString& strExtension) const
{
    const CDocument* pDocument = GetDocument();
    CString strName = pDocument != nullptr ? pDocument->GetPathName() : CString();
    if (strName.IsEmpty()) {
        const CScoreViewDocument* pViewDocument = GetViewDocument();
        return pViewDocument != nullptr ? pViewDocument->GetDefaultExportPath(CString(), strExtension) : CString();
    }
    // Only a dot in the file name starts its extension.
    const int nDot = strName.ReverseFind('.');
    // In "/music/v1.2/song" the last dot is at 9 and the last slash at 11, so nothing is cut. With
    // neither present both searches give -1 and the name stays whole.
    if (nDot > strName.ReverseFind('/'))
        strName = strName.Left(nDot);
    return strName + "." + strExtension;
}

void CTonvia4View::OnSaveAsMp3()
{
    CDocument* pDocument = GetDocument();
    if (pDocument == nullptr)
        return;
    const QString strPath =
        TVQtFileDialog::GetSaveFileName(FILE_TYPE_MP3, FILE_TYPE_MP3, GetExportName("mp3").ToQString(), nullptr);
    if (strPath.isEmpty())
        return;
    if (!ExportDocumentMp3(pDocument, CString(strPath))) {
        const QByteArray text = QCoreApplication::translate("CTonvia4View", "Exporting to MP3 failed").toUtf8();
        AfxMessageBox(text.constData());
    }
}

} // namespace tv
