#pragma once
// What a document template hands to the frame it creates, so that the frame
// can make its view for the document.

namespace tv {

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;
struct CRuntimeClass;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;   // the view to make, or null for none
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;       // the frame a new frame is based on
};

} // namespace tv
