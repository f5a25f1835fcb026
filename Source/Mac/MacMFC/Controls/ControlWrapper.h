#pragma once
// The window object that wraps a form widget of a control kind on demand.

#include <cstdint>
#include <memory>

namespace tv {

class CWnd;

// A new, unbound object of the control class that stands for the kind; a
// plain window for kinds without a class of their own.
std::unique_ptr<CWnd> MakeControlWrapper(uint32_t nKind);

} // namespace tv
