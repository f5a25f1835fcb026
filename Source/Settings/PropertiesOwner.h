#pragma once
// An owner of settings: a visible set, whose properties the settings dialog
// shows, and an internal set that no dialog shows. The application object
// and every score document are owners. Everything in the program reads
// settings by property id through the typed getters; the application's
// owner is reached through GetSettings().

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"

#include <memory>
#include <vector>

namespace tv {

class CPropertySet;
class CPropertyUIBuilder;
class CRect;
class CWnd;
class CZuzReader;
class CZuzWriter;

class IPropertiesOwner {
public:
    IPropertiesOwner();
    // Destroys both sets; an owner that GetSettings() answers stops being
    // answered.
    virtual ~IPropertiesOwner();
    IPropertiesOwner(const IPropertiesOwner&) = delete;
    IPropertiesOwner& operator=(const IPropertiesOwner&) = delete;

    // Replace the set of that slot, with all its items, by a new empty one;
    // the declarations below go to it from then on.
    void CreateInternalSet(bool bPersistent);
    void CreateVisibleSet(bool bPersistent);

    // Declarations, in one sequence per set: a page, its groups, in each
    // group properties, each followed by its controls. A text id is loaded
    // at declaration (0 gives an empty text). A control's binding makes it
    // the item's main control (1: id = property id, or id + index for a
    // radio button), a secondary one (2: id + 0x4000) or neither. What has
    // nothing to attach to is dropped.
    void AddPage(UINT nNameId);
    void AddGroup(UINT nTitleId, const CRect& rect);
    void AddGroup(const CString& strTitle, const CRect& rect);
    void DeclareBinary(UINT nId, bool bLoad, const std::vector<BYTE>& value);
    void DeclareBool(UINT nId, bool bLoad, bool bValue);
    void DeclareCommand(UINT nId, UINT nCommandId);
    void DeclareDouble(UINT nId, bool bLoad, double dValue);
    void DeclareDword(UINT nId, bool bLoad, DWORD dwValue);
    void DeclareInt(UINT nId, bool bLoad, int nValue);
    void DeclareStringProperty(UINT nId, bool bLoad, const CString& strValue, bool bEmptyMeansDefault);
    void AddLabel(UINT nTextId, const CRect& rect, int nBinding, int nValue1, int nValue2);
    void AddLabel(const CString& strText, const CRect& rect, int nBinding, int nValue1, int nValue2);
    void AddButton(UINT nTextId, const CRect& rect, int nBinding);
    void AddCheckBox(UINT nTextId, const CRect& rect, int nBinding);
    void AddCheckBox(const CString& strText, const CRect& rect, int nBinding);
    void AddRadioButton(UINT nTextId, const CRect& rect, int nBinding, int nIndex);
    // The label text is kept only with a label rectangle.
    void AddEdit(const CRect& rect, int nBinding, int nOption, int nMin, int nMax, const CRect* pLabelRect,
                 UINT nLabelTextId);
    void AddSpin(const CRect& rect, int nBinding, int nMin, int nMax);
    void AddDoubleSpin(const CRect& rect, int nBinding, double dMin, double dMax);
    void AddCombo(const std::vector<UINT>& textIds, const CRect& rect, int nBinding);
    void AddCombo(const std::vector<CString>& texts, const CRect& rect, int nBinding, BYTE nFlag);
    void AddSlider(const CRect& rect, int nMin, int nMax, int nBinding, int nOption, const CRect* pLabelRect,
                   const char* lpszFormat);
    CPropertyUIBuilder& GetUIBuilder() const { return *m_pBuilder; }
    // The caption of the visible set; nothing without one.
    void SetVisibleSetCaption(const CString& strCaption);
    // Runs the settings dialog on the visible set (nMode 0 the
    // application's, 1 a document's, with its view) opened at the page of
    // that name id (-1: the first) and answers its result. The working
    // values start from the current ones; OK commits and saves them, Cancel
    // keeps the current values. IDCANCEL without a visible set.
    int RunPropertiesDialog(CWnd* pView, int nMode, int nInitialPage);

    CPropertySet* GetVisibleSet() const { return m_pVisibleSet.get(); }
    CPropertySet* GetInternalSet() const { return m_pInternalSet.get(); }
    const LOGFONT& GetDefaultFont() const { return m_defaultFont; }

    // The getters answer the current value of the id's item in their set.
    // They never fail: an id that is missing or of another kind, or a set
    // that does not exist, gives the fallback of each getter. A string
    // getter takes only string items (not file paths).

    // Fallbacks (missing id or other kind / no set) in the comments.
    const std::vector<BYTE>& GetBinary(UINT nId) const;   // a shared empty vector
    bool GetBool(UINT nId) const;                         // false
    DWORD GetDword(UINT nId) const;                       // 0
    int GetInt(UINT nId) const;                           // -1 / 0
    CString GetString(UINT nId) const;                    // "error" / ""
    bool GetVisibleBool(UINT nId) const;                  // false
    double GetVisibleDouble(UINT nId) const;              // -1.0 / 0.0
    DWORD GetVisibleDword(UINT nId) const;                // 0
    int GetVisibleInt(UINT nId) const;                    // -1 / 0
    CString GetVisibleString(UINT nId) const;             // "error" / ""
    // The visible item's value; the given default when the item is missing
    // or of another kind (a setting the caller must read with its own
    // default).
    bool GetVisibleBoolOr(UINT nId, bool bDefault) const;
    int GetVisibleIntOr(UINT nId, int nDefault) const;
    // The internal item's value; the given default when the item is missing
    // or of another kind.
    int GetIntOr(UINT nId, int nDefault) const;

    // The setters set the current value of an item of their kind and save
    // it at once when the set is persistent; anything else is ignored.
    void SetBinary(UINT nId, const std::vector<BYTE>& value);
    void SetBool(UINT nId, bool bValue);
    void SetDword(UINT nId, DWORD dwValue);
    void SetInt(UINT nId, int nValue);
    void SetString(UINT nId, const CString& strValue);
    void SetVisibleBool(UINT nId, bool bValue);
    void SetVisibleDword(UINT nId, DWORD dwValue);
    void SetVisibleInt(UINT nId, int nValue);

    // Visible set, then internal set: every working value from the default,
    // then working into current. A missing set is passed over.
    void ResetToDefaults();
    // Visible set, then internal set: every working value from the settings
    // store (the default where nothing is stored), then working into
    // current. A missing set is passed over.
    void ReloadFromStore();

    // The visible set's property list, then the internal set's; a missing
    // set has no list.
    void WriteZuz(CZuzWriter& writer) const;
    // FALSE when a list ends before its terminator.
    BOOL ReadZuz(CZuzReader& reader);

private:
    std::unique_ptr<CPropertyUIBuilder> m_pBuilder;
    std::unique_ptr<CPropertySet> m_pVisibleSet;
    std::unique_ptr<CPropertySet> m_pInternalSet;
    LOGFONT m_defaultFont;
};

// The application's owner once start-up has stored it with SetSettings,
// else null.
IPropertiesOwner* GetSettings();
void SetSettings(IPropertiesOwner* pOwner);
// The application's visible integer setting; the default without settings
// or without the item.
int GetSettingIntOr(UINT nId, int nDefault);
// The application's visible integer setting as GetVisibleInt answers it;
// 0 without settings.
int GetSettingInt(UINT nId);
// The application's internal integer setting; the default without settings
// or without the item.
int GetInternalSettingIntOr(UINT nId, int nDefault);

} // namespace tv
