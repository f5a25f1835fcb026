#pragma once
// "File Settings" of a MIDI document, for one part: the tempo, the division,
// the first bar's time and key signature and the score's instrument-naming
// scheme. It reads its start values from the part when made and changes
// nothing itself; the caller applies the results after IDOK.

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"
#include "MIDI/Editor/MidiDialogForm.h"

namespace tv {

class CMidiPart;

class CMidiFileDialog : public CDialog {
public:
    static constexpr int IDC_DIVISION = 20948;
    static constexpr int IDC_ID_SYSTEM = 20981;
    // The divisions OK accepts: a file stores the division in 15 bits.
    static constexpr int DIVISION_MIN = 1;
    static constexpr int DIVISION_MAX = 32767;

    CMidiFileDialog(CMidiPart* pPart, CWnd* pParent);
    ~CMidiFileDialog() override;

    CMidiPart* GetPart() const { return m_pPart; }
    // A list left without a selection (a first bar's meter the lists lack)
    // keeps the bar's own value.
    int GetNumerator() const;
    int GetDenominator() const;
    // -7 seven flats to 7 seven sharps.
    int GetKeySignature() const;
    // 0 major, 1 minor.
    int GetMode() const;
    // Quarter notes a minute.
    int GetTempo() const { return static_cast<int>(m_nTempo); }
    // The division text's leading number; 0 when it has none.
    int GetDivision() const;
    // The score's own scheme while the list has no selection.
    int GetIdentificationSystem() const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    virtual void OnTempoFocusIn();
    virtual void OnTempoFocusOut();
    virtual void OnTempoEdited();
    // Shows the tempo, at least 1, in the scroll bar and the edit.
    void UpdateTempo();

    // The values as the form exchanges them: the tempo, the division text,
    // the combo indexes (numerator - 1, log2 of the denominator, key + 7;
    // -1 for a part without bars), the major/minor index and the naming
    // scheme.
    long m_nTempo = 0;
    CString m_strDivision;
    int m_nNumeratorIndex = -1;
    int m_nDenominatorIndex = -1;
    int m_nKeyIndex = -1;
    int m_nMode = -1;
    int m_nIdSystem = 0;

private:
    CMidiPart* m_pPart;   // not owned
    // Without a first bar no list entry matches.
    tagMidiBarSignature m_firstBar{0, 0, 0, 0};
    int m_nScoreIdSystem = 0;
    CEdit m_editTempo;
    CScrollBar m_scrollTempo;
};

} // namespace tv
