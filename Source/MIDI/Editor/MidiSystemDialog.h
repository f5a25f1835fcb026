#pragma once
// "Measure Properties" of one bar: its time signature, key signature with
// mode and the tempo at its start. The dialog only collects the values; the
// lane view that opens it applies them after IDOK.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CMidiSystem;

class CMidiSystemDialog : public CDialog {
public:
    static constexpr UINT IDD = 313;

    // Reads the start values from the bar.
    CMidiSystemDialog(CMidiSystem* pBar, CWnd* pParent);
    ~CMidiSystemDialog() override;

    CMidiSystem* GetBar() const { return m_pBar; }
    int GetNumerator() const { return m_nNumeratorIndex + 1; }
    int GetDenominator() const { return 1 << (m_nDenominatorIndex & 0x1F); }
    // -7 seven flats to 7 seven sharps.
    int GetKeyFifths() const { return m_nKeyIndex - 7; }
    // 0 major, 1 minor.
    int GetMode() const { return m_nMode; }
    // Quarter notes a minute; 0 when no tempo is in force.
    int GetTempo() const { return m_nTempo; }

    // The values as the form exchanges them: the list indexes (numerator -
    // 1, log2 of the denominator, fifths + 7), the mode and the tempo.
    int m_nNumeratorIndex = 0;
    int m_nDenominatorIndex = 0;
    int m_nKeyIndex = 7;
    int m_nTempo = 0;
    int m_nMode = 0;

private:
    CMidiSystem* m_pBar;   // not owned
};

} // namespace tv
