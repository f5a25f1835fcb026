/*
 * Hands the image editor's requests on to the application object and looks up mode buttons in the
 * main frame's tab bar.
 */
#include "Tonvia4ImageEditorHost.h"

#include "Tonvia4.h"
#include "UI/BlueTabBar.h"
#include "UI/MainFrame.h"
#include "UI/ToolBtn.h"

namespace tv {

CTonvia4ImageEditorHost::CTonvia4ImageEditorHost(CTonvia4App& app) : m_app(app)
{
}

void CTonvia4ImageEditorHost::SetModeForView(int nViewKind)
{
    m_app.SetModeForView(nViewKind, false);
}

void CTonvia4ImageEditorHost::OpenDocumentFile(const char* pszPath)
{
    m_app.OpenDocumentFile(pszPath);
}

void CTonvia4ImageEditorHost::StartRecognition()
{
    m_app.StartRecognition();
}

// Searches with the current mode only; the result is null while there is no main frame or tab bar.
QAbstractButton* CTonvia4ImageEditorHost::FindModeButton(int nCommand)
{
    CMainFrame* pFrame = m_app.GetMainFrame();
    CBlueTabBar* pBar = pFrame != nullptr ? pFrame->GetModeTabBar() : nullptr;
    return pBar != nullptr ? pBar->FindButton(pBar->CurrentModeBit(), nCommand) : nullptr;
}

} // namespace tv
