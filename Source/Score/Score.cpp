#include "Score/Score.h"

#include "IO/ZuzFormat.h"
#include "Score/Part.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

namespace {

// The application's view mode, 0 .. 3; the default where the settings are
// missing or hold something else.
int ReadLayoutModeSetting()
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Without a visible set the getter answers 0, a mode of its own.
    if (!pSettings || !pSettings->GetVisibleSet())
        return DEFAULT_LAYOUT_MODE;
    const int nMode = pSettings->GetVisibleInt(PROPERTY_LAYOUT_MODE);
    return nMode >= 0 && nMode <= 3 ? nMode : DEFAULT_LAYOUT_MODE;
}

bool IsDevice(int nDevice)
{
    return nDevice >= 0 && nDevice < DEVICE_VOLUME_COUNT;
}

} // namespace

int NextLayoutRevision(int nRevision)
{
    // Unsigned arithmetic wraps 0x7FFFFFFF over to the negative values
    // without overflowing a signed int.
    const int nNext = static_cast<int>(static_cast<unsigned>(nRevision) + 1u);
    return nNext == 0 ? 1 : nNext;
}

CScore::CScore()
    : CScoreObject(MakeTag("scor"), 0), m_nLayoutMode(ReadLayoutModeSetting())
{
    m_instrumentTemplates.LoadBuiltIn();
    m_deviceVolumesLeft.fill(DEVICE_VOLUME_FULL);
    m_deviceVolumesRight.fill(DEVICE_VOLUME_FULL);
}

CScore::~CScore() = default;

CPart* CScore::GetPart(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPartCount())
        return nullptr;
    return m_parts[static_cast<size_t>(nIndex)].get();
}

void CScore::AddPart(std::unique_ptr<CPart> pPart)
{
    if (!pPart)
        return;
    pPart->SetScore(this);
    m_parts.push_back(std::move(pPart));
    RenumberParts();
}

void CScore::RemovePartAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetPartCount())
        return;
    const auto it = m_parts.begin() + nIndex;
    if (it->get() == m_pDrumTrackPart)
        m_pDrumTrackPart = nullptr;
    m_parts.erase(it);
    RenumberParts();
}

CPart* CScore::FindPartById(int nId) const
{
    const auto it = std::find_if(m_parts.begin(), m_parts.end(),
                                 [nId](const auto& pPart) { return pPart->GetObjectId() == nId; });
    return it == m_parts.end() ? nullptr : it->get();
}

int CScore::IndexOfPart(const CPart* pPart) const
{
    const auto it = std::find_if(m_parts.begin(), m_parts.end(),
                                 [pPart](const auto& pOwned) { return pOwned.get() == pPart; });
    return it == m_parts.end() ? -1 : static_cast<int>(it - m_parts.begin());
}

CPart* CScore::GetFirstCopyMarkedPart() const
{
    const auto it = std::find_if(m_parts.begin(), m_parts.end(),
                                 [](const auto& pPart) { return pPart->IsCopyMarked(); });
    return it == m_parts.end() ? nullptr : it->get();
}

int CScore::CountPartsMarkedFromSelection()
{
    // Every part must set its mark, so no short-circuiting count.
    int nCount = 0;
    for (const auto& pPart : m_parts) {
        if (pPart->MarkFromSelection())
            ++nCount;
    }
    return nCount;
}

void CScore::CollectInto(CScoreObjectList& objects)
{
    for (const auto& pPart : m_parts)
        pPart->CollectInto(objects);
}

void CScore::InvalidateLayout(CPart* /*pPart*/)
{
    m_nLayoutRevision = NextLayoutRevision(m_nLayoutRevision);
}

void CScore::GetDefaultTempo(int& nBeatUnit, int& nDots, int& nBeatsPerMinute) const
{
    nBeatUnit = m_nBeatUnit;
    nDots = m_nDots;
    nBeatsPerMinute = m_nBeatsPerMinute;
}

void CScore::ApplyDefaultTempo(int nBeatUnit, int nDots, int nBeatsPerMinute)
{
    m_nBeatUnit = nBeatUnit;
    m_nDots = nDots;
    m_nBeatsPerMinute = nBeatsPerMinute;
}

int CScore::GetParam(int nIndex) const
{
    return nIndex == 0 && m_bFreshRecognition ? 1 : 0;
}

void CScore::ApplyParam(int nIndex, int nValue)
{
    if (nIndex == 0)
        m_bFreshRecognition = nValue != 0;
}

DWORD CScore::GetDeviceVolumeLeft(int nDevice) const
{
    return IsDevice(nDevice) ? m_deviceVolumesLeft[static_cast<size_t>(nDevice)] : 0;
}

DWORD CScore::GetDeviceVolumeRight(int nDevice) const
{
    return IsDevice(nDevice) ? m_deviceVolumesRight[static_cast<size_t>(nDevice)] : 0;
}

void CScore::SetDeviceVolumes(int nDevice, DWORD dwLeft, DWORD dwRight)
{
    if (!IsDevice(nDevice))
        return;
    m_deviceVolumesLeft[static_cast<size_t>(nDevice)] = dwLeft;
    m_deviceVolumesRight[static_cast<size_t>(nDevice)] = dwRight;
}

void CScore::RenumberParts()
{
    for (size_t i = 0; i < m_parts.size(); ++i)
        m_parts[i]->SetIndex(static_cast<int>(i));
}

} // namespace tv
