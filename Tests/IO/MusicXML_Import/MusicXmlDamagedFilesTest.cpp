/*
 * Feeds damaged MusicXML text to the importer and checks that it ends in one of two acceptable
 * states. Three tests take the same fixtures, loaded as strings, and cut them, overwrite element
 * values or change random bytes. The damaged text then goes to ExpectCleanImport, which resets the
 * fixture's state, imports and checks the result. The error text and the part thus belong to the
 * latest import, and a test that looks at them must do so before the next one.
 */
#include "MusicXmlImportTestSupport.h"

#include "../ZuzDamage.h"

#include <QFile>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

// Damaged copies of the hand-written fixtures: cut at element boundaries,
// with hostile values, or with random byte damage. Every import either
// fails with a message, leaving at most an empty part, or succeeds with a
// part of at least one staff and one measure; none crashes.
class MusicXmlDamagedFiles : public MusicXmlImporterTest {
protected:
    static std::string Fixture(const char* lpszName)
    {
        QFile file(QStringLiteral(TV_TEST_DATA "/musicxml/") + lpszName);
        // A function that returns a value cannot use ASSERT, so a file that does not open is
        // recorded as a failure and the empty text goes on to the caller.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << lpszName;
        return file.readAll().toStdString();
    }

    // A failing ASSERT leaves just this function, so the caller goes on with its next damaged
    // text. The description in the trace tells which one failed.
    void ExpectCleanImport(const std::string& text, const std::string& strWhat)
    {
        SCOPED_TRACE(strWhat);
        // Many imports run within one test, so the score and message of the last one must go
        // first; otherwise an old error could pass for a new one.
        Reset();
        if (Import(text)) {
            ASSERT_NE(m_pPart, nullptr);
            EXPECT_GE(m_pPart->GetSystemManager()->GetStaffCount(), 1);
            EXPECT_GE(m_pPart->GetSystemManager()->GetSystemCount(), 1);
            return;
        }
        EXPECT_GT(m_strError.GetLength(), 0);
        ASSERT_LE(m_pScore->GetPartCount(), 1);
        if (m_pScore->GetPartCount() == 1) {
            EXPECT_EQ(m_pScore->GetPart(0)->GetSystemManager()->GetSystemCount(), 1);
        }
    }

    static constexpr const char* s_fixtures[] = {"piano-notes.musicxml", "song-lyrics.xml", "drums-tab.musicxml"};
};

// A file cut after an end tag, or inside a start tag, is malformed XML.
TEST_F(MusicXmlDamagedFiles, CutFilesFailAsMalformed)
{
    // The occurrence counts from 0, and nBack is how many characters of the tag are cut off as
    // well. {"<note>", 2, 2} keeps the text up to the third note tag and ends it with "<not".
    struct Cut {
        const char* lpszAfter;
        int nOccurrence;
        int nBack;
    };
    const Cut cuts[] = {
        {"</part-list>", 0, 0}, {"</attributes>", 0, 0}, {"</note>", 0, 0}, {"</note>", 4, 0},
        {"</measure>", 0, 0},   {"<note>", 2, 2},        {"<pitch>", 0, 3},  {"</part>", 0, 0},
    };
    for (const char* lpszFixture : s_fixtures) {
        const std::string text = Fixture(lpszFixture);
        for (const Cut& cut : cuts) {
            size_t nAt = text.find(cut.lpszAfter);
            for (int i = 0; i < cut.nOccurrence && nAt != std::string::npos; ++i)
                nAt = text.find(cut.lpszAfter, nAt + 1);
            // A fixture without that many occurrences skips the cut.
            if (nAt == std::string::npos)
                continue;
            const std::string cutText = text.substr(0, nAt + strlen(cut.lpszAfter) - cut.nBack);
            const std::string what = std::string(lpszFixture) + " cut after " + cut.lpszAfter + " "
                                     + std::to_string(cut.nOccurrence) + " less " + std::to_string(cut.nBack);
            ExpectCleanImport(cutText, what);
            // Stricter than the check before it, which would also accept an import that succeeds.
            // Even a cut after the part's end tag leaves the root element open.
            EXPECT_TRUE(std::string(m_strError.GetString()).starts_with("malformed XML at line")) << what << ": " << m_strError.GetString();
        }
    }
}

