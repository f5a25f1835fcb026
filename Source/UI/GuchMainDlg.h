#pragma once
// "Guitar Chord": a chord symbol's label, one of the chord library's
// diagrams for it and how the symbol is displayed; and the library's own
// upkeep: chords added and changed in the chord editor, deleted, reordered,
// marked primary, and the whole library exported, imported, reset or
// cleared. A changed library is saved to the user's file when the dialog
// closes, which also makes its chord the last-used one.

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChordChunk.h"
#include "UI/GuchCtrl.h"

#include <memory>

namespace tv {

class IPropertiesOwner;

class CGuchMainDlg : public CDialog {
public:
    static constexpr UINT IDD = 210;
    static constexpr int IDC_SLIDER = 1168;
    static constexpr int IDC_INDEX_SPIN = 1169;
    static constexpr int IDC_INDEX_EDIT = 1153;
    static constexpr int IDC_INDEX_LABEL = 1089;
    static constexpr int IDC_VARIANT_LABEL = 1090;
    static constexpr int IDC_PRIMARY = 1045;
    static constexpr int IDC_REORDER = 1027;
    static constexpr int IDC_FILE = 1026;
    static constexpr int IDC_ADD = 1029;
    static constexpr int IDC_CHANGE = 1024;
    static constexpr int IDC_DELETE = 1025;
    static constexpr int IDC_SCALE_SPIN = 1170;
    static constexpr int IDC_SCALE_EDIT = 1154;
    static constexpr int IDC_DISPLAY = 1141;
    static constexpr int MIN_SCALE = 10;
    static constexpr int MAX_SCALE = 500;
    // Flags: the next index text and the next scale text come from the
    // dialog itself; the library changed and is saved at closing.
    static constexpr int FLAG_INDEX_FROM_DIALOG = 0x1;
    static constexpr int FLAG_SCALE_FROM_DIALOG = 0x2;
    static constexpr int FLAG_LIBRARY_CHANGED = 0x8000;

    explicit CGuchMainDlg(CWnd* pParent = nullptr);
    ~CGuchMainDlg() override;

    // The chord the dialog closed with last, by OK or Cancel; until the
    // first closing its alterations read "undefined".
    static CGuitarChordChunk& GetLastUsedChord();

    // Runs the dialog on the chord (one without a root starts from the
    // last-used chord) in the document's settings; on IDOK the chord holds
    // the label, diagram and display chosen.
    static int RunForChord(GuitarChordState& chord, IPropertiesOwner* pDocument);

    // The chord's record and display choice become the working chord's.
    BOOL SetChord(const CGuitarChordChunk& chunk);
    CGuitarChordChunk& GetWorkingChord() { return m_working; }
    // The library, loaded when it is empty; null when it does not load.
    CGuchLibrary* GetLibrary();
    CGuchLibrary& Library() { return m_library; }
    // The record shown; -1 for none.
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetFlags() const { return m_nFlags; }
    CGuchCtrl& GetDiagram() { return m_diagram; }

    BOOL OnInitDialog() override;
    void AttachControls() override;
    // Both save a changed library and keep the chord as the last-used one.
    void OnOK() override;
    void OnCancel() override;

    void OnSliderChanged(int nPosition);
    void OnIndexTextChanged();
    void OnScaleTextChanged();
    void OnLabelChanged();
    void OnLabelButton(int nButtonId);
    void OnDisplayChanged();
    void OnPrimary();
    void OnReorder();
    void OnFile();
    void OnAdd();
    void OnChange();
    void OnDelete();

    CSliderCtrl m_slider;
    CSpinButtonCtrl m_spinIndex;
    CSpinButtonCtrl m_spinScale;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The current record into the working chord (or its diagram cleared
    // without one), then the diagram, variant, label and buttons shown.
    void ShowCurrentRecord();
    void RefreshSlider();
    void RefreshIndexSpin();
    void RefreshDiagram();
    void RefreshVariantLabel();
    void RefreshButtons();
    void RefreshLabelControls();
    void RefreshAll();
    // The spin's text without the index rule seeing it.
    void ShowIndexText(int nValue);
    void SetDocumentInt(UINT nId, int nValue);
    void SetDocumentBool(UINT nId, bool bValue);
    void MarkChanged() { m_nFlags |= FLAG_LIBRARY_CHANGED; }
    // Saves a changed library to the user's file, asking before it replaces
    // one that did not load and telling when the save fails.
    void SaveLibrary();
    void Close(int nResult);

    CGuchCtrl m_diagram;
    CGuitarChordChunk m_working;
    CGuchLibrary m_library;
    int m_nCurrent = -1;
    int m_nFlags = FLAG_INDEX_FROM_DIALOG | FLAG_SCALE_FROM_DIALOG;
};

// The chord dialog as a chord symbol asks it for a library diagram; OK
// answers TRUE.
class CGuchLibraryChooser : public IGuitarChordDialog {
public:
    CGuchLibraryChooser();
    ~CGuchLibraryChooser() override;

    BOOL SetChord(const CGuitarChordChunk& chunk) override;
    CGuchLibrary* GetLibrary() override;
    CGuitarChordChunk& GetWorkingChord() override;
    void SelectLibraryChord(int nIndex) override;
    BOOL DoModal() override;
    int GetChosenIndex() const override;

    // The maker main installs.
    static std::unique_ptr<IGuitarChordDialog> Make();

private:
    CGuchMainDlg m_dialog;
};

} // namespace tv
