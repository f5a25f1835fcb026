#pragma once
// Lengths in dots, inches and metres, the standard paper sizes, and the
// least common multiple.

#include "Resources/ResourceIds.h"

namespace tv {

constexpr int UNIT_DOTS = 0;     // at a resolution in dots per inch
constexpr int UNIT_INCHES = 1;
constexpr int UNIT_METRES = 2;

constexpr double METRES_PER_INCH = 0.0254;

// The value in the other unit; 0 for an unknown unit code.
double ConvertLength(double value, int fromUnit, int toUnit, double resolution);

// Paper sizes in inches: 0 Letter, 1 A4, 2 Legal; 0 for any other index.
// A4 is 8.284 x 11.716, not 8.27 x 11.69. The names shown for them are the
// string-table texts PAPER_NAME_IDS[index].
constexpr int PAPER_COUNT = 3;
constexpr unsigned PAPER_NAME_IDS[PAPER_COUNT] = {IDS_PAPER_LETTER, IDS_PAPER_A4, IDS_PAPER_LEGAL};
double GetPaperWidth(int index);
double GetPaperHeight(int index);

// a * b / gcd(a, b); 0 when either is 0.
int LeastCommonMultiple(int a, int b);

} // namespace tv
