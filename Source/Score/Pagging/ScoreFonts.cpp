#include "Score/Pagging/ScoreFonts.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

constexpr const char* kTimes = "Times New Roman";
constexpr const char* kArial = "Arial";
constexpr BYTE kTextCharSet = 1;
constexpr LONG kBold = 700;

// What a slot's size grows from: the staff line spacing, the text spacing
// or the chord base trunc(zoom * 16 / 3).
enum class Base { staff, text, chord };

// A fixed style bit (nId 0) or a document bool property, whose declared
// default serves when no document is bound.
struct StyleBit {
    UINT nId;
    bool bValue;
};

struct SlotSpec {
    const char* pszFace;   // the face, or the default of nFaceId
    UINT nFaceId;          // 0: fixed face
    BYTE nCharSet;
    Base base;
    int nScale;      // height = base * nScale / 75
    UINT nPercentId; // 0: no size percentage
    StyleBit bold;
    StyleBit italic;
    StyleBit underline;
};

constexpr StyleBit kNo{0, false};
constexpr StyleBit kYes{0, true};

constexpr SlotSpec kSlots[CScoreFonts::SLOT_COUNT] = {
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::staff, 440, 0, kNo, kNo, kNo},
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::staff, 576, 8278, kNo, kNo, kNo},
    {kTimes, 0, kTextCharSet, Base::staff, 160, 0, kYes, kYes, kNo},
    {kTimes, 0, kTextCharSet, Base::staff, 240, 0, kYes, kYes, kNo},
    {kArial, 8293, kTextCharSet, Base::text, 120, 8297, {8294, false}, {8295, false}, {8296, false}},
    {kArial, 0, kTextCharSet, Base::staff, 168, 0, kYes, kNo, kNo},
    {kTimes, 8280, kTextCharSet, Base::text, 216, 8284, {8281, true}, {8282, true}, {8283, false}},
    {kTimes, 8256, kTextCharSet, Base::staff, 308, 8260, {8257, true}, {8258, true}, {8259, false}},
    {kTimes, 8262, kTextCharSet, Base::staff, 160, 8266, {8263, true}, {8264, true}, {8265, false}},
    {kTimes, 8268, kTextCharSet, Base::text, 200, 8272, {8269, true}, {8270, true}, {8271, false}},
    {kTimes, 8274, kTextCharSet, Base::staff, 208, 8278, {8275, true}, {8276, true}, {8277, false}},
    {kTimes, 8286, kTextCharSet, Base::text, 192, 8290, {8287, false}, {8288, true}, {8289, false}},
    {kArial, 0, kTextCharSet, Base::staff, 160, 0, kNo, kNo, kNo},
    {kArial, 0, kTextCharSet, Base::staff, 100, 0, kYes, kNo, kNo},
    {kArial, 0, kTextCharSet, Base::staff, 100, 0, kNo, kNo, kNo},
    // Octavas: 60 % of the scaled size, rounded.
    {kTimes, 8213, kTextCharSet, Base::staff, 240, 8214, kYes, kYes, kNo},
    {kTimes, 8197, kTextCharSet, Base::chord, 200, 8201, {8200, false}, {8198, false}, kNo},
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::chord, 408, 8201, {8200, false}, {8198, false}, kNo},
    // Small chord names: percentage * base * 2 / 100.
    {kTimes, 8197, kTextCharSet, Base::chord, 0, 8201, {8200, false}, {8198, false}, kNo},
    {CScoreFonts::MUSIC_FACE, 0, SYMBOL_CHARSET, Base::chord, 306, 8201, {8200, false}, {8198, false}, kNo},
    {kArial, 0, kTextCharSet, Base::staff, 160, 0, kYes, kYes, kNo},
};

constexpr int kOctavaSlot = 15;
constexpr int kSmallChordSlot = 18;

int ClampToInt(long long n)
{
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

} // namespace

CScoreFonts::CScoreFonts() = default;

CScoreFonts::~CScoreFonts()
{
    DeleteFonts();
}

