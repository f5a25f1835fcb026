// Barline linking: the barline candidates of the staves of each system
// lined up across the system.

#include "Recognition/PageRecognizer.h"

namespace tv {

int CPageRecognizer::FinishBarlines(TStaffTable& /*table*/, BYTE* /*pBarlineTable*/)
{
    // Nothing to link while no pass finds barlines on the staves.
    return 1;
}

} // namespace tv
