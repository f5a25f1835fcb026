#pragma once
// The voice box of a console strip: a push button that shows a voice or
// channel number on the instrument's colour, in white or black, whichever
// reads better on it.

#include "Mac/MacMFC/Controls/Button.h"

#include <QString>

namespace tv {

class CChanBox : public CButton {
    DECLARE_DYNAMIC(CChanBox)
public:
    CChanBox() = default;

    // Shows n + 1 as "%2d"; a negative n shows nothing.
    void SetChannel(int nChannel);
    int GetChannel() const { return m_nChannel; }
    // The background; the text turns white when red + 2 green + blue is at
    // most 384, else black.
    void SetColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_crText; }
    // SetChannel, then SetColor; 0.
    int SetChannelAndColor(int nChannel, COLORREF crColor);

    // "rgb(r, g, b);", the semicolon included.
    static QString ColorToRgbText(COLORREF crColor);

private:
    int m_nChannel = -1;
    COLORREF m_crText = 0;
};

} // namespace tv