void CScoreFonts::Prepare(CDC* pDC, int nLineSpacing, int nTextSpacing, double dZoom)
{
    if (nLineSpacing != m_nLineSpacing || pDC != m_pDC || dZoom != m_dPreparedZoom || nTextSpacing != m_nTextSpacing) {
        DeleteFonts();
        m_nLineSpacing = nLineSpacing;
        m_nTextSpacing = nTextSpacing;
        m_pDC = pDC;
        m_dPreparedZoom = dZoom;
        m_nZoom16 = static_cast<int>(dZoom * 16 / 3);
    }
    if (m_pDC != nullptr) {
        m_pDC->SetBkMode(TRANSPARENT);
        m_pDC->SetTextAlign(TA_BASELINE | TA_LEFT);
    }
}

int CScoreFonts::ServingSlot(int nSlot) const
{
    if (m_pDocument != nullptr)
        return nSlot;
    switch (nSlot) {
    case 6:
    case 9:
    case 10:
    case 11:
    case kOctavaSlot:
    case 16:
    case kSmallChordSlot:
        return SLOT_FIXED_TEXT;
    case 7:
    case 8:
        return SLOT_MEASURE_NUMBERS;
    default:
        return nSlot;
    }
}

void CScoreFonts::SelectFont(int nSlot)
{
    if (m_pDC == nullptr || nSlot < 0 || nSlot >= SLOT_COUNT)
        return;
    const int nServing = ServingSlot(nSlot);
    const size_t i = static_cast<size_t>(nServing);
    if (!m_created[i])
        CreateSlot(nServing);
    m_pDC->SelectFont(&m_fonts[i]);
}

void CScoreFonts::CreateSlot(int nSlot)
{
    const SlotSpec& spec = kSlots[nSlot];
    const IPropertiesOwner* pProperties = m_pDocument != nullptr ? &m_pDocument->GetDocumentProperties() : nullptr;
    // Without a document the properties read as the documents declare them.
    const auto percent = [&](UINT nId) { return pProperties != nullptr ? pProperties->GetVisibleInt(nId) : 100; };
    const auto styleBit = [&](const StyleBit& bit) {
        return bit.nId != 0 && pProperties != nullptr ? pProperties->GetVisibleBool(bit.nId) : bit.bValue;
    };

    long long nBase = m_nLineSpacing;
    if (spec.base == Base::text)
        nBase = m_nTextSpacing;
    else if (spec.base == Base::chord)
        nBase = m_nZoom16;
    long long nHeight = 0;
    if (nSlot == kSmallChordSlot) {
        nHeight = percent(spec.nPercentId) * nBase * 2 / 100;
    } else {
        nHeight = nBase * spec.nScale / 75;
        if (spec.nPercentId != 0)
            nHeight = nHeight * percent(spec.nPercentId) / 100;
        if (nSlot == kOctavaSlot)
            nHeight = (nHeight * 60 + 50) / 100;
    }

    LOGFONT logFont;
    std::memset(&logFont, 0, sizeof(logFont));
    logFont.lfHeight = ClampToInt(nHeight);
    logFont.lfWeight = styleBit(spec.bold) ? kBold : 0;
    logFont.lfItalic = styleBit(spec.italic) ? 1 : 0;
    logFont.lfUnderline = styleBit(spec.underline) ? 1 : 0;
    logFont.lfCharSet = spec.nCharSet;
    const CString strFace =
        spec.nFaceId != 0 && pProperties != nullptr ? pProperties->GetVisibleString(spec.nFaceId) : CString(spec.pszFace);
    std::strncpy(logFont.lfFaceName, strFace.GetString(), LF_FACESIZE - 1);

    const size_t i = static_cast<size_t>(nSlot);
    m_fonts[i].CreateFontIndirect(&logFont);
    m_created[i] = TRUE;
    m_heights[i] = spec.nCharSet == SYMBOL_CHARSET ? logFont.lfHeight : std::abs(logFont.lfHeight);
}

void CScoreFonts::DeleteFonts()
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        m_fonts[i].Detach();
        m_created[i] = FALSE;
    }
}

BOOL CScoreFonts::IsFontCreated(int nSlot) const
{
    return nSlot >= 0 && nSlot < SLOT_COUNT && m_created[static_cast<size_t>(nSlot)];
}

int CScoreFonts::GetFontHeight(int nSlot) const
{
    return nSlot >= 0 && nSlot < SLOT_COUNT ? m_heights[static_cast<size_t>(nSlot)] : 0;
}

} // namespace tv
