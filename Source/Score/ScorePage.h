#pragma once
// One page format: paper size, margins with the user's margin adjustments,
// paper kind, orientation, a name and the default slot the record belongs to.
// Lengths are in 1/360 mm (9144 per inch).

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <string>

namespace tv {

class CZuzReader;
class CZuzWriter;

// Lengths of the score model are in 1/360 mm.
constexpr int UNITS_PER_INCH = 9144;
constexpr int UNITS_PER_MM = 360;

// A length x percent / 100, truncated; the product does not overflow.
int ScaleLength(int nValue, int nPercent);
// Pixels at dpi (above 0) as units, the product first, truncated toward zero.
int PixelsToUnits(int nPixels, int nDpi);

// Application int settings read for page records.
constexpr UINT PROPERTY_PAGE_UNITS = 48;          // 0 inches, otherwise millimetres
constexpr UINT PROPERTY_DEFAULT_PAPER = 50;
constexpr UINT PROPERTY_DEFAULT_ORIENTATION = 51;

// Paper kinds.
constexpr int PAPER_LETTER = 0;
constexpr int PAPER_A4 = 1;
constexpr int PAPER_LEGAL = 2;
constexpr int PAPER_CUSTOM = 3;
constexpr int PAPER_NOT_SET = 4;

// Orientations.
constexpr int ORIENTATION_PORTRAIT = 0;
constexpr int ORIENTATION_LANDSCAPE = 1;
constexpr int ORIENTATION_NOT_SET = 2;

// Page roles, which are also the slots of a page list's default records.
constexpr int PAGE_ROLE_REGULAR = 0;
constexpr int PAGE_ROLE_HEADER = 1;
constexpr int PAGE_ROLE_LEFT = 2;
constexpr int PAGE_ROLE_RIGHT = 3;
constexpr int PAGE_ROLE_NOT_SET = 5;

// Standard portrait sizes.
constexpr int LETTER_WIDTH = 77724;
constexpr int LETTER_HEIGHT = 100584;
constexpr int A4_WIDTH = 75600;
constexpr int A4_HEIGHT = 106920;
constexpr int LEGAL_WIDTH = 77724;
constexpr int LEGAL_HEIGHT = 128016;

// Number of records in the built-in table that LoadDefault copies from.
constexpr int BUILTIN_PAGE_DEFAULT_COUNT = 24;

struct tagScorePage {
    // Letter, margins 4572, no adjustments, kind, orientation and role not set.
    tagScorePage();

    // Every field but pageRole; the names as byte strings.
    bool operator==(const tagScorePage& other) const;

    // The page record body. Margins are 2 bytes wide and the top and bottom
    // adjustments absent when bLegacyMargins is set and the stream is older
    // than 518; the left and right adjustments are absent before 578. Fields
    // a short form leaves out keep their values. FALSE when the stream ends
    // first (the record is then partly read).
    BOOL Read(CZuzReader& reader, BOOL bLegacyMargins);
    // Always the full form.
    void Write(CZuzWriter& writer) const;
    // The 22-byte page of files older than 512: orientation, resolution,
    // size and margins (top, bottom, left, right) in pixels at that
    // resolution. Answers the resolution through nResolution. A resolution
    // of 0 converts nothing, so the lengths keep their values.
    BOOL ReadLegacy(CZuzReader& reader, int& nResolution);

    // Entry 0..23 of the built-in table, named by its kind; adjustments and
    // pageRole are not touched.
    void LoadDefault(int nEntry);
    // Letter size, margins 4572, kind, orientation and role not set; name
    // and adjustments unchanged.
    void SetLetterDefaults();
    // The size of an image of w x h pixels at dpi; a dpi of 0 or less
    // changes nothing.
    void SetSizeFromPixels(int w, int h, int dpi);
    // Stores both; a portrait or landscape orientation also sets the
    // standard size of the kind (Letter for kinds without one).
    void SetPaper(int nKind, int nOrientation);
    // Change the height (width) keeping the printable extent: the new free
    // space is shared equally by the two margins of that direction.
    void SetHeightCentred(int h);
    void SetWidthCentred(int w);
    // Adds each adjustment to its margin; the adjustments stay.
    void ApplyMarginAdjustments();
    // Every length times percent / 100; the paper becomes custom.
    void Scale(int nPercent);
    // The name with the paper and orientation, as the page set-up lists it.
    CString GetDescription() const;

    int width;
    int height;
    int topMargin;
    int bottomMargin;
    int leftMargin;
    int rightMargin;
    int topAdjust;
    int bottomAdjust;
    int leftAdjust;
    int rightAdjust;
    int paperKind;
    int orientation;
    std::string name;   // UTF-8
    int pageRole;
};

// The portrait size of a paper kind (Letter for kinds without one).
void GetStandardPaperSize(int nKind, int& nWidth, int& nHeight);

} // namespace tv
