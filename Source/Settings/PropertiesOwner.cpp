/*
 * Keeps two sets of typed properties, visible and internal, and the global pointer to the owner
 * the program reads. A Create call makes a set and aims the shared builder at it, so the page,
 * group, property and control calls that follow land there until the next Create call. Getters and
 * setters find an item by id and type tag through two common templates, which turn a missing set
 * or unsuitable item into a fallback or a skipped write. The free integer getters at the end go
 * through the global pointer and fall back while it is null.
 */
#include "Settings/PropertiesOwner.h"

#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Settings/PropertyUIBuilder.h"

#include <atomic>
#include <cstring>
#include <utility>

namespace tv {

namespace {

// Set once at start-up on the GUI thread and read from every thread.
std::atomic<IPropertiesOwner*> g_pSettings{nullptr};

// Answers null when the set or the item is missing or the type tag differs. The static_cast checks
// nothing itself, so the tag test before it keeps it valid, and a caller must pass the nType that
// belongs to Item: CPropertyItem_int goes with PROPERTY_TYPE_INT.
template <typename Item>
Item* FindOfKind(const CPropertySet* pSet, UINT nId, int nType)
{
    CPropertyItem* pItem = pSet != nullptr ? pSet->FindItem(nId) : nullptr;
    return pItem != nullptr && pItem->GetType() == nType ? static_cast<Item*>(pItem) : nullptr;
}

// Finds the item as the getters do, lets assign write the new value, then saves that one item if
// its set is persistent. The assignment must come before Save, or the old value would be stored.
// The caller is not told when no item was found.
template <typename Item, typename Assign>
void SetOfKind(CPropertySet* pSet, UINT nId, int nType, Assign assign)
{
    Item* pItem = FindOfKind<Item>(pSet, nId, nType);
    if (pItem == nullptr)
        return;
    assign(*pItem);
    if (pSet->IsPersistent())
        pItem->Save();
}

// Returned by the string getters when the set exists but holds no string item with the id.
constexpr const char* kMissingString = "error";

} // namespace

// The builder exists from the start but gets its target from a Create call, so one of those comes
// before the declarations. The empty braces zero the LOGFONT fields that the body does not set.
IPropertiesOwner::IPropertiesOwner() : m_pBuilder(std::make_unique<CPropertyUIBuilder>()), m_defaultFont{}
{
    m_defaultFont.lfHeight = 10;
    std::strcpy(m_defaultFont.lfFaceName, "Times New Roman");
}

IPropertiesOwner::~IPropertiesOwner()
{
    // A failed exchange writes the pointer it found into its first argument, so that argument is a
    // local copy of this. An owner that is not the stored one, such as a closing score document,
    // leaves the global pointer alone.
    IPropertiesOwner* pThis = this;
    g_pSettings.compare_exchange_strong(pThis, nullptr);
}

void IPropertiesOwner::CreateInternalSet(bool bPersistent)
{
    // The new set is built first, then the assignment destroys the old one with its items.
    // Pointers and references into the old set end here, so the builder is aimed at the new one at
    // once.
    m_pInternalSet = std::make_unique<CPropertySet>(bPersistent);
    m_pBuilder->SetTarget(m_pInternalSet.get());
}

void IPropertiesOwner::CreateVisibleSet(bool bPersistent)
{
    m_pVisibleSet = std::make_unique<CPropertySet>(bPersistent);
    // This takes the builder away from the internal set, so finish declaring one set before
    // creating the other.
    m_pBuilder->SetTarget(m_pVisibleSet.get());
}

namespace {

CPropertyControlDesc MakeDesc(int nKind, const CRect& rect)
{
    CPropertyControlDesc desc;
    desc.nKind = nKind;
    desc.rect = rect;
    return desc;
}

// Gives the item its value and load flag through Init, and only then hands ownership to the
// builder. The arguments reach Init in the order written, value before bLoad, the reverse of the
// Declare methods' own parameters.
template <class Item, class... Args>
void DeclareKind(CPropertyUIBuilder& builder, UINT nId, Args&&... args)
{
    auto pItem = std::make_unique<Item>(nId);
    pItem->Init(std::forward<Args>(args)...);
    builder.DeclareItem(std::move(pItem));
}

} // namespace

void IPropertiesOwner::AddPage(UINT nNameId)
{
    m_pBuilder->AddPage(nNameId);
}

void IPropertiesOwner::AddGroup(UINT nTitleId, const CRect& rect)
{
    m_pBuilder->AddGroup(nTitleId, rect);
}

void IPropertiesOwner::AddGroup(const CString& strTitle, const CRect& rect)
{
    m_pBuilder->AddGroup(strTitle, rect);
}

void IPropertiesOwner::DeclareBinary(UINT nId, bool bLoad, const std::vector<BYTE>& value)
{
    DeclareKind<CPropertyItem_binary>(*m_pBuilder, nId, value, bLoad);
}

void IPropertiesOwner::DeclareBool(UINT nId, bool bLoad, bool bValue)
{
    DeclareKind<CPropertyItem_bool>(*m_pBuilder, nId, bValue, bLoad);
}

void IPropertiesOwner::DeclareCommand(UINT nId, UINT nCommandId)
{
    // The command id goes to the constructor and there is no value to load, so DeclareKind with
    // its Init call does not fit.
    m_pBuilder->DeclareItem(std::make_unique<CPropertyItem_command>(nId, nCommandId));
}

void IPropertiesOwner::DeclareDouble(UINT nId, bool bLoad, double dValue)
{
    DeclareKind<CPropertyItem_double>(*m_pBuilder, nId, dValue, bLoad);
}

void IPropertiesOwner::DeclareDword(UINT nId, bool bLoad, DWORD dwValue)
{
    DeclareKind<CPropertyItem_dword>(*m_pBuilder, nId, dwValue, bLoad);
}

void IPropertiesOwner::DeclareInt(UINT nId, bool bLoad, int nValue)
{
    DeclareKind<CPropertyItem_int>(*m_pBuilder, nId, nValue, bLoad);
}

void IPropertiesOwner::DeclareStringProperty(UINT nId, bool bLoad, const CString& strValue, bool bEmptyMeansDefault)
{
    DeclareKind<CPropertyItem_string>(*m_pBuilder, nId, strValue, bLoad, bEmptyMeansDefault);
}

void IPropertiesOwner::AddLabel(UINT nTextId, const CRect& rect, int nBinding, int nValue1, int nValue2)
{
    AddLabel(LoadResourceText(nTextId), rect, nBinding, nValue1, nValue2);
}

void IPropertiesOwner::AddLabel(const CString& strText, const CRect& rect, int nBinding, int nValue1, int nValue2)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_LABEL, rect);
    desc.texts.push_back(strText);
    desc.nValue1 = nValue1;
    desc.nValue2 = nValue2;
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddButton(UINT nTextId, const CRect& rect, int nBinding)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_BUTTON, rect);
    desc.texts.push_back(LoadResourceText(nTextId));
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddCheckBox(UINT nTextId, const CRect& rect, int nBinding)
{
    AddCheckBox(LoadResourceText(nTextId), rect, nBinding);
}

