#include "UI/TempoCtrl.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Rect.h"
#include "Score/Pagging/ScoreFonts.h"

namespace tv {

namespace {

// Where the display draws its mark, and the sizes it draws with.
constexpr int TEMPO_MARK_X = 20;
constexpr int TEMPO_MARK_Y_BELOW_MIDDLE = 24;
constexpr int TEMPO_MARK_LINE_SPACING = 12;
constexpr int TEMPO_MARK_TEXT_SIZE = 12;
constexpr double TEMPO_MARK_ZOOM = 100.0;

} // namespace

CTempoCtrl::CTempoCtrl() = default;

CTempoCtrl::~CTempoCtrl() = default;

void CTempoCtrl::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    // A cache of one paint: the context lives no longer.
    CScoreFonts fonts;
    fonts.Prepare(pDC, TEMPO_MARK_LINE_SPACING, TEMPO_MARK_TEXT_SIZE, TEMPO_MARK_ZOOM);
    fonts.DrawMetronomeMark(TEMPO_MARK_X, rect.Height() / 2 + TEMPO_MARK_Y_BELOW_MIDDLE, m_nDuration, m_nDotted, m_nTempo);
}

BOOL CTempoCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

} // namespace tv
