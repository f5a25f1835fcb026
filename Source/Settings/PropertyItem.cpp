/*
 * Moves typed settings between their current, working and default values, the application's
 * profile, the dialog's controls and ZUZ documents. Init has to come first: it records the
 * default, which Load falls back on, and then takes either the declared or the stored value as
 * current. Init leaves the working value alone, so Exchange(false), Load(true) or a reset fills it
 * before a dialog shows it, and Exchange(true) brings the edits back to the current value that
 * Save and WriteToZuz use. InitControls builds the list of bound controls that the radio methods
 * walk. In a document a type code byte precedes the value, and the format version decides how wide
 * some values are.
 */
#include "Settings/PropertyItem.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApp.h"
#include "Settings/DialogPropertiesManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace tv {

namespace {

// Part of the address of each stored value, together with the item's key; with another name,
// values saved earlier would no longer be found.
constexpr const char* kPropertiesSection = "Settings";

// The store is the application's profile; without an application reads
// give the default and writes store nothing.
int StoredInt(const CString& strKey, int nDefault)
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetProfileInt(kPropertiesSection, strKey, nDefault) : nDefault;
}

void StoreInt(const CString& strKey, int nValue)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(kPropertiesSection, strKey, nValue);
}

CString StoredString(const CString& strKey, const CString& strDefault)
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetProfileString(kPropertiesSection, strKey, strDefault) : strDefault;
}

void StoreString(const CString& strKey, const CString& strValue)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileString(kPropertiesSection, strKey, strValue);
}

// Whether a byte-array value exists; its bytes when it does.
bool StoredBytes(const CString& strKey, std::vector<BYTE>& bytes)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return false;
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    const BOOL bFound = pApp->GetProfileBinary(kPropertiesSection, strKey, &pData, &nBytes);
    // Takes over the buffer before the result is tested, so it is freed with delete[] on both ways
    // out.
    const std::unique_ptr<BYTE[]> owner(pData);
    if (!bFound)
        return false;
    // A value found without data gives an empty vector and still counts as found. When nothing is
    // found, bytes keeps what it held, so the caller has to set the default itself.
    bytes.assign(pData, pData + (pData != nullptr ? nBytes : 0));
    return true;
}

void StoreBytes(const CString& strKey, const void* pData, UINT nBytes)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileBinary(kPropertiesSection, strKey, static_cast<const BYTE*>(pData), nBytes);
}