void IPropertiesOwner::AddCheckBox(const CString& strText, const CRect& rect, int nBinding)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_CHECK_BOX, rect);
    desc.texts.push_back(strText);
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddRadioButton(UINT nTextId, const CRect& rect, int nBinding, int nIndex)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_RADIO, rect);
    desc.texts.push_back(LoadResourceText(nTextId));
    // The buttons of one group share a property and differ by this index: with binding 1 on
    // property id 500, index 2 gives control id 502.
    desc.nRadioIndex = nIndex;
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddEdit(const CRect& rect, int nBinding, int nOption, int nMin, int nMax,
                               const CRect* pLabelRect, UINT nLabelTextId)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_EDIT, rect);
    desc.nOption = nOption;
    desc.nMin = nMin;
    desc.nMax = nMax;
    // Without a label rectangle nLabelTextId is not looked up, so a caller with no label can pass
    // nullptr and 0.
    if (pLabelRect != nullptr) {
        desc.labelRect = *pLabelRect;
        desc.texts.push_back(LoadResourceText(nLabelTextId));
    }
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddSpin(const CRect& rect, int nBinding, int nMin, int nMax)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_SPIN, rect);
    desc.nMin = nMin;
    desc.nMax = nMax;
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddDoubleSpin(const CRect& rect, int nBinding, double dMin, double dMax)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_SPIN_DOUBLE, rect);
    desc.dMin = dMin;
    desc.dMax = dMax;
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddCombo(const std::vector<UINT>& textIds, const CRect& rect, int nBinding)
{
    std::vector<CString> texts;
    for (UINT nTextId : textIds)
        texts.push_back(LoadResourceText(nTextId));
    AddCombo(texts, rect, nBinding, 0);
}

