#pragma once
// One typed setting of the settings registry: a property id, a kind told by
// a one-character type code, and three values of that kind (current,
// working, default). The settings dialog edits the working value; the rest
// of the program reads the current one.
//
// An item saves itself to the application's settings store (group
// "Settings", key "%x" of the id) and loads itself from it, and writes its
// current value into a ZUZ document and reads it back.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

#include <memory>
#include <vector>

namespace tv {

class CDialogPropertiesManager;
class CPropertyGroup;
class CWnd;
class CZuzReader;
class CZuzWriter;

// Kinds of the settings dialog's controls.
constexpr int PROPERTY_CONTROL_LABEL = 1;
constexpr int PROPERTY_CONTROL_BUTTON = 2;
constexpr int PROPERTY_CONTROL_CHECK_BOX = 3;
constexpr int PROPERTY_CONTROL_RADIO = 4;
constexpr int PROPERTY_CONTROL_EDIT = 6;
constexpr int PROPERTY_CONTROL_SPIN = 7;
constexpr int PROPERTY_CONTROL_SPIN_DOUBLE = 8;
constexpr int PROPERTY_CONTROL_COMBO = 9;
constexpr int PROPERTY_CONTROL_SLIDER = 10;

// Control ids: a secondary control of a property takes the id plus this;
// a control bound to nothing takes the unbound id.
constexpr UINT PROPERTY_SECONDARY_CONTROL = 0x4000;
constexpr UINT PROPERTY_UNBOUND_CONTROL = 0xFFFF;

// Options: an edit box with a spin control of the next id, a slider with a
// value label of the next id.
constexpr int PROPERTY_EDIT_WITH_SPIN = 7;
constexpr int PROPERTY_SLIDER_WITH_LABEL = 1;

// Which control of which kind, id and range shows a property.
struct CPropertyControlDesc {
    int nKind = 0;
    int nOption = 0;
    BYTE nFlag = 0;        // given with a combo box's texts
    int nRadioIndex = 0;
    int nMin = 0;
    int nMax = 0;
    double dMin = 0.0;
    double dMax = 0.0;
    // Caption, combo entries, an edit box's label text or a slider's value
    // format, by kind.
    std::vector<CString> texts;
    CRect rect;
    CRect labelRect;
    UINT nControlId = 0;
    int nValue1 = 0;       // the two values given with a label
    int nValue2 = 0;
};

// Type codes of the kinds, as stored in ZUZ documents.
constexpr int PROPERTY_TYPE_UNKNOWN = 'u';
constexpr int PROPERTY_TYPE_BINARY = 'a';
constexpr int PROPERTY_TYPE_BOOL = 'b';
constexpr int PROPERTY_TYPE_COMMAND = 'c';
constexpr int PROPERTY_TYPE_DOUBLE = 'd';
constexpr int PROPERTY_TYPE_DWORD = '2';
constexpr int PROPERTY_TYPE_FILEPATH = 'p';
constexpr int PROPERTY_TYPE_FONT = 'f';
constexpr int PROPERTY_TYPE_INT = 'i';
constexpr int PROPERTY_TYPE_STRING = 's';

// The first format versions of the wider ZUZ forms.
constexpr WORD ZUZ_VERSION_PROPERTY_FONT_FIELDS = 526;   // before: one block
constexpr WORD ZUZ_VERSION_PROPERTY_4BYTE_VALUES = 528;  // before: one byte

class CPropertyItem {
public:
    virtual ~CPropertyItem();
    CPropertyItem(const CPropertyItem&) = delete;
    CPropertyItem& operator=(const CPropertyItem&) = delete;

    // Writes the current value to the settings store. Without an
    // application, or without a profile, nothing is stored.
    virtual void Save() = 0;
    // True copies working into current, false current into working.
    virtual void Exchange(bool bToCurrent) = 0;
    virtual void ResetWorkingToDefault() = 0;
    // Reads the stored value into the working (true) or current value; a
    // value that is missing or of another type gives the default.
    virtual void Load(bool bIntoWorking) = 0;
    // The type code byte (not compared with the item's own) and the value,
    // into the current value. The reader's format version chooses the form.
    virtual void ReadFromZuz(CZuzReader& reader);
    // The type code byte and the current value.
    virtual void WriteToZuz(CZuzWriter& writer) const;

