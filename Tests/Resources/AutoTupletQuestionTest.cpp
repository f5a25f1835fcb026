/*
 * Checks the wording of the question about repeating a tuplet, built from a string of
 * two-character codes. The letter gives the duration, upper case for a note and lower case for a
 * rest, and the digit tells whether it is dotted. Equal kinds merge into one plural phrase. The
 * phrases run from long to short, within a duration notes before rests and plain before dotted,
 * whatever order the codes came in.
 */
#include "Resources/AutoTupletQuestion.h"

#include "Mac/MacMFC/AfxFunctions.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(AutoTupletQuestion, DescribesEachKindOnce)
{
    struct Case {
        const char* codes;
        const char* phrase;
    };
    const Case cases[] = {
        {"", ""},
        {"E0", "eighth note"},
        {"E0E0E0E0", "eighth notes"},
        {"D0D0E1", "quarter notes and eighth dotted note"},
        {"e0D0E0", "quarter note, eighth note and eighth rest"},
        {"a0A0", "double note and double rest"},
        {"E1E0", "eighth note and eighth dotted note"},
        {"E2E1", "eighth dotted notes"},                  // one dot or more: one kind
        {"I0i0i0H0", "64th note, 128th note and 128th rests"},
        {"C0F0f", "half note and sixteenth note"},        // a trailing odd character is skipped
        {"Z0C0", "half note"},                            // so is an unknown letter
    };
    for (const Case& c : cases) {
        // The old text must be replaced, even by an empty phrase when there are no codes.
        CString strPhrase("old");
        EXPECT_EQ(DescribeDurationGroup(c.codes, strPhrase), c.phrase) << c.codes;
        EXPECT_EQ(strPhrase, c.phrase) << c.codes;
    }
}

TEST(AutoTupletQuestion, AsksWithTheTupletAndTheGroup)
{
    EXPECT_EQ(FormatAutoTupletQuestion(3, "E0E0E0E0"),
              "It appears you are adding triplets to groups of 4 symbols containing eighth notes.\n\n"
              "Do you want to apply this tuplet to similar beamed groupings?");
    struct Case {
        int nTupletNotes;
        const char* codes;
        const char* firstLine;
    };
    // Two characters make a symbol, so D0d0 counts as 2. A tuplet of 16 gets no word, which leaves
    // two spaces in the text.
    const Case cases[] = {
        {2, "D0", "It appears you are adding duplets to groups of 1 symbols containing quarter note."},
        {15, "D0d0", "It appears you are adding 15-tuplets to groups of 2 symbols containing quarter note and "
                     "quarter rest."},
        {16, "E0", "It appears you are adding  to groups of 1 symbols containing eighth note."},
    };
    for (const Case& c : cases) {
        CString strFirstLine;
        // Field 0 ends at the first newline, so the fixed closing question is left out.
        AfxExtractSubString(strFirstLine, FormatAutoTupletQuestion(c.nTupletNotes, c.codes), 0);
        EXPECT_EQ(strFirstLine, c.firstLine) << c.nTupletNotes;
    }
}

} // namespace
} // namespace tv