void IPropertiesOwner::AddCombo(const std::vector<CString>& texts, const CRect& rect, int nBinding, BYTE nFlag)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_COMBO, rect);
    desc.texts = texts;
    desc.nFlag = nFlag;
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::AddSlider(const CRect& rect, int nMin, int nMax, int nBinding, int nOption,
                                 const CRect* pLabelRect, const char* lpszFormat)
{
    CPropertyControlDesc desc = MakeDesc(PROPERTY_CONTROL_SLIDER, rect);
    desc.nMin = nMin;
    desc.nMax = nMax;
    desc.nOption = nOption;
    if (pLabelRect != nullptr)
        desc.labelRect = *pLabelRect;
    if (lpszFormat != nullptr)
        desc.texts.push_back(CString(lpszFormat));
    m_pBuilder->AddControl(std::move(desc), nBinding);
}

void IPropertiesOwner::SetVisibleSetCaption(const CString& strCaption)
{
    if (m_pVisibleSet)
        m_pVisibleSet->SetCaption(strCaption);
}

// Lends the visible set to a modal dialog. The dialog holds plain pointers to the set and its item
// list, so the visible set must not be created anew until DoModal has returned.
int IPropertiesOwner::RunPropertiesDialog(CWnd* pView, int nMode, int nInitialPage)
{
    if (!m_pVisibleSet)
        return IDCANCEL;
    CDialogPropertiesManager dialog(nMode, nInitialPage, nullptr);
    dialog.m_pSet = m_pVisibleSet.get();
    dialog.m_pView = pView;
    dialog.m_pItems = &m_pVisibleSet->GetItems();
    // With false the current values go into the working ones, with true the other way. This must
    // run before DoModal, or the dialog would open on working values left from earlier.
    m_pVisibleSet->ExchangeAll(false);
    dialog.m_strTitle = m_pVisibleSet->GetCaption();
    return dialog.DoModal();
}

const std::vector<BYTE>& IPropertiesOwner::GetBinary(UINT nId) const
{
    // The getter returns a reference, so the fallback has to outlive the call, which a static
    // does. A reference to a found item's value lasts only as long as that item; copy it to keep
    // it longer.
    static const std::vector<BYTE> empty;
    const auto* pItem = FindOfKind<CPropertyItem_binary>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BINARY);
    return pItem != nullptr ? pItem->m_current : empty;
}

bool IPropertiesOwner::GetBool(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_bool>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BOOL);
    return pItem != nullptr && pItem->m_current;
}

DWORD IPropertiesOwner::GetDword(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_dword>(m_pInternalSet.get(), nId, PROPERTY_TYPE_DWORD);
    return pItem != nullptr ? pItem->GetValue() : 0;
}

