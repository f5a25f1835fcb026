#pragma once
// The chord label's controls, which the chord editor and the chord library
// dialog share: root and bass with their sharp and flat buttons, quality,
// extension and alterations, the long-quality check box and the preview.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <functional>

class QGridLayout;
class QWidget;

namespace tv {

class CGuitarChordChunk;
class CWnd;

// Control ids, the same in both forms.
constexpr int IDC_GUCH_MATRIX = 1088;
constexpr int IDC_GUCH_ROOT = 1136;
constexpr int IDC_GUCH_BASS = 1137;
constexpr int IDC_GUCH_TONALITY = 1138;
constexpr int IDC_GUCH_EXTENSION = 1139;
constexpr int IDC_GUCH_AUGMENTATION = 1140;
constexpr int IDC_GUCH_SHARP_ROOT = 1040;
constexpr int IDC_GUCH_FLAT_ROOT = 1041;
constexpr int IDC_GUCH_SHARP_BASS = 1042;
constexpr int IDC_GUCH_FLAT_BASS = 1043;
constexpr int IDC_GUCH_LONG_TONALITY = 1044;
constexpr int IDC_GUCH_PREVIEW = 1152;

// The chord's document settings: long quality names, chord scale in percent.
constexpr UINT GUCH_PROPERTY_LONG_NAMES = 8196;
constexpr UINT GUCH_PROPERTY_SCALE = 8203;
// The chord's flags bit: the short quality form was chosen in the editor.
constexpr DWORD GUCH_FLAG_SHORT_TONALITY = 0x10;

// Object names of one form's label texts (root, bass, quality, extension,
// alterations, preview) and of its preview edit.
struct tagGuchLabelNames {
    const char* pszContext;
    const char* labels[6];
    const char* pszPreview;
};

// The controls into the grid from the row on, in two columns. Buttons
// 1040 to 1044 report their id, the lists report a label change.
void BuildGuchLabelControls(QWidget* pParent, QGridLayout* pGrid, int nRow, const tagGuchLabelNames& names,
                            const std::function<void(int)>& onButton, const std::function<void()>& onLabel);

// Whether the chord's document spells qualities long (so without one).
bool IsGuchLongTonality(const CGuitarChordChunk& chord);
// The chord's label into the controls, reporting nothing; the check box is
// checked unless the chord's short-form flag is set.
void FillGuchLabelControls(CWnd& dlg, const CGuitarChordChunk& chord);
// The label the controls show, set on the chord; whether it changed. A root
// or bass without a selection has no accidentals.
BOOL ApplyGuchLabelControls(CWnd& dlg, CGuitarChordChunk& chord);
// A checked sharp unchecks its flat and the other way round.
void ExcludeGuchAccidental(CWnd& dlg, int nButtonId);
// The quality items in the long or short spelling; the shown text keeps its
// item.
void RefreshGuchTonalityItems(CWnd& dlg, bool bLong);
// The fixed alteration items, the chord's own appended when it is not among
// them, and the chord's selected.
void FillGuchAugmentationItems(CWnd& dlg, const CGuitarChordChunk& chord);
// The chord's label in its document's spelling into the edit.
void ShowGuchLabel(CWnd& dlg, int nEditId, const CGuitarChordChunk& chord);

} // namespace tv
