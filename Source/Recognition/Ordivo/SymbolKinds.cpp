/*
 * Translates between symbol kinds and time signatures through one table, searched by kind one way
 * and by numerator and denominator the other. No kind or signature occurs twice, so the two
 * directions undo each other.
 */
#include "Recognition/Ordivo/SymbolKinds.h"

namespace ordivo {

namespace {

struct TimeSignatureKind {
    int kind;
    int numerator;
    int denominator;
};

constexpr TimeSignatureKind kTimeSignatureKinds[] = {
    {127, 2, 2}, {128, 2, 4}, {129, 3, 4}, {130, 4, 4}, {131, 3, 8}, {132, 6, 8},
    {152, 1, 2}, {153, 5, 8}, {154, 7, 8}, {155, 9, 8}, {156, 12, 8}, {160, 5, 4},
    {161, 6, 4}, {162, 7, 4}, {163, 2, 1}, {164, 4, 1}, {165, 3, 2}, {166, 4, 2},
};

} // namespace

std::pair<int, int> TimeSignatureFromKind(int kind) noexcept
{
    for (const TimeSignatureKind& entry : kTimeSignatureKinds)
        if (entry.kind == kind)
            return {entry.numerator, entry.denominator};
    return {-1, -1};
}

// Fractions are compared unreduced: (4, 2) gives 166 while (2, 1) gives 163.
int KindFromTimeSignature(int numerator, int denominator) noexcept
{
    for (const TimeSignatureKind& entry : kTimeSignatureKinds)
        if (entry.numerator == numerator && entry.denominator == denominator)
            return entry.kind;
    return 0;
}

} // namespace ordivo