    UINT GetId() const { return m_nId; }
    int GetType() const { return m_nType; }

    // The group the item was declared in, or null.
    CPropertyGroup* GetGroup() const { return m_pGroup; }
    void SetGroup(CPropertyGroup* pGroup) { m_pGroup = pGroup; }
    // The kind of the control bound with 1, whose id is the property id;
    // the dialog exchanges the working value with it. 0 while there is none.
    int GetPrimaryKind() const { return m_nPrimaryKind; }
    void SetPrimaryKind(int nKind) { m_nPrimaryKind = nKind; }
    const std::vector<CPropertyControlDesc>& GetControlDescs() const { return m_controlDescs; }
    void AddControlDesc(const CPropertyControlDesc& desc) { m_controlDescs.push_back(desc); }

    // Fetches the dialog's control of every descriptor, prepares it by kind
    // (ranges, combo entries, an edit box's spin control) and binds it.
    void InitControls(CWnd* pDialog);
    // The controls bound by InitControls, in order; not owned.
    const std::vector<CWnd*>& GetBoundControls() const { return m_boundControls; }
    void ReleaseControls() { m_boundControls.clear(); }
    // Checks the bound radio button at the index and unchecks the others.
    void SetRadioIndex(int nIndex);
    // The position of the first checked bound radio button; the number of
    // radio buttons when none is checked.
    int GetRadioIndex() const;
    // The number of bound radio buttons.
    int GetRadioCount() const;
    // Hands every descriptor of a secondary control to the dialog.
    void OfferSecondaryControls(CDialogPropertiesManager* pDialog) const;

    // Whether entries of this type code can be read, and skipped, in a ZUZ
    // property list: binary and command items have no such form.
    static bool HasZuzForm(int nType);
    // An item of the kind that reads ZUZ entries of this type code, or null
    // for a code without a ZUZ form.
    static std::unique_ptr<CPropertyItem> CreateForZuzType(int nType, UINT nId);

protected:
    CPropertyItem(UINT nId, int nType);

    // The item's key in the "Settings" group.
    CString GetKey() const;
    void WriteTypeCode(CZuzWriter& writer) const;
    void ReadTypeCode(CZuzReader& reader);

private:
    UINT m_nId;
    int m_nType;
    CPropertyGroup* m_pGroup = nullptr;
    int m_nPrimaryKind = 0;
    std::vector<CPropertyControlDesc> m_controlDescs;
    std::vector<CWnd*> m_boundControls;
};

// The three values of an item kind and what they share: the settings
// dialog exchanges the working value with the current one and resets it to
// the default. Working is the dialog's form of the value where it differs.
template <class T, class Working = T>
class CTypedPropertyItem : public CPropertyItem {
public:
    // True copies working into current, false current into working.
    void Exchange(bool bToCurrent) override
    {
        if (bToCurrent)
            m_current = static_cast<T>(m_working);
        else
            m_working = static_cast<Working>(m_current);
    }
    void ResetWorkingToDefault() override { m_working = static_cast<Working>(m_default); }

    T m_current{};
    Working m_working{};
    T m_default{};

protected:
    using CPropertyItem::CPropertyItem;

    // What every kind's Init does.
    void InitValue(const T& value, bool bLoad)
    {
        m_default = value;
        if (bLoad)
            Load(false);
        else
            m_current = value;
    }
};

// Byte vectors. Their ZUZ form is the type code alone, and nothing is read.
class CPropertyItem_binary : public CTypedPropertyItem<std::vector<BYTE>> {
public:
    explicit CPropertyItem_binary(UINT nId);

