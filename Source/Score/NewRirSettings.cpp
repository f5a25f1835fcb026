#include "Score/NewRirSettings.h"

#include "Resources/StringTable.h"

namespace tv {

CNewRirSettings::CNewRirSettings() : title(LoadStringResource(24613))
{
    ResetStaffTables();
}

void CNewRirSettings::ResetStaffTables()
{
    staffClefs.fill(1);
    staffKeys.fill(0);
}

} // namespace tv
