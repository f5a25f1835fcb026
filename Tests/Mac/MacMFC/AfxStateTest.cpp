/*
 * Checks two chains that grow and shrink with nested scopes: the routing frame and view in the
 * thread state, and the links formed by TRY blocks. Scope objects sit on the stack and are popped
 * in reverse order of pushing, so a pop must bring back the enclosing entry, or null at the
 * outermost level.
 */
#include "Mac/MacMFC/AfxState.h"

#include "Mac/MacMFC/Exception.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(AfxState, RoutingScopesRestoreTheEnclosingFrameAndView)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // Frame and view objects are only stored, so any distinct addresses do.
    int frames[2];
    int views[1];
    auto* pOuterFrame = reinterpret_cast<CFrameWnd*>(&frames[0]);
    auto* pInnerFrame = reinterpret_cast<CFrameWnd*>(&frames[1]);
    auto* pView = reinterpret_cast<CView*>(&views[0]);
    // The null checks at the end hold only if no frame is already pushed when the test starts.
    ASSERT_EQ(pState->m_pRoutingFrame, nullptr);

    AFX_ROUTING_FRAME_SCOPE outer;
    PushRoutingFrame(&outer, pOuterFrame);
    {
        AFX_ROUTING_VIEW_SCOPE viewScope;
        PushRoutingView(&viewScope, pView);
        // Frames and views have separate chains: pushing this frame must leave the view routed.
        AFX_ROUTING_FRAME_SCOPE inner;
        PushRoutingFrame(&inner, pInnerFrame);
        EXPECT_EQ(pState->m_pRoutingFrame, pInnerFrame);
        EXPECT_EQ(pState->m_pPushRoutingFrame, &inner);
        EXPECT_EQ(pState->m_pRoutingView, pView);
        PopRoutingFrame(&inner);
        EXPECT_EQ(pState->m_pRoutingFrame, pOuterFrame);
        EXPECT_EQ(pState->m_pPushRoutingFrame, &outer);
        PopRoutingView(&viewScope);
        EXPECT_EQ(pState->m_pRoutingView, nullptr);
        EXPECT_EQ(pState->m_pPushRoutingView, nullptr);
    }
    PopRoutingFrame(&outer);
    EXPECT_EQ(pState->m_pRoutingFrame, nullptr);
    EXPECT_EQ(pState->m_pPushRoutingFrame, nullptr);
}

TEST(AfxState, ExceptionContextIsTheInnermostProtectedBlock)
{
    EXPECT_EQ(AfxGetExceptionContext(), nullptr);
    // No exception is thrown here, so leaving a block normally must unlink it too.
    TRY
    {
        AFX_EXCEPTION_LINK* pOuter = AfxGetExceptionContext();
        ASSERT_NE(pOuter, nullptr);
        TRY
        {
            EXPECT_EQ(AfxGetExceptionContext()->m_pLinkPrev, pOuter);
        }
        CATCH(CException, e)
        {
        }
        END_CATCH
        EXPECT_EQ(AfxGetExceptionContext(), pOuter);
    }
    CATCH(CException, e)
    {
    }
    END_CATCH
    EXPECT_EQ(AfxGetExceptionContext(), nullptr);
}

} // namespace
} // namespace tv
