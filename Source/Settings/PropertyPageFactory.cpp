/*
 * Holds two process-wide registrations, a map of page makers and one commit hook pointer, that
 * callers install once and later look up through plain accessors.
 */
#include "Settings/PropertyPageFactory.h"

namespace tv {

namespace {

std::map<UINT, PropertyPageMaker>& PropertyPageMakers()
{
    // Built on first use, so a registration made while another source file initialises its statics
    // still finds a constructed map.
    static std::map<UINT, PropertyPageMaker> makers;
    return makers;
}

IPropertiesCommitHook* g_pPropertiesCommitHook = nullptr;

} // namespace

void CPropertyPageFactory::Register(UINT nTitleId, PropertyPageMaker maker)
{
    PropertyPageMakers()[nTitleId] = std::move(maker);
}

void CPropertyPageFactory::Clear()
{
    PropertyPageMakers().clear();
}

const std::map<UINT, PropertyPageMaker>& CPropertyPageFactory::GetMakers()
{
    return PropertyPageMakers();
}

void SetPropertiesCommitHook(IPropertiesCommitHook* pHook)
{
    g_pPropertiesCommitHook = pHook;
}

IPropertiesCommitHook* GetPropertiesCommitHook()
{
    return g_pPropertiesCommitHook;
}

} // namespace tv
