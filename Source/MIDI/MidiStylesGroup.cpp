#include "MIDI/MidiStylesGroup.h"

#include <algorithm>

namespace tv {

void CMidiStylesGroup::AddStyle(std::shared_ptr<CMidiStyle> pStyle)
{
    if (pStyle == nullptr)
        return;
    if (pStyle->GetKind() == CMidiStyle::KIND_LAST)
        m_styles.push_back(std::move(pStyle));
    else
        m_styles.insert(m_styles.begin(), std::move(pStyle));
}

void CMidiStylesGroup::RemoveStyle(int nKind)
{
    const auto it = std::find_if(m_styles.begin(), m_styles.end(), [nKind](const auto& pStyle) { return pStyle->GetKind() == nKind; });
    if (it != m_styles.end())
        m_styles.erase(it);
}

void CMidiStylesGroup::Clear()
{
    m_styles.clear();
}

void CMidiStylesGroup::Render(CMidiMeasure* pMeasure) const
{
    for (const auto& pStyle : m_styles)
        pStyle->Render(pMeasure);
}

void CMidiStylesGroup::EndMeasure(CMidiMeasure* pMeasure) const
{
    for (const auto& pStyle : m_styles)
        pStyle->EndMeasure(pMeasure);
}

} // namespace tv
