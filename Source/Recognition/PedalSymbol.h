#pragma once
// The pedal-down and pedal-up marks of a page. The dynamics classifier
// offers them its boxes; until their recognisers come they match nothing.

#include "Recognition/DynamicSymbol.h"

namespace tv {

class CPedalPed : public CSymbol {
public:
    using CSymbol::CSymbol;
};

class CPedalStar : public CSymbol {
public:
    using CSymbol::CSymbol;
};

} // namespace tv
