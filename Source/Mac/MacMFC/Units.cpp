/*
 * Converts lengths between units, looks up paper sizes and computes least common multiples, with
 * no state kept between calls.
 */
#include "Mac/MacMFC/Units.h"

#include <algorithm>

namespace tv {

namespace {

struct PaperSize {
    double width;
    double height;
};

constexpr PaperSize kPaperSizes[PAPER_COUNT] = {
    {8.5, 11.0},
    {8.284, 11.716},
    {8.5, 14.0},
};

bool IsPaperIndex(int index)
{
    return index >= 0 && index < PAPER_COUNT;
}

bool IsUnit(int unit)
{
    return unit == UNIT_DOTS || unit == UNIT_INCHES || unit == UNIT_METRES;
}

} // namespace

double ConvertLength(double value, int fromUnit, int toUnit, double resolution)
{
    if (!IsUnit(fromUnit) || !IsUnit(toUnit))
        return 0.0;
    if (fromUnit == toUnit)
        return value;
    // With unit codes 0 to 2, from * 3 + to is different for each pair: inches to metres is 1 * 3
    // + 2 = 5.
    switch (fromUnit * 3 + toUnit) {
    case UNIT_DOTS * 3 + UNIT_INCHES:
        return value / resolution;
    case UNIT_DOTS * 3 + UNIT_METRES:
        // Goes through inches: 600 dots at 300 per inch are 2 inches, or 0.0508 metres.
        return value / resolution * METRES_PER_INCH;
    case UNIT_INCHES * 3 + UNIT_DOTS:
        return value * resolution;
    case UNIT_INCHES * 3 + UNIT_METRES:
        return value * METRES_PER_INCH;
    case UNIT_METRES * 3 + UNIT_DOTS:
        return value / METRES_PER_INCH * resolution;
    case UNIT_METRES * 3 + UNIT_INCHES:
        return value / METRES_PER_INCH;
    default:
        return 0.0;
    }
}

double GetPaperWidth(int index)
{
    return IsPaperIndex(index) ? kPaperSizes[index].width : 0.0;
}

double GetPaperHeight(int index)
{
    return IsPaperIndex(index) ? kPaperSizes[index].height : 0.0;
}

int LeastCommonMultiple(int a, int b)
{
    if (a == 0 || b == 0)
        return 0;
    int smaller = std::min(a, b);
    int larger = std::max(a, b);
    // Euclid's algorithm leaves the greatest common divisor in larger: 4 and 6 go from (6, 4) over
    // (4, 2) to (2, 0), and 4 / 2 * 6 gives 12.
    while (smaller != 0) {
        const int rest = larger % smaller;
        larger = smaller;
        smaller = rest;
    }
    // Dividing first keeps every result that fits an int from overflowing.
    return a / larger * b;
}

} // namespace tv
