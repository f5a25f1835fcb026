#pragma once
// The settings of a new score, as the new-score dialog fills them and the
// score model builds from them. The dialog keeps lines, bars per line and
// the three sizes in the application properties named below.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>

namespace tv {

// The last system type chosen in the dialog, written at every change.
constexpr UINT PROPERTY_NEW_SCORE_SYSTEM_TYPE = 224;
constexpr UINT PROPERTY_NEW_SCORE_STAVES = 225;
constexpr UINT PROPERTY_NEW_SCORE_LINES = 226;
constexpr UINT PROPERTY_NEW_SCORE_LINE_SPACING = 227;
constexpr UINT PROPERTY_NEW_SCORE_STAFF_SPACING = 228;
constexpr UINT PROPERTY_NEW_SCORE_SYSTEM_SPACING = 229;
constexpr UINT PROPERTY_NEW_SCORE_BARS_PER_LINE = 230;

// The preset index of the custom line-up, built from the settings rather
// than loaded.
constexpr int CUSTOM_SYSTEM_TEMPLATE = 17;
// The piano's two staves, the line-up a custom score of two staves takes.
constexpr int PIANO_SYSTEM_TEMPLATE = 1;

struct CNewRirSettings {
    static constexpr int STAFF_TABLE_SIZE = 64;

    // "Untitled" in the user's language.
    CNewRirSettings();
    // Every staff clef 1 (treble), every key 0.
    void ResetStaffTables();

    CString title;
    CString composer;
    // The preset index, 0 .. 17.
    int systemType = 0;
    BOOL insertClefs = TRUE;
    // Size a, in tenths of a point: the staff's own height.
    int lineSpacing = 317;
    CString partName;
    BOOL useTitle = TRUE;
    BOOL useComposer = TRUE;
    int stavesPerSystem = 1;
    // Lines (systems) of the new score and bars on each.
    int systems = 3;
    int measures = 4;
    // Size b (never below a) and c, in tenths of a point.
    int staffSpacing = 400;
    int systemSpacing = 50;
    int furtherValue = 0;
    // Beat unit as duration code (5 eighth, 4 quarter, 3 half), its dots,
    // and beats per minute.
    int tempoBeat = 4;
    int tempoDotted = 0;
    int tempo = 120;
    std::array<int, STAFF_TABLE_SIZE> staffClefs{};
    // Signed: flats below 0, sharps above.
    std::array<int, STAFF_TABLE_SIZE> staffKeys{};
};

} // namespace tv
