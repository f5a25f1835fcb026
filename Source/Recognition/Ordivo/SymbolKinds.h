#pragma once
// The symbol-kind codes that every net answers with, the classes of the
// character codes among them and the tables of time signatures and numbers.
// Character codes are the character code − 31: 17 to 26 the digits, 34 to
// 59 the capitals, 66 to 91 the small letters.

#include <utility>

namespace ordivo {

constexpr int kRejectLabel = 171;
constexpr int kFirstDigitLabel = 17;
constexpr int kLastDigitLabel = 26;
constexpr int kFirstCapitalLabel = 34;
constexpr int kLastCapitalLabel = 59;
constexpr int kFirstSmallLabel = 66;
constexpr int kLastSmallLabel = 91;

constexpr int LabelOf(char c) noexcept
{
    return c - 31;
}

constexpr bool IsDigitLabel(int label) noexcept
{
    return label >= kFirstDigitLabel && label <= kLastDigitLabel;
}

constexpr bool IsLetterLabel(int label) noexcept
{
    return (label >= kFirstCapitalLabel && label <= kLastCapitalLabel)
           || (label >= kFirstSmallLabel && label <= kLastSmallLabel);
}

constexpr bool IsLetterOrDigitLabel(int label) noexcept
{
    return IsDigitLabel(label) || IsLetterLabel(label);
}

// Digits, capitals and the small letters reaching the capital height.
constexpr bool IsTallLabel(int label) noexcept
{
    if (IsDigitLabel(label) || (label >= kFirstCapitalLabel && label <= kLastCapitalLabel))
        return true;
    for (char c : {'b', 'd', 'f', 'h', 'i', 'j', 'k', 'l', 't'})
        if (label == LabelOf(c))
            return true;
    return false;
}

constexpr bool IsDescenderLabel(int label) noexcept
{
    for (char c : {'g', 'j', 'p', 'q', 'y'})
        if (label == LabelOf(c))
            return true;
    return false;
}

// The kinds 172 to 190 stand for the numbers 1 to 19; other kinds give −1.
constexpr int NumberFromKind(int kind) noexcept
{
    return kind >= 172 && kind <= 190 ? kind - kRejectLabel : -1;
}

// (numerator, denominator) of a time-signature kind; (−1, −1) for a kind
// that is not one.
std::pair<int, int> TimeSignatureFromKind(int kind) noexcept;
// The kind of a time signature; 0 when no kind stands for it.
int KindFromTimeSignature(int numerator, int denominator) noexcept;

} // namespace ordivo