    // Declaration: the value becomes the default and, unless loaded from
    // the store, the current value.
    void Init(const std::vector<BYTE>& value, bool bLoad);

    // An empty vector stores nothing and leaves an earlier value in place.
    void Save() override;
    void Load(bool bIntoWorking) override;
    void WriteToZuz(CZuzWriter& writer) const override;

};

// The working value is the check-box state exchanged with the dialog; any
// non-zero state is true.
class CPropertyItem_bool : public CTypedPropertyItem<bool, int> {
public:
    explicit CPropertyItem_bool(UINT nId);

    void Init(bool bValue, bool bLoad);

    void Save() override;
    void Load(bool bIntoWorking) override;
    void ReadFromZuz(CZuzReader& reader) override;
    void WriteToZuz(CZuzWriter& writer) const override;

};

// A command button of the settings dialog: no value, nothing stored.
class CPropertyItem_command : public CPropertyItem {
public:
    CPropertyItem_command(UINT nId, UINT nCommandId);

    void Save() override {}
    void Exchange(bool) override {}
    void ResetWorkingToDefault() override {}
    void Load(bool) override {}

    UINT GetCommandId() const { return m_nCommandId; }

private:
    UINT m_nCommandId;
};

// Stored as hundredths (truncated toward zero) in the settings store and in
// documents, so two decimals survive.
class CPropertyItem_double : public CTypedPropertyItem<double> {
public:
    explicit CPropertyItem_double(UINT nId);

    void Init(double dValue, bool bLoad);

    void Save() override;
    void Load(bool bIntoWorking) override;
    void ReadFromZuz(CZuzReader& reader) override;
    void WriteToZuz(CZuzWriter& writer) const override;

};

class CPropertyItem_int : public CTypedPropertyItem<int> {
public:
    explicit CPropertyItem_int(UINT nId);

    void Init(int nValue, bool bLoad);

    void Save() override;
    void Load(bool bIntoWorking) override;
    // One unsigned byte before format version 528, else four.
    void ReadFromZuz(CZuzReader& reader) override;
    void WriteToZuz(CZuzWriter& writer) const override;


protected:
    CPropertyItem_int(UINT nId, int nType);
};

// Unsigned 32-bit values (colours, masks) in the int kind's fields, stored
// as their bit pattern.
class CPropertyItem_dword : public CPropertyItem_int {
public:
    explicit CPropertyItem_dword(UINT nId);

    void Init(DWORD dwValue, bool bLoad);

    // Always four bytes, whatever the format version.
    void ReadFromZuz(CZuzReader& reader) override;

    DWORD GetValue() const { return static_cast<DWORD>(m_current); }
    void SetValue(DWORD dwValue) { m_current = static_cast<int>(dwValue); }
};

class CPropertyItem_string : public CTypedPropertyItem<CString> {
public:
    explicit CPropertyItem_string(UINT nId);

    // With bEmptyMeansDefault an empty stored text also gives the default.
    void Init(const CString& strValue, bool bLoad, bool bEmptyMeansDefault = false);

    void Save() override;
    void Load(bool bIntoWorking) override;
    void ReadFromZuz(CZuzReader& reader) override;
    void WriteToZuz(CZuzWriter& writer) const override;


protected:
    CPropertyItem_string(UINT nId, int nType);
};

class CPropertyItem_filepath : public CPropertyItem_string {
public:
    explicit CPropertyItem_filepath(UINT nId);
};

class CPropertyItem_font : public CTypedPropertyItem<LOGFONT> {
public:
    explicit CPropertyItem_font(UINT nId);

    void Init(const LOGFONT& value, bool bLoad);

    // The 284-byte record as a byte array; only a byte array of exactly
    // that length loads.
    void Save() override;
    void Load(bool bIntoWorking) override;
    // Before format version 526 one length-prefixed block: at most a
    // record's worth is taken and the rest skipped.
    void ReadFromZuz(CZuzReader& reader) override;
    void WriteToZuz(CZuzWriter& writer) const override;

};

} // namespace tv
