#pragma once
// A score document with views, the first of which measures the score's
// texts; it keeps them when they go.

#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/View.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"

namespace tv::scoretest {

class ViewedScoreDocument : public CDocument, public CScoreDocument {
public:
    ViewedScoreDocument()
    {
        m_bAutoDelete = FALSE;
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    CView* GetFirstView() const override
    {
        POSITION pos = GetFirstViewPosition();
        return pos != nullptr ? GetNextView(pos) : nullptr;
    }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
};

} // namespace tv::scoretest
