#pragma once
// The tempo dialog's display of its tempo as a metronome mark.

#include "Mac/MacMFC/Controls/Static.h"

namespace tv {

// The tempo as a metronome mark in the music font: the base note's glyph,
// "=" and the value.
class CTempoCtrl : public CStatic {
public:
    CTempoCtrl();
    ~CTempoCtrl() override;

    // At (20, client height / 2 + 24), from line spacing 12, text size 12
    // at 100 %.
    void OnDraw(CDC* pDC) override;
    // The paint frame's own background stays.
    BOOL OnEraseBkgnd(CDC* pDC) override;

    int m_nDuration = 4;   // duration code: 3 half, 4 quarter, 5 eighth
    int m_nDotted = 0;
    int m_nTempo = 120;
};

} // namespace tv
