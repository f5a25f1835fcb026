#pragma once
// Blocks the signals of a list of Qt objects for its lifetime, so that a
// programmatic write into a control does not look like a user's.

#include <initializer_list>
#include <vector>

class QObject;

namespace tv {

class TVQtSignalBlocker {
public:
    // Null objects and the parts of a TVQtSpinBox are skipped.
    TVQtSignalBlocker(std::initializer_list<QObject*> objects);
    ~TVQtSignalBlocker();
    TVQtSignalBlocker(const TVQtSignalBlocker&) = delete;
    TVQtSignalBlocker& operator=(const TVQtSignalBlocker&) = delete;

private:
    std::vector<QObject*> m_objects;
};

} // namespace tv
