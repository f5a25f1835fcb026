// The note groups of rendered snippets, read with the trained nets, against
// the snippets' known chords: each chord's heads (staff position, kind,
// dots and accidentals) and the flags of the chords without beams, with the
// shares found right recorded. What an engraving keeps a chord's groups
// from reading is named with its snippet and left out of the assertions.

#include "SnippetPassRun.h"
#include "Recognition/LocStaveData.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

// One head as the note groups hold it: pitch (132 the staff's middle
// line), filled or hollow, and its dots.
struct TSnippetHead {
    int pitch = 0;
    bool bFilled = false;
    int dots = 0;
    int accidental = 0;   // the printed sign's code, 0 none

    friend bool operator==(const TSnippetHead&, const TSnippetHead&) = default;
};

struct TSnippetChord {
    std::vector<TSnippetHead> heads;   // from the top down
    int flags = 0;
};

// The staff position of a step and octave under the clef: B4 on a treble
// staff's middle line, D3 on a bass staff's.
int SnippetPitch(const QString& step, int nOctave, bool bBass)
{
    const int index = static_cast<int>(QStringLiteral("CDEFGAB").indexOf(step));
    return 132 + nOctave * 7 + index - (bBass ? 3 * 7 + 1 : 4 * 7 + 6);
}

// 1 for a dotted duration (1.5 times a power of two), 2 for a double dot.
int DotsOfDuration(double dDuration)
{
    const double ratio = dDuration / std::exp2(std::floor(std::log2(dDuration)));
    return ratio > 1.7 ? 2 : ratio > 1.4 ? 1 : 0;
}

// The sign printed for an alteration: 8 natural, 32 flat, 48 double flat,
// 128 sharp, 192 double sharp.
int AccidentalCodeOf(int nAlter)
{
    static const int codes[] = {48, 32, 8, 128, 192};
    return codes[std::clamp(nAlter, -2, 2) + 2];
}

// The stemmed chords of a one-staff snippet left to right, each head with
// the sign printed before it (the snippets' modern accidental style): an
// alteration the key or an earlier sign of the measure at that pitch does
// not give already, or one that cancels a sign.
std::vector<TSnippetChord> KnownChords(const QJsonObject& facts)
{
    const QJsonObject staff = facts[QStringLiteral("staves")].toArray()[0].toObject();
    const bool bBass = staff[QStringLiteral("clef")].toString() == QStringLiteral("bass");
    const int nKey = staff[QStringLiteral("key")].toInt();
    std::map<QString, int> keyAlters;
    for (int k = 0; k < std::abs(nKey); ++k)
        keyAlters[QString(QLatin1Char((nKey > 0 ? "FCGDAEB" : "BEADGCF")[k]))] = nKey > 0 ? 1 : -1;
    std::map<std::tuple<int, QString, int>, int> measureAlters;
    std::vector<QJsonObject> notes;
    for (const QJsonValue& value : facts[QStringLiteral("notes")].toArray())
        notes.push_back(value.toObject());
    std::stable_sort(notes.begin(), notes.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return std::make_tuple(a[QStringLiteral("measure")].toInt(), a[QStringLiteral("onset")].toDouble()) <
               std::make_tuple(b[QStringLiteral("measure")].toInt(), b[QStringLiteral("onset")].toDouble());
    });
    // A chord per measure, onset and voice (the upper voice first).
    std::map<std::tuple<int, double, int>, TSnippetChord> chords;
    for (const QJsonObject& note : notes) {
        const double dDuration = note[QStringLiteral("duration")].toDouble();
        if (note[QStringLiteral("rest")].toBool() || dDuration >= 4.0)
            continue;
        TSnippetHead head;
        head.pitch = SnippetPitch(note[QStringLiteral("step")].toString(), note[QStringLiteral("octave")].toInt(), bBass);
        head.bFilled = dDuration < 2.0;
        head.dots = DotsOfDuration(dDuration);
        const QString step = note[QStringLiteral("step")].toString();
        const std::tuple<int, QString, int> place{note[QStringLiteral("measure")].toInt(), step,
                                                  note[QStringLiteral("octave")].toInt()};
        const int nAlter = note[QStringLiteral("alter")].toInt();
        const int nMeasure = std::get<0>(place);
        const auto known = measureAlters.find(place);
        const int nCurrent = known != measureAlters.end() ? known->second : keyAlters[step];
        // The modern style cancels the last measure's sign at that pitch,
        // and this measure's in other octaves.
        const auto before = measureAlters.find({nMeasure - 1, step, std::get<2>(place)});
        bool bCancel = known == measureAlters.end() && before != measureAlters.end() && before->second != nAlter;
        for (const auto& [other, nOther] : measureAlters)
            bCancel = bCancel || (std::get<0>(other) == nMeasure && std::get<1>(other) == step &&
                                  std::get<2>(other) != std::get<2>(place) && nOther != nAlter);
        head.accidental = nAlter != nCurrent || bCancel ? AccidentalCodeOf(nAlter) : 0;
        measureAlters[place] = nAlter;
        chords[{note[QStringLiteral("measure")].toInt(), note[QStringLiteral("onset")].toDouble(),
                note[QStringLiteral("voice")].toInt()}]
            .heads.push_back(head);
    }
    std::vector<TSnippetChord> known;
    for (auto& [key, chord] : chords) {
        std::sort(chord.heads.begin(), chord.heads.end(),
                  [](const TSnippetHead& a, const TSnippetHead& b) { return a.pitch > b.pitch; });
        known.push_back(chord);
    }
    return known;
}

