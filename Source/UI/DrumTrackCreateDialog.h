#pragma once
// "Generate Automatic Drumtrack Pattern": turns the percussion notes of a
// range of measures of a MIDI model into a drum pattern and saves it in
// the user's "Style" folder. The caller presets the name, the style and
// the length, and takes the name and the style back on IDOK, which means
// the pattern was saved.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CDrumData;
class CMidi;
class CMidiTrack;

class CDrumTrackCreateDialog : public CDialog {
public:
    static constexpr UINT IDD = 274;
    static constexpr int IDC_BEGIN_EDIT = 1167;
    static constexpr int IDC_BEGIN_SPIN = 1168;
    static constexpr int IDC_LENGTH_EDIT = 1169;
    static constexpr int IDC_LENGTH_SPIN = 1170;
    static constexpr int IDC_STYLE = 1171;
    static constexpr int IDC_NAME = 1172;
    static constexpr int IDC_TRACK = 20996;

    CDrumTrackCreateDialog(CMidi* pMidi, CWnd* pParent = nullptr);
    ~CDrumTrackCreateDialog() override;

    BOOL OnInitDialog() override;
    // Generates and saves; the dialog stays open with a message when there
    // is no name, the user keeps an existing pattern, the range holds no
    // percussion note or the file cannot be written.
    void OnOK() override;
    // Keeps begin and length within the measures of the chosen source.
    void UpdateRanges();

    // The pattern of the chosen track (null: all tracks) over the range;
    // without a reference part, an empty pattern.
    CDrumData GeneratePattern(CMidiTrack* pTrack) const;

    int m_nBegin = 1;
    int m_nLength = 1;
    int m_nTrackIndex = -1;
    CString m_strName;
    int m_nStyle = 0;

    CComboBox m_comboTrack;
    CComboBox m_comboStyle;
    CSpinButtonCtrl m_spinBegin;
    CSpinButtonCtrl m_spinLength;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CMidiTrack* SelectedTrack() const;

    CMidi* m_pMidi;
    bool m_bInitialized = false;
    bool m_bWriting = false;
};

} // namespace tv
