#pragma once
// "File Settings" of a MIDI document, for one part: the tempo, the division,
// the first bar's time and key signature and the score's instrument-naming
// scheme. It reads its start values from the part when made and changes
// nothing itself; the caller applies the results after IDOK.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CMidiPart;

class CMidiFileDialog : public CDialog {
public:
    CMidiFileDialog(CMidiPart* pPart, CWnd* pParent);
    ~CMidiFileDialog() override;

    CMidiPart* GetPart() const { return m_pPart; }
    int GetNumerator() const { return m_nNumeratorIndex + 1; }
    int GetDenominator() const { return 1 << (m_nDenominatorIndex & 0x1F); }
    // -7 seven flats to 7 seven sharps.
    int GetKeySignature() const { return m_nKeyIndex - 7; }
    // 0 major, 1 minor.
    int GetMode() const { return m_nMode; }
    // Quarter notes a minute.
    int GetTempo() const { return m_nTempo; }
    // The division text's leading number; 0 when it has none.
    int GetDivision() const;
    int GetIdentificationSystem() const { return m_nIdSystem; }

    // The values as the form exchanges them: the tempo, the division text,
    // the combo indexes (numerator - 1, log2 of the denominator, key + 7;
    // -1 for a part without bars), the major/minor index and the naming
    // scheme.
    int m_nTempo = 0;
    CString m_strDivision;
    int m_nNumeratorIndex = -1;
    int m_nDenominatorIndex = -1;
    int m_nKeyIndex = -1;
    int m_nMode = -1;
    int m_nIdSystem = 0;

private:
    CMidiPart* m_pPart;   // not owned
};

} // namespace tv