// The first staff's note groups left to right, the upper of two groups on
// one stem first, once the groups are split into voices and settled with
// their neighbours.
std::vector<TSnippetChord> FoundChords(const QString& piece)
{
    std::vector<std::tuple<int, int, TSnippetChord>> groups;   // stem left, top
    test::ObserveSnippetPass(piece, "DropKeysOnStems", [&](CLocMgrSet& set) {
        if (set.GetStaveCount() < 1)
            return;
        CLocStaveData& data = *set.GetStaveData(0);
        for (int i = 0; i < data.stemCount; ++i) {
            CLocStem& stem = data.stems[i];
            if (!stem.located || stem.noteCount == 0)
                continue;
            TSnippetChord chord;
            chord.flags = stem.flagCount;
            for (int k = 0; k < stem.noteCount; ++k)
                chord.heads.push_back({stem.order[k]->pitch, stem.order[k]->filledHead != 0, stem.order[k]->dots,
                                       std::max(0, stem.order[k]->accidental)});
            groups.emplace_back(stem.stemRect.left, stem.stemRect.top, chord);
        }
    });
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<TSnippetChord> found;
    for (auto& group : groups)
        found.push_back(std::get<2>(group));
    return found;
}

std::vector<int> PitchesOf(const TSnippetChord& chord)
{
    std::vector<int> pitches;
    for (const TSnippetHead& head : chord.heads)
        pitches.push_back(head.pitch);
    return pitches;
}

// What a snippet's note groups cannot read of a printed chord on its
// engraving: the chord is left out of the assertions, or only its dots.
enum class SnippetUnread { unreadChord, unreadDots };

// The found groups aligned with the known chords by their pitches (a
// longest common subsequence of chords of equal pitches); over the pairs,
// the heads of the right kind, the chords whose heads' dots are right and
// the unbeamed chords whose flags are right. The asserted chords are those
// read in full, what the snippet cannot read left aside.
struct TChordScore {
    int nChords = 0;
    int nGroups = 0;
    int nMatched = 0;   // chords whose pitches are all found
    int nHeads = 0;
    int nHeadsRight = 0;   // pitch and kind
    int nDotted = 0;
    int nDotsRight = 0;   // of the dotted chords
    int nFlagged = 0;
    int nFlagsRight = 0;   // of the chords with flags
    int nRight = 0;   // heads, dots and flags all right
    int nSigns = 0;   // printed accidentals
    int nSignsRight = 0;
    int nSignsWrong = 0;   // a sign found where none or another is printed
    int nAsserted = 0;
    int nAssertedRight = 0;   // heads, accidentals, flags and the dots not left aside right

