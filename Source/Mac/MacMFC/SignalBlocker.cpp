/*
 * Remembers only the objects it blocked and unblocks exactly those at scope end; they are held as
 * raw pointers, so each must outlive the blocker, and signals raised meanwhile are lost.
 */
#include "Mac/MacMFC/SignalBlocker.h"

#include "Mac/MacMFC/Controls/SpinBox.h"

#include <QObject>

namespace tv {

TVQtSignalBlocker::TVQtSignalBlocker(std::initializer_list<QObject*> objects)
{
    for (QObject* pObject : objects) {
        // A spin box's own parts keep talking to it.
        if (pObject == nullptr || qobject_cast<TVQtSpinBox*>(pObject->parent()) != nullptr)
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
