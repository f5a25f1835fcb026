#pragma once
// The in-place drop-down lists of a value chosen from a list (pitch,
// program, key, mode, meter) and the coloured one of the channel or voice.
// Each holds its parameter, which fills it and must outlive it. Every
// choice, Enter and leaving the list hand the value to the parameter and
// post the parameter-changed message to the parent, which applies it;
// Escape brings the loaded value back. A value the parameter cannot take
// beeps and keeps the focus.

#include "Mac/MacMFC/Controls/ComboBox.h"

#include <QPointer>

class QEvent;

namespace tv {

class CMidiParam;
class LambdaEventFilter;

// Child, visible, border, vertical scroll bar, tab stop, a drop-down list
// of strings.
constexpr DWORD MIDI_PARAM_LIST_STYLE = 0x50A10203;
// Posted to the editor's parent: WPARAM 0, LPARAM the parameter.
constexpr UINT WM_MIDI_PARAM_CHANGED = 0x0464;

class CMidiParamCombo : public CComboBox {
    DECLARE_DYNAMIC(CMidiParamCombo)
public:
    // Without a parameter it behaves as a plain list.
    explicit CMidiParamCombo(CMidiParam* pParam);
    ~CMidiParamCombo() override;

    // The list in the parent's font, filled by the parameter, its entry
    // selected.
    virtual BOOL CreateFor(const RECT& rect, CWnd* pParent, UINT nID);
    CMidiParam* GetParam() const { return m_pParam; }

    void OnKillFocus(CWnd* pNewWnd) override;
    // The user chose an entry.
    virtual void OnSelChange();

protected:
    // The parameter reads the list; the parent hears of it when it could.
    BOOL ReadAndNotify();

private:
    void PostParamChanged();
    // Enter, Escape and the character filter; true consumes the key.
    bool HandleKey(QEvent* pEvent);

    CMidiParam* m_pParam;   // not owned
    QPointer<LambdaEventFilter> m_pFilter;
};

// The channel's list: each entry in the colour its item data holds, and a
// selection field 15, 17 or 20 pixels high by the parent's font.
class CMidiColorParamCombo : public CMidiParamCombo {
    DECLARE_DYNAMIC(CMidiColorParamCombo)
public:
    using CMidiParamCombo::CMidiParamCombo;

    BOOL CreateFor(const RECT& rect, CWnd* pParent, UINT nID) override;
    // The selection field's height for a font of that pixel height.
    static int FieldHeightForFont(int nFontHeight);
};

} // namespace tv
