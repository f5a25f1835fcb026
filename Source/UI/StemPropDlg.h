#pragma once
// "Properties" of a note or a rest: duration and dots, the half-beam side,
// the note-head shape, the accidentals of a mordent or turn, and one page
// per articulation (staccato, tenuto, accents, fermata) for its playback
// strength, which may also become the default of new files. The dialog
// changes nothing in the score; it writes only the articulation settings.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

#include <array>

namespace tv {

struct tagStemPropertiesDialog;
class CDurationChunk;
class CNoteChunk;
class CStemChunk;

class CStemPropDlg : public CDialog {
public:
    static constexpr UINT IDD = 298;
    static constexpr int IDC_DURATION_LABEL = 2093;
    static constexpr int IDC_DOTS_LABEL = 2094;
    static constexpr int IDC_DURATION = 2038;
    static constexpr int IDC_DOTS = 2039;
    static constexpr int IDC_HALF_BEAM_LABEL = 2092;
    static constexpr int IDC_HALF_BEAM = 2037;
    static constexpr int IDC_HEAD_GROUP = 2091;
    static constexpr int IDC_HEAD_TYPE = 2036;
    static constexpr int IDC_APPLY_TO_SIMILAR = 1158;
    static constexpr int IDC_APPLY_TO_SELECTED = 1182;
    static constexpr int IDC_ORNAMENT_GROUP = 2095;
    static constexpr int IDC_UPPER_LABEL = 2096;
    static constexpr int IDC_UPPER_ACCIDENTAL = 2040;
    static constexpr int IDC_LOWER_LABEL = 2097;
    static constexpr int IDC_LOWER_ACCIDENTAL = 2041;
    static constexpr int IDC_PAGES = 2007;
    static constexpr int IDC_INFO = 2017;
    static constexpr int IDC_SLIDER = 1156;
    static constexpr int IDC_VALUE = 1185;
    static constexpr int IDC_PERCENT = 2018;
    static constexpr int IDC_DONT_USE = 2013;
    static constexpr int IDC_APPLY_TO_ALL = 2014;
    static constexpr int IDC_STORE_AS_DEFAULT = 2015;
    static constexpr int IDC_BACK_TO_DEFAULT = 2012;
    static constexpr int IDC_RESET_DEFAULTS = 2016;

    // Articulation kinds: the index of their present flag and byte.
    enum Kind { kindStaccato = 0, kindTenuto = 1, kindFermata = 2, kindAccents = 3, KIND_COUNT = 4 };
    // The flags of a page record GetArticulationFlag reads.
    enum Flag { flagDontUse = 0, flagApplyToAll = 1, flagStoreAsDefault = 2 };
    // Bit 7 of an articulation byte: the articulation has no playback effect.
    static constexpr BYTE DONT_USE_BIT = 0x80;

    // One articulation page: its value in shown units (percent), its range
    // and its three flags.
    struct tagPage {
        int nKind = 0;
        int nValue = 0;
        int nMin = 0;
        int nMax = 0;
        BYTE bDontUse = 0;
        BYTE bApplyToAll = 0;
        BYTE bStoreAsDefault = 0;
    };

    // Null parent: the main window.
    explicit CStemPropDlg(CWnd* pParent = nullptr);
    // The editing context's runner: the dialog over the record's symbol;
    // on OK the record takes the answer.
    static int RunForSymbol(tagStemPropertiesDialog& stem);
    ~CStemPropDlg() override;

    // Flag 0 (don't use), 1 (apply to all) or 2 (store as default) of the
    // first page of the kind; 0 when no page has it.
    int GetArticulationFlag(int nKind, int nFlag) const;
    // The stored code of an ornament accidental index: 1 sharp 128, 2 flat
    // 32, 3 natural 8, anything else 0.
    static int AccidentalCode(int nIndex);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Another page was picked.
    virtual void OnPageChanged();
    // The kind's stored default into the page.
    virtual void OnBackToDefault();
    // The kind's factory default into its setting, at once.
    virtual void OnResetDefaults();
    // "Don't use" enables or disables the value's controls.
    virtual void OnDontUse();
    void OnSliderMoved();
    void OnSpinChanged();

    // Given by the caller. The note is null for a rest and for a breve or
    // whole note; the stem is null for a rest; the duration chunk is the
    // stem or the rest.
    CNoteChunk* m_pNote = nullptr;
    CStemChunk* m_pStem = nullptr;
    CDurationChunk* m_pDuration = nullptr;
    int m_nHeadType = 0;
    int m_nHalfBeam = 0;   // 0 "Left beam", 1 "Right beam"

    // Filled by the dialog: duration code - 1, dots, the apply choices of
    // the head type, the ornament accidental indices, and per kind whether
    // the symbol has the articulation and its resulting byte.
    int m_nDuration = 0;
    int m_nDots = 0;
    int m_bApplyToSimilar = 0;
    int m_bApplyToSelected = 0;
    int m_nUpperAccidental = 0;
    int m_nLowerAccidental = 0;
    std::array<int, KIND_COUNT> m_articulationPresent{};
    std::array<BYTE, KIND_COUNT> m_articulationBytes{};
    std::array<tagPage, KIND_COUNT> m_pages{};
    int m_nPageCount = 0;
    int m_nCurrentPage = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Adds the kind's page and tab from its byte.
    void AddPage(int nKind, BYTE nByte);
    // Moves the content panel into page i, stores the page left and fills
    // the controls from page i.
    void ShowPage(int nPage);
    // The controls from the current page's record.
    void RefreshFromPage();
    // Reads the controls, and the shown value and the check states into
    // the current page's record; false when the controls do not read.
    bool StoreCurrentPage();
    // The slider's position for a value, and back: inverted on the
    // fermata page.
    int SliderPosition(int nValue) const;
    int ValueOfSlider(int nPosition) const;
    void EnableValueControls(BOOL bEnable);

    // Working values of the controls.
    int m_nSliderPos = 0;
    int m_nSpinValue = 0;
    int m_bDontUse = 0;
    int m_bApplyToAll = 0;
    int m_bStoreAsDefault = 0;
    CString m_strInfo;
    CString m_strOrnamentTitle;
    BOOL m_bBeamed = FALSE;
};

} // namespace tv