int IPropertiesOwner::GetInt(UINT nId) const
{
    // FindOfKind answers null both for a missing set and for a missing item, so the set is tested
    // first to keep the fallbacks apart: 0 without a set, -1 when the set lacks the item. A stored
    // -1 looks the same as the latter; GetIntOr lets the caller choose the default.
    if (!m_pInternalSet)
        return 0;
    const auto* pItem = FindOfKind<CPropertyItem_int>(m_pInternalSet.get(), nId, PROPERTY_TYPE_INT);
    return pItem != nullptr ? pItem->m_current : -1;
}

int IPropertiesOwner::GetIntOr(UINT nId, int nDefault) const
{
    const auto* pItem = m_pInternalSet ? FindOfKind<CPropertyItem_int>(m_pInternalSet.get(), nId, PROPERTY_TYPE_INT)
                                       : nullptr;
    return pItem != nullptr ? pItem->m_current : nDefault;
}

CString IPropertiesOwner::GetString(UINT nId) const
{
    // The same split as in GetInt: an empty string without a set, kMissingString when the set has
    // no such string item.
    if (!m_pInternalSet)
        return CString();
    const auto* pItem = FindOfKind<CPropertyItem_string>(m_pInternalSet.get(), nId, PROPERTY_TYPE_STRING);
    return pItem != nullptr ? pItem->m_current : CString(kMissingString);
}

bool IPropertiesOwner::GetVisibleBool(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_bool>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_BOOL);
    return pItem != nullptr && pItem->m_current;
}

double IPropertiesOwner::GetVisibleDouble(UINT nId) const
{
    if (!m_pVisibleSet)
        return 0.0;
    const auto* pItem = FindOfKind<CPropertyItem_double>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_DOUBLE);
    return pItem != nullptr ? pItem->m_current : -1.0;
}

DWORD IPropertiesOwner::GetVisibleDword(UINT nId) const
{
    const auto* pItem = FindOfKind<CPropertyItem_dword>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_DWORD);
    return pItem != nullptr ? pItem->GetValue() : 0;
}

int IPropertiesOwner::GetVisibleInt(UINT nId) const
{
    if (!m_pVisibleSet)
        return 0;
    const auto* pItem = FindOfKind<CPropertyItem_int>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_INT);
    return pItem != nullptr ? pItem->m_current : -1;
}

bool IPropertiesOwner::GetVisibleBoolOr(UINT nId, bool bDefault) const
{
    // A stored false is returned as false; bDefault counts just when no bool item is found, so a
    // default of true does not hide it.
    const auto* pItem = m_pVisibleSet ? FindOfKind<CPropertyItem_bool>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_BOOL)
                                      : nullptr;
    return pItem != nullptr ? pItem->m_current : bDefault;
}

int IPropertiesOwner::GetVisibleIntOr(UINT nId, int nDefault) const
{
    const auto* pItem = m_pVisibleSet ? FindOfKind<CPropertyItem_int>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_INT)
                                      : nullptr;
    return pItem != nullptr ? pItem->m_current : nDefault;
}

CString IPropertiesOwner::GetVisibleString(UINT nId) const
{
    if (!m_pVisibleSet)
        return CString();
    const auto* pItem = FindOfKind<CPropertyItem_string>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_STRING);
    return pItem != nullptr ? pItem->m_current : CString(kMissingString);
}

void IPropertiesOwner::SetBinary(UINT nId, const std::vector<BYTE>& value)
{
    SetOfKind<CPropertyItem_binary>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BINARY,
                                    [&](CPropertyItem_binary& item) { item.m_current = value; });
}

void IPropertiesOwner::SetBool(UINT nId, bool bValue)
{
    SetOfKind<CPropertyItem_bool>(m_pInternalSet.get(), nId, PROPERTY_TYPE_BOOL,
                                  [&](CPropertyItem_bool& item) { item.m_current = bValue; });
}

void IPropertiesOwner::SetDword(UINT nId, DWORD dwValue)
{
    // Dword items are read and written through GetValue and SetValue, where the other kinds use
    // m_current.
    SetOfKind<CPropertyItem_dword>(m_pInternalSet.get(), nId, PROPERTY_TYPE_DWORD,
                                   [&](CPropertyItem_dword& item) { item.SetValue(dwValue); });
}

