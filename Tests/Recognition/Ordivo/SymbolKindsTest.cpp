/*
 * Checks the functions that interpret label and kind numbers: character classes, plain numbers and
 * time signatures. Valid values are compared with tables written out here, and values just outside
 * each range must give the matching "none" result.
 */
#include "Recognition/Ordivo/SymbolKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace ordivo {
namespace {

TEST(SymbolKinds, CharacterClasses)
{
    // Every label of the character range against the classes' definitions.
    const std::string tall = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbdfhijklt";
    const std::string descending = "gjpqy";
    for (int label = 1; label <= 95; ++label) {
        // Label 1 is the space and label 95 the tilde, so the loop covers printable ASCII.
        const char c = static_cast<char>(label + 31);
        SCOPED_TRACE(std::string(1, c));
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        EXPECT_EQ(IsDigitLabel(label), digit);
        EXPECT_EQ(IsLetterLabel(label), letter);
        EXPECT_EQ(IsLetterOrDigitLabel(label), digit || letter);
        EXPECT_EQ(IsTallLabel(label), tall.find(c) != std::string::npos);
        EXPECT_EQ(IsDescenderLabel(label), descending.find(c) != std::string::npos);
        // Only 'j' stands in both strings above; the two classes overlap nowhere else.
        EXPECT_EQ(IsTallLabel(label) && IsDescenderLabel(label), c == 'j');
    }
    for (int label : {0, 96, kRejectLabel})
        EXPECT_FALSE(IsTallLabel(label) || IsDescenderLabel(label) || IsLetterOrDigitLabel(label)) << label;
}

TEST(SymbolKinds, Numbers)
{
    // The number is the kind less 171, for kinds 172 to 190; the neighbours on both sides give -1.
    EXPECT_EQ(NumberFromKind(172), 1);
    EXPECT_EQ(NumberFromKind(183), 12);
    EXPECT_EQ(NumberFromKind(190), 19);
    EXPECT_EQ(NumberFromKind(171), -1);
    EXPECT_EQ(NumberFromKind(191), -1);
}

TEST(SymbolKinds, TimeSignaturesBothWays)
{
    struct Case {
        int kind;
        int numerator;
        int denominator;
    };
    const Case cases[] = {
        {127, 2, 2}, {128, 2, 4}, {129, 3, 4}, {130, 4, 4}, {131, 3, 8}, {132, 6, 8},
        {152, 1, 2}, {153, 5, 8}, {154, 7, 8}, {155, 9, 8}, {156, 12, 8}, {160, 5, 4},
        {161, 6, 4}, {162, 7, 4}, {163, 2, 1}, {164, 4, 1}, {165, 3, 2}, {166, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(TimeSignatureFromKind(c.kind), std::make_pair(c.numerator, c.denominator));
        EXPECT_EQ(KindFromTimeSignature(c.numerator, c.denominator), c.kind);
    }
    // A signature without a kind gives 0, and 0 in turn gives the pair of -1 below.
    EXPECT_EQ(KindFromTimeSignature(5, 2), 0);
    EXPECT_EQ(KindFromTimeSignature(8, 12), 0);
    // Apart from 0, these border the valid runs 127 to 132, 152 to 156 and 160 to 166.
    for (int kind : {0, 126, 133, 151, 157, 159, 167})
        EXPECT_EQ(TimeSignatureFromKind(kind), std::make_pair(-1, -1)) << kind;
}

} // namespace
} // namespace ordivo
