/*
 * Gives a new score its localized default title and one clef and key for every staff slot.
 */
#include "Score/NewRirSettings.h"

#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

namespace tv {

CNewRirSettings::CNewRirSettings() : title(LoadStringResource(IDS_NEW_SCORE_TITLE))
{
    ResetStaffTables();
}

void CNewRirSettings::ResetStaffTables()
{
    staffClefs.fill(1);
    staffKeys.fill(0);
}

} // namespace tv