void IPropertiesOwner::SetInt(UINT nId, int nValue)
{
    SetOfKind<CPropertyItem_int>(m_pInternalSet.get(), nId, PROPERTY_TYPE_INT,
                                 [&](CPropertyItem_int& item) { item.m_current = nValue; });
}

void IPropertiesOwner::SetString(UINT nId, const CString& strValue)
{
    SetOfKind<CPropertyItem_string>(m_pInternalSet.get(), nId, PROPERTY_TYPE_STRING,
                                    [&](CPropertyItem_string& item) { item.m_current = strValue; });
}

void IPropertiesOwner::SetVisibleBool(UINT nId, bool bValue)
{
    SetOfKind<CPropertyItem_bool>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_BOOL,
                                  [&](CPropertyItem_bool& item) { item.m_current = bValue; });
}

void IPropertiesOwner::SetVisibleDword(UINT nId, DWORD dwValue)
{
    SetOfKind<CPropertyItem_dword>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_DWORD,
                                   [&](CPropertyItem_dword& item) { item.SetValue(dwValue); });
}

void IPropertiesOwner::SetVisibleInt(UINT nId, int nValue)
{
    SetOfKind<CPropertyItem_int>(m_pVisibleSet.get(), nId, PROPERTY_TYPE_INT,
                                 [&](CPropertyItem_int& item) { item.m_current = nValue; });
}

void IPropertiesOwner::ResetToDefaults()
{
    for (CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        if (pSet == nullptr)
            continue;
        // The defaults reach the working values first and the exchange then makes them current. In
        // the reverse order the getters would answer whatever the working values held before.
        pSet->ResetAllWorkingToDefault();
        pSet->ExchangeAll(true);
    }
}

void IPropertiesOwner::ReloadFromStore()
{
    for (CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        if (pSet == nullptr)
            continue;
        pSet->LoadAll(true);
        pSet->ExchangeAll(true);
    }
}

void IPropertiesOwner::WriteZuz(CZuzWriter& writer) const
{
    // Nothing written here says which set a list belongs to, so ReadZuz must go through the sets
    // in this same order, and the same sets must exist when reading.
    for (const CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        if (pSet != nullptr)
            pSet->WriteZuz(writer);
    }
}

BOOL IPropertiesOwner::ReadZuz(CZuzReader& reader)
{
    for (CPropertySet* pSet : {m_pVisibleSet.get(), m_pInternalSet.get()}) {
        // The first failure ends the reading. If the visible set fails, the internal one is not
        // touched; if the internal one fails, the visible set has already been read and is not put
        // back here.
        if (pSet != nullptr && !pSet->ReadZuz(reader))
            return FALSE;
    }
    return TRUE;
}

IPropertiesOwner* GetSettings()
{
    // The atomic covers the pointer, not the life of the owner behind it. Null is a normal answer
    // before SetSettings and after the stored owner's destruction, so callers test for it.
    return g_pSettings.load();
}

void SetSettings(IPropertiesOwner* pOwner)
{
    g_pSettings.store(pOwner);
}

int GetSettingIntOr(UINT nId, int nDefault)
{
    const IPropertiesOwner* pSettings = GetSettings();
    // The default covers three cases: no owner, an owner without a visible set, and no int item
    // with the id.
    return pSettings != nullptr ? pSettings->GetVisibleIntOr(nId, nDefault) : nDefault;
}

int GetSettingInt(UINT nId)
{
    const IPropertiesOwner* pSettings = GetSettings();
    // Absence has two answers: 0 without an owner or a visible set, -1 when the visible set lacks
    // the int item.
    return pSettings != nullptr ? pSettings->GetVisibleInt(nId) : 0;
}

int GetInternalSettingIntOr(UINT nId, int nDefault)
{
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr ? pSettings->GetIntOr(nId, nDefault) : nDefault;
}

} // namespace tv