// Cuts toward zero: 1.239 becomes 123 and -1.239 becomes -123. Converting a double outside the int
// range is undefined in C++, so such values are held at INT_MIN or INT_MAX first. NaN needs its
// own test ahead of these, because it compares false with both limits.
int ToHundredths(double dValue)
{
    const double dHundredths = dValue * 100.0;
    if (std::isnan(dHundredths))
        return 0;
    if (dHundredths >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (dHundredths <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(dHundredths);
}

// The numeric fields of a font record in their stored order.
template <typename Font>
auto LongFields(Font& font)
{
    // Both reading and writing a document go through this list, so the two orders can't drift
    // apart, but reordering it would misread existing documents. The pointers lead into the
    // caller's font, and they are const when the font is const.
    return std::array{&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight};
}

template <typename Font>
auto ByteFields(Font& font)
{
    return std::array{&font.lfItalic,        &font.lfUnderline,     &font.lfStrikeOut, &font.lfCharSet,
                      &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality,   &font.lfPitchAndFamily};
}

// Bytes from the store or a document may fill the whole face name without a zero; ending it here
// keeps later string reads inside the array.
void TerminateFaceName(LOGFONT& font)
{
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

} // namespace

// CPropertyItem

CPropertyItem::CPropertyItem(UINT nId, int nType) : m_nId(nId), m_nType(nType)
{
}

namespace {

// The control as its class, or null when it is of another.
template <class Control>
Control* ControlAs(CWnd* pWnd, CRuntimeClass* pClass)
{
    return static_cast<Control*>(AfxDynamicDownCast(pClass, pWnd));
}

} // namespace

// Appends to m_boundControls without clearing it, so ReleaseControls must run before the items are
// bound again, or radio positions would count old buttons. Running it twice on one dialog would
// also add the combo entries twice.
void CPropertyItem::InitControls(CWnd* pDialog)
{
    if (pDialog == nullptr)
        return;
    for (const CPropertyControlDesc& desc : m_controlDescs) {
        CWnd* pControl = pDialog->GetDlgItem(static_cast<int>(desc.nControlId));
        if (pControl == nullptr)
            continue;
        switch (desc.nKind) {
        case PROPERTY_CONTROL_EDIT:
            if (desc.nOption == PROPERTY_EDIT_WITH_SPIN) {
                // The spin box is found by the edit's id plus one: an edit with id 500 is stepped
                // by control 501.
                CWnd* pSpin = pDialog->GetDlgItem(static_cast<int>(desc.nControlId) + 1);
                if (auto* pSpinCtrl = ControlAs<CSpinButtonCtrl>(pSpin, RUNTIME_CLASS(CSpinButtonCtrl))) {
                    pSpinCtrl->SetRange32(desc.nMin, desc.nMax);
                    pSpinCtrl->SetBuddy(pControl);
                    // The spin box enters the list ahead of its edit, which is added after the
                    // switch.
                    m_boundControls.push_back(pSpin);
                }
            }
            break;
        case PROPERTY_CONTROL_SPIN:
            if (auto* pSpin = ControlAs<CSpinButtonCtrl>(pControl, RUNTIME_CLASS(CSpinButtonCtrl)))
                pSpin->SetRange(static_cast<short>(desc.nMin & 0xFFFF), static_cast<short>(desc.nMax & 0xFFFF));
            break;
        case PROPERTY_CONTROL_SPIN_DOUBLE:
            if (auto* pSpin = ControlAs<CDoubleSpinButtonCtrl>(pControl, RUNTIME_CLASS(CDoubleSpinButtonCtrl)))
                pSpin->SetRange(desc.dMin, desc.dMax);
            break;
        case PROPERTY_CONTROL_COMBO:
            if (auto* pCombo = ControlAs<CComboBox>(pControl, RUNTIME_CLASS(CComboBox))) {
                for (const CString& strText : desc.texts)
                    pCombo->AddString(strText);
            }
            break;
        case PROPERTY_CONTROL_SLIDER:
            if (auto* pSlider = ControlAs<CSliderCtrl>(pControl, RUNTIME_CLASS(CSliderCtrl)))
                pSlider->SetRange(desc.nMin, desc.nMax, FALSE);
            break;
        default:
            break;
        }
        // Reached for each control that was found, even if its class didn't match its kind and it
        // got no range or entries.
        m_boundControls.push_back(pControl);
    }
}

// Positions count only radio buttons, in descriptor order, so labels and other controls in between
// don't shift them. An index outside the range, such as -1, unchecks them all.
void CPropertyItem::SetRadioIndex(int nIndex)
{
    int nPosition = 0;
    for (CWnd* pControl : m_boundControls) {
        if (pControl->m_nKindTag != CONTROL_KIND_RADIO)
            continue;
        if (auto* pButton = ControlAs<CButton>(pControl, RUNTIME_CLASS(CButton)))
            pButton->SetCheck(nPosition == nIndex ? 1 : 0);
        // Counts a radio control even when it isn't a CButton, as GetRadioIndex does, so both
        // methods number the buttons alike.
        ++nPosition;
    }
}

int CPropertyItem::GetRadioIndex() const
{
    int nPosition = 0;
    for (CWnd* pControl : m_boundControls) {
        if (pControl->m_nKindTag != CONTROL_KIND_RADIO)
            continue;
        auto* pButton = ControlAs<CButton>(pControl, RUNTIME_CLASS(CButton));
        if (pButton != nullptr && pButton->GetCheck() != 0)
            return nPosition;
        ++nPosition;
    }
    // With three buttons and none checked this gives 3, which callers can tell from a choice by
    // comparing it with GetRadioCount. Passed to SetRadioIndex, it again leaves all three
    // unchecked.
    return nPosition;
}

int CPropertyItem::GetRadioCount() const
{
    return static_cast<int>(std::count_if(m_boundControls.begin(), m_boundControls.end(), [](const CWnd* pControl) {
        return pControl->m_nKindTag == CONTROL_KIND_RADIO;
    }));
}

void CPropertyItem::OfferSecondaryControls(CDialogPropertiesManager* pDialog) const
{
    for (const CPropertyControlDesc& desc : m_controlDescs) {
        // The bit marks a secondary control: for property 0x0123 that is id 0x4123. A property's
        // own id must therefore keep this bit clear.
        if ((desc.nControlId & PROPERTY_SECONDARY_CONTROL) != 0)
            pDialog->OnSecondaryControl(*this, desc);
    }
}

CPropertyItem::~CPropertyItem() = default;

// Consumes nothing, not even the type code. Kinds that don't override it leave the reader where it
// was, so ask HasZuzForm first.
void CPropertyItem::ReadFromZuz(CZuzReader&)
{
}

void CPropertyItem::WriteToZuz(CZuzWriter&) const
{
}

// Must list the same codes as CreateForZuzType, or a code reported as readable would get no item.
bool CPropertyItem::HasZuzForm(int nType)
{
    switch (nType) {
    case PROPERTY_TYPE_DWORD:
    case PROPERTY_TYPE_BOOL:
    case PROPERTY_TYPE_DOUBLE:
    case PROPERTY_TYPE_FONT:
    case PROPERTY_TYPE_INT:
    case PROPERTY_TYPE_FILEPATH:
    case PROPERTY_TYPE_STRING:
        return true;
    default:
        return false;
    }
}

// The id is only attached to the new item; the value stays at its initial state until Init or
// ReadFromZuz is called.
std::unique_ptr<CPropertyItem> CPropertyItem::CreateForZuzType(int nType, UINT nId)
{
    switch (nType) {
    case PROPERTY_TYPE_DWORD:
        return std::make_unique<CPropertyItem_dword>(nId);
    case PROPERTY_TYPE_BOOL:
        return std::make_unique<CPropertyItem_bool>(nId);
    case PROPERTY_TYPE_DOUBLE:
        return std::make_unique<CPropertyItem_double>(nId);
    case PROPERTY_TYPE_FONT:
        return std::make_unique<CPropertyItem_font>(nId);
    case PROPERTY_TYPE_INT:
        return std::make_unique<CPropertyItem_int>(nId);
    case PROPERTY_TYPE_FILEPATH:
        return std::make_unique<CPropertyItem_filepath>(nId);
    case PROPERTY_TYPE_STRING:
        return std::make_unique<CPropertyItem_string>(nId);
    default:
        return nullptr;
    }
}

// Lower-case hex without prefix or padding: id 300 is stored under "12c". Changing an id or this
// format cuts the item off from its saved value.
CString CPropertyItem::GetKey() const
{
    CString strKey;
    strKey.Format("%x", m_nId);
    return strKey;
}

void CPropertyItem::WriteTypeCode(CZuzWriter& writer) const
{
    const BYTE byType = static_cast<BYTE>(m_nType);
    writer.WriteValue(&byType, 1);
}

// The reader must stand on the type code. The byte is skipped unchecked, so the caller has to pick
// an item of the right kind beforehand.
void CPropertyItem::ReadTypeCode(CZuzReader& reader)
{
    reader.Skip(1);
}

// CPropertyItem_binary

CPropertyItem_binary::CPropertyItem_binary(UINT nId) : CTypedPropertyItem(nId, PROPERTY_TYPE_BINARY)
{
}

void CPropertyItem_binary::Init(const std::vector<BYTE>& value, bool bLoad)
{
    // InitValue sets m_default before it calls Load, which needs it when nothing is stored.
    InitValue(value, bLoad);
}

void CPropertyItem_binary::Save()
{
    if (!m_current.empty())
        StoreBytes(GetKey(), m_current.data(), static_cast<UINT>(m_current.size()));
}

void CPropertyItem_binary::Load(bool bIntoWorking)
{
    std::vector<BYTE>& target = bIntoWorking ? m_working : m_current;
    if (!StoredBytes(GetKey(), target))
        target = m_default;
}

void CPropertyItem_binary::WriteToZuz(CZuzWriter& writer) const
{
    WriteTypeCode(writer);
}

// CPropertyItem_bool

CPropertyItem_bool::CPropertyItem_bool(UINT nId) : CTypedPropertyItem(nId, PROPERTY_TYPE_BOOL)
{
}

void CPropertyItem_bool::Init(bool bValue, bool bLoad)
{
    InitValue(bValue, bLoad);
}

void CPropertyItem_bool::Save()
{
    StoreInt(GetKey(), m_current ? 1 : 0);
}

void CPropertyItem_bool::Load(bool bIntoWorking)
{
    // Any stored number but zero reads as true, and the working value becomes exactly 1 or 0.
    const bool bValue = StoredInt(GetKey(), m_default ? 1 : 0) != 0;
    if (bIntoWorking)
        m_working = bValue ? 1 : 0;
    else
        m_current = bValue;
}

void CPropertyItem_bool::ReadFromZuz(CZuzReader& reader)
{
    ReadTypeCode(reader);
    m_current = reader.ReadByte() != 0;
}

void CPropertyItem_bool::WriteToZuz(CZuzWriter& writer) const
{
    WriteTypeCode(writer);
    const BYTE byValue = m_current ? 1 : 0;
    writer.WriteValue(&byValue, 1);
}

// CPropertyItem_command

CPropertyItem_command::CPropertyItem_command(UINT nId, UINT nCommandId)
    : CPropertyItem(nId, PROPERTY_TYPE_COMMAND), m_nCommandId(nCommandId)
{
}

// CPropertyItem_double

CPropertyItem_double::CPropertyItem_double(UINT nId) : CTypedPropertyItem(nId, PROPERTY_TYPE_DOUBLE)
{
}

void CPropertyItem_double::Init(double dValue, bool bLoad)
{
    InitValue(dValue, bLoad);
}

void CPropertyItem_double::Save()
{
    StoreInt(GetKey(), ToHundredths(m_current));
}

// The default passes through hundredths too. With nothing stored, a default of 0.125 loads as
// 0.12, whereas Init without loading keeps 0.125.
void CPropertyItem_double::Load(bool bIntoWorking)
{
    // Signed, so that negative values come back as they were saved.
    const double dValue = StoredInt(GetKey(), ToHundredths(m_default)) / 100.0;
    (bIntoWorking ? m_working : m_current) = dValue;
}

void CPropertyItem_double::ReadFromZuz(CZuzReader& reader)
{
    ReadTypeCode(reader);
    if (reader.GetVersion() >= ZUZ_VERSION_PROPERTY_4BYTE_VALUES) {
        m_current = reader.ReadInt() / 100.0;
    } else {
        // The older form holds a single byte of hundredths, so 150 reads as 1.5 and 2.55 is the
        // largest value.
        m_current = reader.ReadByte() / 100.0;
    }
}

void CPropertyItem_double::WriteToZuz(CZuzWriter& writer) const
{
    WriteTypeCode(writer);
    const int nHundredths = ToHundredths(m_current);
    writer.WriteValue(&nHundredths, 4);
}

// CPropertyItem_int

CPropertyItem_int::CPropertyItem_int(UINT nId) : CTypedPropertyItem(nId, PROPERTY_TYPE_INT)
{
}

CPropertyItem_int::CPropertyItem_int(UINT nId, int nType) : CTypedPropertyItem(nId, nType)
{
}

void CPropertyItem_int::Init(int nValue, bool bLoad)
{
    InitValue(nValue, bLoad);
}

void CPropertyItem_int::Save()
{
    StoreInt(GetKey(), m_current);
}

void CPropertyItem_int::Load(bool bIntoWorking)
{
    (bIntoWorking ? m_working : m_current) = StoredInt(GetKey(), m_default);
}

void CPropertyItem_int::ReadFromZuz(CZuzReader& reader)
{
    ReadTypeCode(reader);
    if (reader.GetVersion() >= ZUZ_VERSION_PROPERTY_4BYTE_VALUES)
        m_current = reader.ReadInt();
    else
        m_current = reader.ReadByte();
}

// Writes the four-byte form, which ReadFromZuz expects only from version 528 on, so the document
// must carry at least that version to be read back.
void CPropertyItem_int::WriteToZuz(CZuzWriter& writer) const
{
    WriteTypeCode(writer);
    writer.WriteValue(&m_current, 4);
}

// CPropertyItem_dword

CPropertyItem_dword::CPropertyItem_dword(UINT nId) : CPropertyItem_int(nId, PROPERTY_TYPE_DWORD)
{
}

void CPropertyItem_dword::Init(DWORD dwValue, bool bLoad)
{
    // The class name is needed: a plain Init would find this DWORD overload again and recurse
    // without end. The cast keeps the bits, so 0xFFFFFFFF is held as -1 and GetValue returns it
    // unchanged.
    CPropertyItem_int::Init(static_cast<int>(dwValue), bLoad);
}

// Replaces the int form, which would take one byte from a document older than 528 and leave three
// to be misread as what follows.
void CPropertyItem_dword::ReadFromZuz(CZuzReader& reader)
{
    ReadTypeCode(reader);
    m_current = reader.ReadInt();
}

// CPropertyItem_string

CPropertyItem_string::CPropertyItem_string(UINT nId) : CTypedPropertyItem(nId, PROPERTY_TYPE_STRING)
{
}

CPropertyItem_string::CPropertyItem_string(UINT nId, int nType) : CTypedPropertyItem(nId, nType)
{
}

void CPropertyItem_string::Init(const CString& strValue, bool bLoad, bool bEmptyMeansDefault)
{
    InitValue(strValue, bLoad);
    // Applies only while loading here; an empty value declared without loading stays, and a later
    // Load doesn't substitute the default.
    if (bLoad && bEmptyMeansDefault && m_current.IsEmpty())
        m_current = m_default;
}

void CPropertyItem_string::Save()
{
    StoreString(GetKey(), m_current);
}

void CPropertyItem_string::Load(bool bIntoWorking)
{
    (bIntoWorking ? m_working : m_current) = StoredString(GetKey(), m_default);
}

void CPropertyItem_string::ReadFromZuz(CZuzReader& reader)
{
    ReadTypeCode(reader);
    reader.ReadString(m_current, TEXT_ENCODING_UTF8);
}

void CPropertyItem_string::WriteToZuz(CZuzWriter& writer) const
{
    WriteTypeCode(writer);
    writer.WriteString(m_current, TEXT_ENCODING_UTF8);
}

// CPropertyItem_filepath

CPropertyItem_filepath::CPropertyItem_filepath(UINT nId) : CPropertyItem_string(nId, PROPERTY_TYPE_FILEPATH)
{
}

// CPropertyItem_font

CPropertyItem_font::CPropertyItem_font(UINT nId) : CTypedPropertyItem(nId, PROPERTY_TYPE_FONT)
{
}

void CPropertyItem_font::Init(const LOGFONT& value, bool bLoad)
{
    InitValue(value, bLoad);
}

void CPropertyItem_font::Save()
{
    // Stores the raw record, so a change to the size of LOGFONT makes Load reject values saved
    // before and use the default.
    StoreBytes(GetKey(), &m_current, sizeof(LOGFONT));
}

void CPropertyItem_font::Load(bool bIntoWorking)
{
    LOGFONT& target = bIntoWorking ? m_working : m_current;
    std::vector<BYTE> bytes;
    // Bytes of another length are not a font record.
    if (!StoredBytes(GetKey(), bytes) || bytes.size() != sizeof(LOGFONT)) {
        target = m_default;
        return;
    }
    std::memcpy(&target, bytes.data(), sizeof(LOGFONT));
    TerminateFaceName(target);
}

void CPropertyItem_font::ReadFromZuz(CZuzReader& reader)
{
    ReadTypeCode(reader);
    // Starts zeroed, so fields that a short block doesn't reach stay zero. The current value is
    // replaced only once the whole font is read.
    LOGFONT font{};
    if (reader.GetVersion() < ZUZ_VERSION_PROPERTY_FONT_FIELDS) {
        reader.ReadBlock(&font, sizeof(LOGFONT));
    } else {
        for (LONG* pField : LongFields(font))
            *pField = reader.ReadInt();
        for (BYTE* pField : ByteFields(font))
            *pField = reader.ReadByte();
        reader.ReadString(font.lfFaceName, LF_FACESIZE, TEXT_ENCODING_UTF8);
    }
    TerminateFaceName(font);
    m_current = font;
}

void CPropertyItem_font::WriteToZuz(CZuzWriter& writer) const
{
    WriteTypeCode(writer);
    for (const LONG* pField : LongFields(m_current))
        writer.WriteValue(pField, 4);
    for (const BYTE* pField : ByteFields(m_current))
        writer.WriteValue(pField, 1);
    const char* pszFace = m_current.lfFaceName;
    // The length is bounded because m_current may come from Init with a face name that has no
    // ending zero.
    writer.WriteString(std::string(pszFace, strnlen(pszFace, LF_FACESIZE)), TEXT_ENCODING_UTF8);
}

} // namespace tv
