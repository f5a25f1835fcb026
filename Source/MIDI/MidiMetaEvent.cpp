#include "MIDI/MidiMetaEvent.h"

#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiTrack.h"

namespace tv {

std::vector<BYTE> CMidiMetaEvent::EncodeText(const CString& strText)
{
    const char* pText = strText.GetString();
    return std::vector<BYTE>(pText, pText + strText.GetLength());
}

CString CMidiMetaEvent::DecodeText(const std::vector<BYTE>& data)
{
    return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
}

BOOL CMidiMetaEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return buffer.WriteBlock({static_cast<BYTE>(statusMeta), static_cast<BYTE>(m_nType)}, m_data);
}

CMidiMetaEOT::~CMidiMetaEOT()
{
    if (m_pOwnerTrack != nullptr)
        m_pOwnerTrack->ForgetEndOfTrack(this);
}

} // namespace tv
