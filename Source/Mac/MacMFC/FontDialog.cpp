#include "Mac/MacMFC/FontDialog.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"

#include <QFontDatabase>

namespace tv {

namespace {

// The font dialog inside its DoModal, or null. GUI thread only.
CFontDialog* g_pRunningFontDialog = nullptr;

// The font under its family's own name for its weight and slant ("Book"
// for a regular DejaVu face). The dialog finds its style by that name and
// otherwise falls back to the first style of its list, which may be a
// slanted one that accepting would then hand back.
QFont WithFamilyStyleName(QFont font)
{
    const QString family = font.family();
    const bool bSlanted = font.style() != QFont::StyleNormal;
    QString strBest;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont candidate = QFontDatabase::font(family, style, font.pointSize());
        // The shortest name is the plain width, not a "Condensed" one.
        if (candidate.weight() == font.weight() && (candidate.style() != QFont::StyleNormal) == bSlanted
            && (strBest.isEmpty() || style.size() < strBest.size()))
            strBest = style;
    }
    if (!strBest.isEmpty())
        font.setStyleName(strBest);
    return font;
}

} // namespace

CFontDialog::CFontDialog(LOGFONT* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd)
{
    // The widget dialog, which CloseRunningFontDialog can close.
    setOption(QFontDialog::DontUseNativeDialog);
    m_cf.lStructSize = sizeof(CHOOSEFONT);
    m_cf.Flags = dwFlags | CF_ENABLEHOOK;
    m_cf.lpfnHook = NoCommonDialogHook;
    m_cf.lpszStyle = m_szStyleName;
    if (lplfInitial != nullptr) {
        CFont font;
        font.CreateFontIndirect(lplfInitial);
        setCurrentFont(WithFamilyStyleName(font.ToQFont(this)));
        m_cf.lpLogFont = lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    } else {
        m_cf.lpLogFont = &m_lf;
    }
    if (pdcPrinter != nullptr) {
        m_cf.hDC = pdcPrinter->GetPainter();
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

int CFontDialog::DoModal()
{
    CFontDialog* pOuter = g_pRunningFontDialog;
    g_pRunningFontDialog = this;
    const int nResult = exec();
    g_pRunningFontDialog = pOuter;
    if (nResult != QDialog::Accepted)
        return IDCANCEL;
    CFont font;
    font.FromQFont(selectedFont(), this);
    *m_cf.lpLogFont = font.GetRecord();
    return IDOK;
}

BOOL CloseRunningFontDialog()
{
    if (CFontDialog* pDialog = g_pRunningFontDialog) {
        g_pRunningFontDialog = nullptr;
        pDialog->close();
    }
    return TRUE;
}

} // namespace tv