    void Add(const TChordScore& other)
    {
        nChords += other.nChords;
        nGroups += other.nGroups;
        nMatched += other.nMatched;
        nHeads += other.nHeads;
        nHeadsRight += other.nHeadsRight;
        nDotted += other.nDotted;
        nDotsRight += other.nDotsRight;
        nFlagged += other.nFlagged;
        nFlagsRight += other.nFlagsRight;
        nRight += other.nRight;
        nSigns += other.nSigns;
        nSignsRight += other.nSignsRight;
        nSignsWrong += other.nSignsWrong;
        nAsserted += other.nAsserted;
        nAssertedRight += other.nAssertedRight;
    }
};

void ScoreChords(const std::vector<TSnippetChord>& found, const std::vector<TSnippetChord>& known,
                 const std::vector<int>& flags, const std::map<int, SnippetUnread>& unread, TChordScore& score)
{
    const size_t n = found.size();
    const size_t m = known.size();
    std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            best[i][j] = std::max({best[i + 1][j], best[i][j + 1],
                                   best[i + 1][j + 1] + (PitchesOf(found[i]) == PitchesOf(known[j]) ? 1 : 0)});
    score.nChords += static_cast<int>(m);
    score.nGroups += static_cast<int>(n);
    for (size_t j = 0; j < m; ++j) {
        score.nHeads += static_cast<int>(known[j].heads.size());
        score.nDotted += known[j].heads.front().dots > 0 ? 1 : 0;
        score.nFlagged += flags[j] > 0 ? 1 : 0;
        for (const TSnippetHead& head : known[j].heads)
            score.nSigns += head.accidental != 0 ? 1 : 0;
        const auto left = unread.find(static_cast<int>(j));
        score.nAsserted += left == unread.end() || left->second != SnippetUnread::unreadChord ? 1 : 0;
    }
    for (size_t i = 0, j = 0; i < n && j < m;) {
        const bool bEqual = PitchesOf(found[i]) == PitchesOf(known[j]);
        if (bEqual && best[i][j] == best[i + 1][j + 1] + 1) {
            const TSnippetChord& f = found[i];
            const TSnippetChord& k = known[j];
            ++score.nMatched;
            bool bHeads = true, bDots = true, bSigns = true;
            for (size_t h = 0; h < k.heads.size(); ++h) {
                const bool bKind = f.heads[h].bFilled == k.heads[h].bFilled;
                score.nHeadsRight += bKind ? 1 : 0;
                bHeads = bHeads && bKind;
                bDots = bDots && f.heads[h].dots == k.heads[h].dots;
                bSigns = bSigns && f.heads[h].accidental == k.heads[h].accidental;
                if (k.heads[h].accidental != 0 && f.heads[h].accidental == k.heads[h].accidental)
                    ++score.nSignsRight;
                else if (f.heads[h].accidental != 0 && f.heads[h].accidental != k.heads[h].accidental)
                    ++score.nSignsWrong;
            }
            const bool bFlags = f.flags == flags[j];
            score.nDotsRight += bDots && k.heads.front().dots > 0 ? 1 : 0;
            score.nFlagsRight += flags[j] > 0 && bFlags ? 1 : 0;
            score.nRight += bHeads && bDots && bFlags ? 1 : 0;
            const auto left = unread.find(static_cast<int>(j));
            if (left == unread.end())
                score.nAssertedRight += bHeads && bDots && bFlags && bSigns ? 1 : 0;
            else if (left->second == SnippetUnread::unreadDots)
                score.nAssertedRight += bHeads && bFlags && bSigns ? 1 : 0;
            ++i;
            ++j;
        } else if (best[i][j] == best[i + 1][j]) {
            ++i;
        } else {
            ++j;
        }
    }
}

