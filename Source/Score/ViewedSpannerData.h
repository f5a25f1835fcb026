#pragma once
// The spanner kinds with one view in every measure they cross keep the
// list of their views here and answer the view queries from it. The
// measures own the views; a view's destructor takes it off the list.

#include "Score/LongChunk.h"

namespace tv {

template <class Base>
class CViewedSpannerData : public Base {
public:
    using Base::Base;

    void CollectViews(CScoreObjectList& views) override { m_views.CollectInto(views); }
    CLongChunk* GetFirstView() const override { return m_views.GetFirst(); }
    CLongChunk* GetLastView() const override { return m_views.GetLast(); }
    void ForgetView(const CLongChunk* pView) { m_views.Forget(pView); }

protected:
    CSpannerViews m_views;
};

} // namespace tv
