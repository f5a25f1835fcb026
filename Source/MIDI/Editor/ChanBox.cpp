/*
 * Turns a button into a coloured number box: SetChannel writes the text, and SetColor sets
 * background and text colour through a Qt style sheet.
 */
#include "MIDI/Editor/ChanBox.h"

#include <QWidget>

namespace tv {

namespace {

constexpr COLORREF CHAN_BOX_WHITE = 0xFFFFFF;
constexpr COLORREF CHAN_BOX_BLACK = 0;
// Up to this weighted sum of red, twice green and blue the colour is dark.
constexpr unsigned int CHAN_BOX_DARK_LIMIT = 384;

unsigned int ChanBoxColorByte(COLORREF crColor, int nShift)
{
    // A COLORREF keeps red in the lowest byte, so shift 0 gives red, 8 green and 16 blue.
    return (crColor >> nShift) & 0xFF;
}

} // namespace

IMPLEMENT_DYNAMIC(CChanBox, CButton)

void CChanBox::SetChannel(int nChannel)
{
    m_nChannel = nChannel;
    CString strText;
    if (nChannel >= 0)
        strText.Format("%2d", nChannel + 1);
    SetWindowText(strText);
}

void CChanBox::SetColor(COLORREF crColor)
{
    // Pure red weighs 255 and gets white text; pure green weighs 2 * 255 = 510 and gets black.
    const unsigned int nWeight =
        ChanBoxColorByte(crColor, 0) + 2 * ChanBoxColorByte(crColor, 8) + ChanBoxColorByte(crColor, 16);
    m_crText = nWeight <= CHAN_BOX_DARK_LIMIT ? CHAN_BOX_WHITE : CHAN_BOX_BLACK;
    // The text colour is already stored here, so GetTextColor is right even before the window
    // exists.
    if (m_hWnd == nullptr)
        return;
    m_hWnd->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; color: %2; width: 30}\n")
                              .arg(ColorToRgbText(crColor), ColorToRgbText(m_crText)));
}

int CChanBox::SetChannelAndColor(int nChannel, COLORREF crColor)
{
    SetChannel(nChannel);
    SetColor(crColor);
    return 0;
}

QString CChanBox::ColorToRgbText(COLORREF crColor)
{
    return QStringLiteral("rgb(%1, %2, %3);")
        .arg(ChanBoxColorByte(crColor, 0))
        .arg(ChanBoxColorByte(crColor, 8))
        .arg(ChanBoxColorByte(crColor, 16));
}

} // namespace tv
