#pragma once
// "Measure Properties" of one bar: its time signature, key signature with
// mode and the tempo at its start. The dialog only collects the values;
// EditBar runs it for a lane view and applies them after IDOK in one step.

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialog.h"
#include "MIDI/Editor/MidiDialogForm.h"

namespace tv {

class CMidiMeasure;
class CMidiPart;
class CMidiSystem;

class CMidiSystemDialog : public CDialog {
public:
    static constexpr UINT IDD = 313;

    // Reads the start values from the bar.
    CMidiSystemDialog(CMidiSystem* pBar, CWnd* pParent);
    ~CMidiSystemDialog() override;

    // Runs the dialog for the bar; after OK one step "Change key signature"
    // gives the bar the meter, the key (on the row's measure when there is
    // one, else on every measure of the bar) and the tempo, derives the
    // view's part's instruments again, updates its score part and every
    // view. The dialog's result.
    static int EditBar(CMidiSystem* pBar, CMidiMeasure* pRowMeasure, CMidiPart* pViewPart, CWnd* pParent);
    // The collected values applied in one step, as EditBar does after OK.
    void Apply(CMidiMeasure* pRowMeasure, CMidiPart* pViewPart) const;

    CMidiSystem* GetBar() const { return m_pBar; }
    // A list left without a selection (a bar's meter the lists lack) keeps
    // the bar's own value.
    int GetNumerator() const;
    int GetDenominator() const;
    // -7 seven flats to 7 seven sharps.
    int GetKeyFifths() const;
    // 0 major, 1 minor.
    int GetMode() const;
    // Quarter notes a minute; 0 when no tempo is in force.
    int GetTempo() const { return m_nTempo; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    virtual void OnTempoFocusIn();
    virtual void OnTempoFocusOut();
    virtual void OnTempoTextEdited();

    // The values as the form exchanges them: the list indexes (numerator -
    // 1, log2 of the denominator, fifths + 7), the mode and the tempo.
    int m_nNumeratorIndex = -1;
    int m_nDenominatorIndex = -1;
    int m_nKeyIndex = 7;
    int m_nTempo = 0;
    int m_nMode = 0;

private:
    void ShowTempo();

    CMidiSystem* m_pBar;   // not owned
    tagMidiBarSignature m_barSignature;
    CEdit m_editTempo;
    CScrollBar m_scrollTempo;
};

} // namespace tv
