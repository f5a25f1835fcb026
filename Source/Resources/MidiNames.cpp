#include "Resources/MidiNames.h"

#include "Resources/ResourceIds.h"

#include <algorithm>

namespace tv {

namespace {

struct NumberedRow {
    int nNumber;
    UINT nID;
};

constexpr NumberedRow kStatusRows[] = {
    {0x80, 20485}, {0x90, 20484}, {0xA0, 20486}, {0xB0, 20487}, {0xC0, 20488},
    {0xD0, 20489}, {0xE0, 20490}, {0xF0, 20491}, {0xF7, 20491}, {0xFF, 20492},
};

constexpr NumberedRow kSystemStatusRows[] = {
    {0xF0, 20491}, {0xF1, 20493}, {0xF2, 20494}, {0xF3, 20495}, {0xF6, 20481}, {0xF7, 20482},
    {0xF8, 20498}, {0xFA, 20500}, {0xFB, 20501}, {0xFC, 20502}, {0xFE, 20504}, {0xFF, 20505},
};

// Types 0x08 and 0x09 were named after the others, so their rows follow the block.
constexpr NumberedRow kMetaTypeRows[] = {
    {0x00, 20506}, {0x01, 20507}, {0x02, 20508}, {0x03, 20509}, {0x04, 20510}, {0x05, 20511},
    {0x06, 20512}, {0x07, 20513}, {0x08, 20542}, {0x09, 20541}, {0x20, 20514}, {0x21, 20540},
    {0x2F, 20515}, {0x51, 20516}, {0x54, 20517}, {0x58, 20518}, {0x59, 20519}, {0x7F, 20520},
};

constexpr int kTempoChoice = 254;   // item values of the choices that are no controller
constexpr int kVelocityChoice = 255;

constexpr int kSoundFontScheme = 5;   // named by the SoundFont, outside the scheme block
constexpr int kLastScheme = 12;

// The row of the number, or nIDNone when the table does not name it.
template <size_t N>
UINT FindRow(const NumberedRow (&rows)[N], int nNumber, UINT nIDNone)
{
    const auto* pRow = std::ranges::find(rows, nNumber, &NumberedRow::nNumber);
    return pRow != std::ranges::end(rows) ? pRow->nID : nIDNone;
}

CString LoadIndexed(UINT nBase, int nIndex, int nFirst, int nLast)
{
    if (nIndex < nFirst || nIndex > nLast)
        return CString();
    return LoadResourceText(nBase + static_cast<UINT>(nIndex));
}

} // namespace

CString MidiStatusName(int nStatus)
{
    const UINT nID = FindRow(kStatusRows, nStatus, 0);
    return nID != 0 ? LoadResourceText(nID) : CString();
}

CString MidiSystemStatusName(int nStatus)
{
    return LoadResourceText(FindRow(kSystemStatusRows, nStatus, IDS_SYSTEM_STATUS_OTHER));
}

CString MidiMetaTypeName(int nType)
{
    return LoadResourceText(FindRow(kMetaTypeRows, nType, IDS_META_TYPE_OTHER));
}

CString MidiKeySignatureName(int nSharps)
{
    if (nSharps < -7 || nSharps > 7)
        return CString();
    return LoadResourceText(static_cast<UINT>(static_cast<int>(IDS_KEY_SIGNATURE_BASE) + nSharps));
}

CString MidiControllerName(int nController)
{
    return LoadResourceText(IDS_CONTROLLER_NAME_BASE + static_cast<UINT>(std::clamp(nController, 0, 127)));
}

CString ControllerChoiceName(int nItemValue)
{
    if (nItemValue == kTempoChoice)
        return LoadResourceText(IDS_CONTROLLER_CHOICE_TEMPO);
    if (nItemValue == kVelocityChoice)
        return LoadResourceText(IDS_CONTROLLER_CHOICE_VELOCITY);
    return LoadIndexed(IDS_CONTROLLER_CHOICE_BASE, nItemValue, 1, 127);
}

CString NamingSchemeName(int nScheme)
{
    if (nScheme == kSoundFontScheme)
        return LoadResourceText(IDS_GENERALUSER_GS);
    return LoadIndexed(IDS_NAMING_SCHEME_BASE, nScheme < kSoundFontScheme ? nScheme : nScheme - 1, 0,
                       kLastScheme - 1);
}

CString GeneralMidiProgramName(int nProgram)
{
    return LoadIndexed(IDS_GM_PROGRAM_BASE, nProgram, 0, 127);
}

CString Mt32ProgramName(int nProgram)
{
    return LoadIndexed(IDS_MT32_PROGRAM_BASE, nProgram, 0, 127);
}

CString PercussionKeyName(int nKey)
{
    return LoadIndexed(IDS_PERCUSSION_KEY_BASE, nKey, 35, 81);
}

CString UnnamedNumberText(UINT nNumber)
{
    CString strText;
    strText.Format(" - %u - ", nNumber + 1);
    return strText;
}

CString GetInstrumentName(int nProgram, int nScheme)
{
    CString strName;
    switch (nScheme) {
    case 0:
    case 2:
    case 3:
        strName = GeneralMidiProgramName(nProgram);
        break;
    case 1:
        strName = Mt32ProgramName(nProgram);
        break;
    default:
        break;
    }
    return strName.IsEmpty() ? UnnamedNumberText(static_cast<UINT>(nProgram)) : strName;
}

} // namespace tv
