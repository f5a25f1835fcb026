#pragma once
// "Create New Event": the kind of event to insert into a track, its status
// and, for controllers and meta events, the number or type. It changes no
// model data; the caller creates the event after OK.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CNewEventDialog : public CDialog {
public:
    static constexpr UINT IDD = 20591;
    // Allowed-type bits and the status they offer.
    static constexpr WORD TYPE_NOTE_ON = 0x0001;
    static constexpr WORD TYPE_NOTE_OFF = 0x0002;
    static constexpr WORD TYPE_CONTROL = 0x0004;
    static constexpr WORD TYPE_META = 0x0008;
    static constexpr WORD TYPE_SYSTEM_EXCLUSIVE = 0x0010;
    static constexpr WORD TYPE_PROGRAM = 0x0020;
    static constexpr WORD TYPE_KEY_PRESSURE = 0x0040;
    static constexpr WORD TYPE_CHANNEL_PRESSURE = 0x0080;
    static constexpr WORD TYPE_PITCH_BEND = 0x0100;

    explicit CNewEventDialog(CWnd* pParent = nullptr);
    ~CNewEventDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnSelChangeEventType();

    CStatic m_subtypeLabel;
    CComboBox m_typeList;
    CComboBox m_subtypeList;
    WORD m_wAllowedTypes = 0x7FFF;
    // In: the type to preselect; out: the chosen status, 0 for none.
    int m_nStatus = 0;
    // Out: the controller number or meta type; 0 for other types.
    int m_nSubtype = 0;
    BYTE m_byMirrorsScore = 0;
    BYTE m_byMetaOnly = 0;
};

} // namespace tv
