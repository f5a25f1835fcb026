#pragma once
// "Key Signature properties" and "Time Signature properties": a key or
// time signature chosen from a list (the time signature also typed), and
// whether its change is announced at the end of the preceding line. The
// opener fills the members and records the answer.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

struct tagKeySignatureDialog;
struct tagTimeSignatureDialog;

class CKeySignaturePropertiesDlg : public CDialog {
public:
    static constexpr UINT IDD = 337;
    static constexpr int IDC_NO_COURTESY = 1158;
    static constexpr int IDC_SIGNATURE = 2036;
    // The list's item without accidentals; n flats lie n before it, n
    // sharps n after it.
    static constexpr int NO_ACCIDENTALS_INDEX = 7;

    explicit CKeySignaturePropertiesDlg(CWnd* pParent = nullptr);
    ~CKeySignaturePropertiesDlg() override;

    // Runs the dialog over the editing context's record; on OK it holds the
    // answer.
    static int Run(tagKeySignatureDialog& key);

    int m_nNoCourtesy = 0;
    int m_nSignature = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CTimeSignaturePropertiesDlg : public CDialog {
public:
    static constexpr UINT IDD = 339;
    static constexpr int IDC_NO_COURTESY = 1158;
    static constexpr int IDC_SIGNATURE = 2036;

    explicit CTimeSignaturePropertiesDlg(CWnd* pParent = nullptr);
    ~CTimeSignaturePropertiesDlg() override;

    // Runs the dialog over the editing context's record; on OK it holds the
    // answer.
    static int Run(tagTimeSignatureDialog& meter);

    // The text of the signature: "C" common time and "C|" cut time for a
    // beat type of 0.
    BOOL OnInitDialog() override;
    // The trimmed text read: "c" or "C" common time, "c|" or "C|" cut time,
    // else n/d with n not 0 (its size taken) and d a power of two to 128.
    // Any other text keeps the signature as it was.
    void OnOK() override;

    int m_nBeats = 4;
    // 0: the symbol forms, common time with 4 beats and cut time with 2.
    int m_nBeatType = 4;
    CString m_strText;
    int m_nNoCourtesy = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
