#include "Mac/MacMFC/LambdaEventFilter.h"

#include <utility>

namespace tv {

void LambdaEventFilter::AddHandler(QEvent::Type type, Handler handler)
{
    m_handlers.try_emplace(type, std::move(handler));
}

bool LambdaEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const auto it = m_handlers.find(pEvent->type());
    return it != m_handlers.end() && it->second(pWatched, pEvent);
}

} // namespace tv
