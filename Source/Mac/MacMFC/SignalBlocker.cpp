#include "Mac/MacMFC/SignalBlocker.h"

#include <QObject>

namespace tv {

TVQtSignalBlocker::TVQtSignalBlocker(std::initializer_list<QObject*> objects)
{
    for (QObject* pObject : objects) {
        if (pObject == nullptr)
            continue;
        pObject->blockSignals(true);
        m_objects.push_back(pObject);
    }
}

TVQtSignalBlocker::~TVQtSignalBlocker()
{
    for (QObject* pObject : m_objects)
        pObject->blockSignals(false);
}

} // namespace tv