// Every value of the element replaced by a hostile one.
TEST_F(MusicXmlDamagedFiles, HostileValuesImportOrFailCleanly)
{
    struct Flip {
        const char* lpszElement;
        const char* lpszValue;
    };
    // The values are zeros where a division or count may follow, negative numbers, numbers beyond
    // the musical range, and unknown words. 99999999999 does not fit into 32 bits, and 2147483647
    // is the largest signed 32-bit number, so adding to it would overflow.
    const Flip flips[] = {
        {"divisions", "0"},       {"divisions", "-4"},        {"divisions", "99999999999"}, {"duration", "0"},
        {"duration", "-3"},       {"duration", "2147483647"}, {"octave", "-40"},            {"octave", "99"},
        {"step", "H"},            {"alter", "-9"},            {"fifths", "-99"},            {"beats", "0"},
        {"beat-type", "3"},       {"beat-type", "0"},         {"staves", "0"},              {"staves", "500"},
        {"staff", "0"},           {"staff", "9999"},          {"voice", "-1"},              {"voice", "99"},
        {"type", "maxima"},       {"line", "99"},             {"sign", "X"},                {"string", "0"},
        {"fret", "-7"},           {"actual-notes", "0"},      {"normal-notes", "0"},        {"display-octave", "-1"},
        {"midi-channel", "99"},   {"midi-program", "0"},      {"midi-unpitched", "999"},    {"per-minute", "0"},
        {"frame-strings", "0"},   {"frame-frets", "-1"},      {"degree-value", "99"},       {"syllabic", "never"},
        {"staff-lines", "0"},     {"staff-lines", "99"},      {"root-step", "Q"},           {"display-step", "Z"},
    };
    std::vector<bool> hit(std::size(flips), false);
    for (const char* lpszFixture : s_fixtures) {
        const std::string text = Fixture(lpszFixture);
        for (size_t f = 0; f < std::size(flips); ++f) {
            // The closing bracket keeps "staff" from matching "staff-lines", and it passes over
            // elements that carry attributes.
            const std::string open = std::string("<") + flips[f].lpszElement + ">";
            const std::string close = std::string("</") + flips[f].lpszElement + ">";
            std::string flipped = text;
            // The search goes on from inside the current tag, which the replacement leaves in
            // place, so a value of another length does not upset it.
            for (size_t nAt = flipped.find(open); nAt != std::string::npos; nAt = flipped.find(open, nAt + 1)) {
                const size_t nValue = nAt + open.size();
                const size_t nEnd = flipped.find(close, nValue);
                if (nEnd == std::string::npos)
                    break;
                flipped.replace(nValue, nEnd - nValue, flips[f].lpszValue);
            }
            // Equal text means that the element does not occur or already has this value, so
            // nothing was damaged and the flip does not count as used.
            if (flipped == text)
                continue;
            hit[f] = true;
            ExpectCleanImport(flipped, std::string(lpszFixture) + " " + open + flips[f].lpszValue);
        }
    }
    // A flip that no fixture can take would otherwise go untested without notice.
    for (size_t f = 0; f < std::size(flips); ++f)
        EXPECT_TRUE(hit[f]) << "no fixture holds " << flips[f].lpszElement;
}

TEST_F(MusicXmlDamagedFiles, RandomByteDamageImportsOrFailsCleanly)
{
    for (const char* lpszFixture : s_fixtures) {
        const std::string text = Fixture(lpszFixture);
        for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
            // A new generator per seed makes each damaged copy independent of the ones before it,
            // so the seed in the trace is enough to find the failing case again. Three fixtures
            // with 40 seeds make 120 imports.
            std::mt19937 random(nSeed);
            std::vector<BYTE> bytes(text.begin(), text.end());
            DamageZuzBytes(bytes, random);
            ExpectCleanImport(std::string(bytes.begin(), bytes.end()),
                              std::string(lpszFixture) + " seed " + std::to_string(nSeed));
        }
    }
}

} // namespace
} // namespace tv