TEST(NoteGroupSnippets, TheChordsOfTheSnippetsHaveTheirHeadsAccidentalsDotsAndFlags)
{
    struct Snippet {
        const char* name;
        // The flags of each chord left to right (0 with beams).
        std::vector<int> flags;
        // What cannot be read of a chord, by its place left to right.
        std::map<int, SnippetUnread> unread;
    };
    const std::vector<Snippet> snippets = {
        {"snippet-stem-chords-300", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        // Two beamed eighths, an eighth, two beamed sixteenths, a dotted
        // eighth, a sixteenth and a quarter.
        {"snippet-beams-flags-300", {0, 0, 1, 0, 0, 1, 2, 0}, {}},
        // Quarters, a dotted quarter, an eighth and a quarter.
        {"snippet-accidentals-300", {0, 0, 0, 0, 1, 0}, {}},
        // Double sharps and double flats alone, on a space and a line each,
        // then in chords beside a sharp or a flat.
        {"snippet-double-accidentals-300",
         {0, 0, 0, 0, 0, 0, 0, 0},
         {// The lower left arm of the next note's double sharp, a solid blob
          // in the same space inside the dot window, is confirmed as a dot.
          {0, SnippetUnread::unreadDots},
          // So is the foot of the bowl of the next note's double flat.
          {1, SnippetUnread::unreadDots},
          // The two heads on their stem pass for a sharp of a two-sharp key
          // in a C clef, the next chord's sharp for the second; the key's
          // signs clear the stem before its heads are looked for.
          {4, SnippetUnread::unreadChord}}},
        // Seconds in two voices with their stems a stem's width apart as
        // engraved, half notes, a half note over a quarter, then seconds
        // whose lower voice is moved so that both stems stand in one column.
        {"snippet-shared-stems-300", std::vector<int>(21, 0), {}},
        // Naturals in E major right before beamed heads, stems up and down:
        // a natural's strokes, with its inside or the heads beside it, once
        // passed for half notes. A flagged sixteenth and a flagged eighth.
        {"snippet-naturals-300", {0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    TChordScore total;
    for (const Snippet& snippet : snippets) {
        SCOPED_TRACE(snippet.name);
        const QString piece = QStringLiteral("pages/snippets/") + QString::fromLatin1(snippet.name);
        const std::vector<TSnippetChord> known =
            KnownChords(test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json"))));
        ASSERT_EQ(known.size(), snippet.flags.size());
        TChordScore score;
        ScoreChords(FoundChords(piece), known, snippet.flags, snippet.unread, score);
        std::printf("%s: %d chords, %d groups, %d matched, %d of %d heads, %d of %d dotted, %d of %d flagged, "
                    "%d whole, %d of %d accidentals (%d wrong), %d of %d asserted\n",
                    snippet.name, score.nChords, score.nGroups, score.nMatched, score.nHeadsRight, score.nHeads,
                    score.nDotsRight, score.nDotted, score.nFlagsRight, score.nFlagged, score.nRight, score.nSignsRight,
                    score.nSigns, score.nSignsWrong, score.nAssertedRight, score.nAsserted);
        total.Add(score);
    }
    RecordProperty("chords", total.nChords);
    RecordProperty("groups", total.nGroups);
    RecordProperty("chords_matched", total.nMatched);
    RecordProperty("heads", total.nHeads);
    RecordProperty("heads_right", total.nHeadsRight);
    RecordProperty("dotted", total.nDotted);
    RecordProperty("dots_right", total.nDotsRight);
    RecordProperty("flagged", total.nFlagged);
    RecordProperty("flags_right", total.nFlagsRight);
    RecordProperty("chords_right", total.nRight);
    RecordProperty("accidentals", total.nSigns);
    RecordProperty("accidentals_right", total.nSignsRight);
    RecordProperty("accidentals_wrong", total.nSignsWrong);
    RecordProperty("chords_asserted", total.nAsserted);
    RecordProperty("chords_asserted_right", total.nAssertedRight);
    // Every chord the snippets can read is read whole: heads, accidentals,
    // flags and dots (51 of 51 when written).
    EXPECT_EQ(total.nAssertedRight, total.nAsserted);
    // No group where no chord is printed, no sign where none or another is.
    EXPECT_EQ(total.nGroups, total.nMatched);
    EXPECT_EQ(total.nSignsWrong, 0);
}

} // namespace
} // namespace tv
