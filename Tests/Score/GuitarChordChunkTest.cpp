/*
 * Checks a guitar chord chunk through its name, its diagram words, its saved record, its layout
 * hot spot and its matches in a chord library. SetFrets fills the string words that the record,
 * the shape comparison and the library search then read. The library tests build on a fixture of
 * four records and expect indexes into it, so the order in which it is filled matters. The last
 * test installs its own dialog factory through a free function and puts the previous one back when
 * it is done.
 */
#include "Score/GuitarChordChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/GuchLibrary.h"
#include "Score/Layout/LayoutCell.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestGrid;

// Bytes of the positioned part that precede the chord's own.
constexpr size_t POSITIONED_BODY = 13;

// A fretted diagram: frets per word, each string played.
void SetFrets(CGuitarChordChunk& chord, std::initializer_list<int> frets, int nFirstFret = 1)
{
    // Frets count from nFirstFret, so fret 1 at first fret 3 is fret 3 on the neck. Words past the
    // end of the list keep what they held.
    chord.Data().position = static_cast<BYTE>(nFirstFret);
    int i = 0;
    for (int nFret : frets)
        chord.Data().strings[i++] = static_cast<WORD>(CGuitarChunkData::MARK_PLAYED | nFret);
}

TEST(GuitarChordChunk, LabelsSpellRootAccidentalsQualityAndBass)
{
    struct Case {
        BYTE root;
        BYTE bass;
        const char* pszQuality;
        const char* pszExtension;
        const char* pszAlterations;
        const char* pszLong;
        const char* pszShort;
    };
    // The low four bits of a root pick the letter, with 4 for F and 5 for G, while 0x40 adds a
    // sharp and 0x80 a flat: 0x85 is Gb and 0x44 is F#. A bass of 0 adds no slash part.
    const Case cases[] = {
        {0x85, 2, "m", "7", "b5", "Gbmin7b5/D", "Gbm7b5/D"},
        {0x44, 0, "", "", "", "F#", "F#"},
        {0x85, 0, "maj", "7", "", "Gbmaj7", "GbM7"},
        {0, 0, "", "", "", " ", " "},
        // A letter number beyond B spells no letter, not a byte outside the table.
        {0x0F, 0, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        CGuitarChordChunk chord;
        chord.SetName(c.root, c.bass, c.pszQuality, c.pszExtension, c.pszAlterations);
        std::string label;
        EXPECT_EQ(chord.GetLabel(label, true), static_cast<int>(std::strlen(c.pszLong)));
        EXPECT_EQ(label, c.pszLong);
        chord.GetLabel(label, false);
        EXPECT_EQ(label, c.pszShort);
        chord.GetDocumentLabel(label);
        EXPECT_EQ(label, c.pszLong) << "long without a document";
    }
}

TEST(GuitarChordChunk, NameFieldsAreCutStoredLongAndReportChanges)
{
    CGuitarChordChunk chord;
    EXPECT_EQ(chord.GetData().shape, 0x65);
    EXPECT_EQ(chord.GetPlacement(), 0x08800C00);
    // SetName reports whether the stored name changed. It turns "m" into "min" before comparing,
    // which is why the next call with "min" counts as no change.
    EXPECT_TRUE(chord.SetName(3, 0, "m", "13", "(add9)"));
    EXPECT_STREQ(chord.GetData().quality, "min");
    EXPECT_FALSE(chord.SetName(3, 0, "min", "13", "(add9)")) << "the same name in another spelling";
    // A text is cut to its field less the terminator: five characters fit the six-byte extension
    // and nine the ten-byte alterations. A null quality empties its field.
    EXPECT_TRUE(chord.SetName(3, 0, nullptr, "1234567", "(add9)(b13)"));
    // Compares all four bytes, because the record stores the field at full length and leftovers
    // behind the first zero would be saved with it.
    EXPECT_EQ(std::string(chord.GetData().quality, 4), std::string(4, '\0'));
    EXPECT_STREQ(chord.GetData().extension, "12345");
    EXPECT_STREQ(chord.GetData().alterations, "(add9)(b1");

    char field[4] = {};
    EXPECT_EQ(CopyChordNameField(field, nullptr, 4), 0);
    EXPECT_EQ(CopyChordNameField(field, "dim", 4), 1);
    EXPECT_EQ(CopyChordNameField(field, "dim", 4), 0);
    EXPECT_EQ(CopyChordNameField(field, nullptr, 4), 1);

    EXPECT_TRUE(chord.ResetName());
    EXPECT_FALSE(chord.ResetName());
    EXPECT_EQ(chord.GetData().root, 1);
    EXPECT_EQ(chord.SetPreviewScale(300), 100);
    EXPECT_EQ(chord.GetPreviewScale(), 100);
    chord.SetPreviewScale(-5);
    EXPECT_EQ(chord.GetPreviewScale(), 1);
    // The first argument names bits to clear and the second bits to set: 0x11 loses 0x01 and gains
    // 0x100, giving 0x110.
    chord.SetEditorFlags(0, 0x11);
    chord.SetEditorFlags(0x01, 0x100);
    EXPECT_EQ(chord.GetEditorFlags(), 0x110u);
}

TEST(GuitarChunkData, DiagramSettersClampIntoTheShape)
{
    CGuitarChunkData data;
    // Shape packs the string count into the high four bits and the fret count into the low four,
    // so 0x65 is six strings by five frets.
    data.ResetShape();
    EXPECT_EQ(data.shape, 0x65);
    EXPECT_EQ(data.position, 1);

    data.SetStringMark(9, 9, CGuitarChunkData::MARK_PLAYED);
    EXPECT_EQ(data.strings[5], 0x10 | 4) << "string 5 of 6, fret 4 of 5";
    // A string word holds the fret in its low four bits, the mark in 0x10 or 0x20, the barre flag
    // in 0x80, the barre's fret in bits 8 to 11 and the string where it ends in bits 12 to 15.
    // Setting a mark replaces the fret and mark bits and leaves the rest.
    data.SetBarre(1, 2);
    data.SetStringMark(1, 3, CGuitarChunkData::MARK_MUTED);
    EXPECT_EQ(data.strings[1], 0x80 | 0x200 | 0x20 | 3) << "a mark keeps the barre";
    data.SetBarreEnd(2, 4);
    EXPECT_EQ(data.strings[2] >> 12, 4);
    data.SetBarreEnd(2, 1);
    EXPECT_EQ(data.strings[2] >> 12, 0) << "an end below the string clears it";
    // Strings 1 and 2 now both start a barre that has no end. Clearing strips the barre bits from
    // both, and string 1 keeps its muted mark at fret 3.
    data.SetBarre(2, 1);
    data.ClearIncompleteBarres();
    EXPECT_EQ(data.strings[1], 0x20 | 3);
    EXPECT_EQ(data.strings[2], 0);
    data.strings[4] = 0x1234;
    data.ClearString(5);
    EXPECT_EQ(data.strings[4], 0) << "clamped to strings - 2";

    int nFret = 0;
    int nMark = 0;
    data.GetStringMark(1, nFret, nMark);
    EXPECT_EQ(nFret, 3);
    EXPECT_EQ(nMark, 0x20);
    EXPECT_THROW(data.GetStringMark(6, nFret, nMark), std::out_of_range);
    EXPECT_THROW(data.GetStringMark(-1, nFret, nMark), std::out_of_range);

    // A shape of no or one string clamps to word 0, never before the record.
    for (BYTE shape : {BYTE(0x05), BYTE(0x15)}) {
        CGuitarChunkData small;
        small.shape = shape;
        small.strings[1] = 0x7777;
        // For these shapes strings - 2 is -2 or -1, so the index has to stop at 0. ClearString
        // runs before the mark because a mark would keep the barre bits, and the pattern in word 1
        // shows whether a write went past word 0.
        small.SetBarre(3, 2);
        small.SetBarreEnd(3, 3);
        small.ClearString(4);
        small.SetStringMark(3, 2, CGuitarChunkData::MARK_PLAYED);
        EXPECT_EQ(small.strings[0], 0x10 | 2) << int(shape);
        EXPECT_EQ(small.strings[1], 0x7777);
    }
    data.ClearShape();
    EXPECT_EQ(data, CGuitarChunkData());
}

TEST(GuitarChordChunk, RecordKeepsFixedFieldsAndTheOverrideFromVersion515)
{
    CGuitarChordChunk chord(40);
    chord.SetName(0x85, 2, "m", "7", "b5");
    chord.Data().shape = 0x45;
    SetFrets(chord, {1, 2, 3, 4});
    chord.SetDisplayOverride(3);
    const std::vector<BYTE> body = scoretest::RecordBody(chord);
    const std::vector<BYTE> own(body.begin() + POSITIONED_BODY, body.end());
    // A text is an encoding byte, a two-byte length with the high byte first, and the field padded
    // with zeros. After shape and position come as many two-byte string words as the shape has
    // strings, here four, and the override closes the record.
    const std::vector<BYTE> expected = {
        0x85, 2,
        3, 0, 4, 'm', 'i', 'n', 0,
        3, 0, 6, '7', 0, 0, 0, 0, 0,
        3, 0, 10, 'b', '5', 0, 0, 0, 0, 0, 0, 0, 0,
        0x45, 1,
        0, 0x11, 0, 0x12, 0, 0x13, 0, 0x14,
        3,
    };
    EXPECT_EQ(own, expected);

    auto pRead = scoretest::ReadBack(chord);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetState(), chord.GetState());

    // Version 514 has no override byte, and (as every stream before 582
    // and 583) no hidden byte and no encoding bytes of the texts.
    std::vector<BYTE> old(body.begin(), body.begin() + POSITIONED_BODY - 1);
    std::vector<BYTE> oldOwn = own;
    oldOwn.pop_back();
    // Offsets of the three encoding bytes, highest first, so that an erase does not shift those
    // still to go.
    for (size_t nEncoding : {18u, 9u, 2u})
        oldOwn.erase(oldOwn.begin() + nEncoding);
    old.insert(old.end(), oldOwn.begin(), oldOwn.end());
    auto pOld = scoretest::ReadRecord(CGuitarChordChunk::TAG, 41, old, 514);
    auto* pOldChord = dynamic_cast<CGuitarChordChunk*>(pOld.get());
    ASSERT_NE(pOldChord, nullptr);
    EXPECT_EQ(pOldChord->GetDisplayOverride(), 0);
    EXPECT_EQ(pOldChord->GetData(), chord.GetData());
}

TEST(GuitarChordChunk, ItsHotSpotIsAsWideAsTheDiagramAtTheChordScale)
{
    struct Case {
        BYTE shape;
        int nScale;
        int nWidth;
    };
    // strings x 14.4 x scale / 100, truncated.
    const Case cases[] = {{0x65, 100, 86}, {0x65, 150, 129}, {0x45, 250, 144}, {0x05, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nScale);
        IPropertiesOwner document;
        document.CreateVisibleSet(false);
        auto pScale = std::make_unique<CPropertyItem_int>(8203);
        pScale->Init(c.nScale, false);
        document.GetVisibleSet()->AddItem(std::move(pScale));
        // The chord hands its hot spot back to the pool as it goes, so the
        // pool outlives it.
        scoretest::TestHotSpotPool pool;
        CGuitarChordChunk chord(40);
        chord.SetPropertyOwner(&document);
        chord.Data().shape = c.shape;
        chord.SetPlacement(nullptr, 0x08800700);
        std::vector<int> row;
        const CLayoutCell cell(250);
        chord.AddHotSpots(pool, row, &cell);
        ASSERT_EQ(pool.made.size(), 1u);
        EXPECT_EQ(row, std::vector<int>{100});
        // The x comes from the layout cell and the value from the placement, whose second lowest
        // byte, 7 in 0x08800700, equals the sub-kind.
        EXPECT_EQ(pool.made[0].x, 250);
        EXPECT_EQ(pool.made[0].nValue, 0x08800700);
        EXPECT_EQ(pool.made[0].nSubKind, 7);
        EXPECT_EQ(pool.made[0].nWidth, c.nWidth);
    }
}

TEST(GuitarChordChunk, ShapesMatchUpTheNeckButNotBelowTheLibraryPosition)
{
    CGuitarChordChunk barre;
    // Drawn from fret 1, these are frets 3 5 5 4 3 3 on the neck. The entry starts at fret 3, so
    // its 1 and 3 land on 1 + 3 - 1 = 3 and 3 + 3 - 1 = 5, and the shapes agree.
    SetFrets(barre, {3, 5, 5, 4, 3, 3});
    CGuitarChordChunk entry;
    SetFrets(entry, {1, 3, 3, 2, 1, 1}, 3);
    EXPECT_TRUE(barre.HasSameShape(entry));
    SetFrets(entry, {1, 3, 3, 2, 1, 1}, 1);
    EXPECT_FALSE(barre.HasSameShape(entry)) << "drawn from below where the chunk is fretted";
    SetFrets(entry, {1, 3, 3, 2, 1, 2}, 3);
    EXPECT_FALSE(barre.HasSameShape(entry));
    entry.Data().shape = 0x45;
    EXPECT_FALSE(barre.HasSameShape(entry)) << "other string count";

}

// The library holds G at index 0, Gb at 1, F# at 2 and E minor at 3. Tests name records by these
// numbers, so inserting a chord before the end would break them. The first three share one
// diagram, which leaves the name to decide between them.
class GuchLibraryTest : public testing::Test {
protected:
    GuchLibraryTest()
    {
        // G major as a barre at fret 3 (named G, then Gb by mistake, then
        // F#), and an open E minor.
        for (BYTE root : {BYTE(5), BYTE(0x85), BYTE(0x44)}) {
            CGuitarChordChunk chord;
            chord.SetName(root, 0, "", "", "");
            SetFrets(chord, {1, 3, 3, 2, 1, 1}, 3);
            library.AddChord(chord);
        }
        CGuitarChordChunk minor;
        minor.SetName(3, 0, "m", "", "");
        SetFrets(minor, {0, 2, 2, 0, 0, 0});
        library.AddChord(minor);
    }

    CGuchLibrary library;
};

TEST_F(GuchLibraryTest, RecordsAreCopiedFoundByLabelAndDiagram)
{
    EXPECT_EQ(library.GetCount(), 4);
    CGuitarChordChunk chord;
    const CGuitarChunkData before = chord.GetData();
    EXPECT_EQ(library.GetChord(4, chord), -1);
    EXPECT_EQ(chord.GetData(), before);
    EXPECT_EQ(library.GetChord(3, chord), 3);
    EXPECT_EQ(library.FindChord(&chord), 3);
    EXPECT_EQ(library.FindChord(nullptr), -1);
    // Moves the first string from fret 0 to fret 2. The search by label and diagram then fails,
    // while the one by name finds record 3 until SetChord stores the new diagram.
    chord.Data().strings[0] = 0x12;
    EXPECT_EQ(library.FindChord(&chord), -1);
    EXPECT_EQ(library.FindChordByName(&chord, 0), 3);
    EXPECT_EQ(library.FindChordByName(&chord, 4), -1);
    EXPECT_EQ(library.SetChord(3, chord), 3);
    EXPECT_EQ(library.FindChord(&chord), 3);
    EXPECT_EQ(library.SetChord(-1, chord), -1);
}

TEST_F(GuchLibraryTest, MatchesByLabelTakeTheLongestCommonPrefix)
{
    CGuitarChordChunk chord;
    SetFrets(chord, {3, 5, 5, 4, 3, 3});
    EXPECT_FALSE(chord.MatchLibraryByLabel(library, ""));
    EXPECT_EQ(chord.GetData().root, 0);

    // The three barre records all have this chunk's shape, so the label decides. The match also
    // takes over the diagram: string 1 goes from fret 5 at position 1 to fret 3 at position 3.
    EXPECT_TRUE(chord.MatchLibraryByLabel(library, "F#"));
    EXPECT_EQ(chord.GetData().root, 0x44);
    EXPECT_EQ(chord.GetData().position, 3);
    EXPECT_EQ(chord.GetData().strings[1], 0x13) << "the library's diagram";

    CGuitarChordChunk other;
    SetFrets(other, {3, 5, 5, 4, 3, 3});
    // "Gb7" shares two characters with "Gb" but one with "G", so Gb wins although G comes first in
    // the library.
    EXPECT_TRUE(other.MatchLibraryByLabel(library, "Gb7"));
    EXPECT_EQ(other.GetData().root, 0x85);
    CGuitarChordChunk none;
    SetFrets(none, {3, 5, 5, 4, 3, 3});
    EXPECT_FALSE(none.MatchLibraryByLabel(library, "Em")) << "E minor has another diagram";
}

TEST_F(GuchLibraryTest, MatchesByShapePreferSharpOrFlatRoots)
{
    struct Case {
        BOOL bSharp;
        BOOL bFlat;
        BYTE root;
    };
    for (const Case& c : {Case{FALSE, FALSE, 5}, Case{FALSE, TRUE, 0x85}, Case{TRUE, FALSE, 0x44},
                          Case{TRUE, TRUE, 0x85}}) {
        // A match overwrites the chunk, so each case needs a new one.
        CGuitarChordChunk chord;
        SetFrets(chord, {3, 5, 5, 4, 3, 3});
        EXPECT_TRUE(chord.MatchLibraryByShape(library, c.bSharp, c.bFlat));
        EXPECT_EQ(chord.GetData().root, c.root) << c.bSharp << c.bFlat;
        EXPECT_EQ(chord.GetData().shape, 0x65);
    }
    CGuitarChordChunk lone;
    SetFrets(lone, {1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(lone.MatchLibraryByShape(library, FALSE, FALSE));
}

// A dialog that answers from a library the test fills.
class TestChordDialog : public IGuitarChordDialog {
public:
    // The library and the counter are borrowed from the test and must outlive the dialog. A choice
    // below 0 stands for cancelling.
    TestChordDialog(CGuchLibrary* pLibrary, int nChoice, int* pShown)
        : m_pLibrary(pLibrary), m_nChoice(nChoice), m_pShown(pShown)
    {
    }
    BOOL SetChord(const CGuitarChordChunk& chunk) override
    {
        m_working = chunk;
        return TRUE;
    }
    CGuchLibrary* GetLibrary() override { return m_pLibrary; }
    CGuitarChordChunk& GetWorkingChord() override { return m_working; }
    void SelectLibraryChord(int nIndex) override
    {
        m_pLibrary->GetChord(nIndex, m_working);
        m_nSelected = nIndex;
    }
    // Counts the showing in the test's own variable, because the dialog belongs to whoever asked
    // the factory for it. On cancel nothing is selected and the chosen index stays -1.
    BOOL DoModal() override
    {
        ++*m_pShown;
        if (m_nChoice < 0)
            return FALSE;
        SelectLibraryChord(m_nChoice);
        return TRUE;
    }
    int GetChosenIndex() const override { return m_nSelected; }

private:
    CGuchLibrary* m_pLibrary;
    int m_nChoice;
    int* m_pShown;
    CGuitarChordChunk m_working;
    int m_nSelected = -1;
};

TEST_F(GuchLibraryTest, ChoosingALibraryChordAsksOnlyWhenTheModeSaysSo)
{
    TestGrid grid;
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int nShown = 0;
    int nChoice = 2;
    // The factory captures by reference, so a later change of nChoice reaches the dialogs made
    // after it.
    const GuitarChordDialogFactory previous = SetGuitarChordDialogFactory(
        [&] { return std::make_unique<TestChordDialog>(&library, nChoice, &nShown); });

    // Found exactly: nothing asked, nothing recorded.
    auto* pChord = Place<CGuitarChordChunk>(grid.Measure(0, 0), 100, 50);
    library.GetChord(3, *pChord);
    EXPECT_EQ(pChord->ChooseLibraryChord(&manager, 1), 3);
    EXPECT_EQ(nShown, 0);
    EXPECT_EQ(history.GetUndoCount(), 0u);

    // Found by name only: the library's diagram is taken in one step.
    pChord->Data().strings[0] = 0x12;
    // The direct write of 0x12 is not recorded, so the single undo step covers the library's
    // diagram and brings 0x12 back.
    EXPECT_EQ(pChord->ChooseLibraryChord(&manager, 1), 3);
    EXPECT_EQ(nShown, 0);
    EXPECT_EQ(pChord->GetData().strings[0], 0x10);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pChord->GetData().strings[0], 0x12);

    // Not found: asked; the choice is taken, a cancel changes nothing.
    pChord->SetName(6, 0, "", "", "");
    EXPECT_EQ(pChord->ChooseLibraryChord(&manager, 1), 2);
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(pChord->GetData().root, 0x44);
    nChoice = -1;
    // The chunk now carries the name of record 2, yet mode 2 asks anyway.
    EXPECT_EQ(pChord->ChooseLibraryChord(&manager, 2), -1);
    EXPECT_EQ(nShown, 2);

    SetGuitarChordDialogFactory({});
    EXPECT_EQ(pChord->ChooseLibraryChord(&manager, 2), -1);
    SetGuitarChordDialogFactory(previous);
}

} // namespace
} // namespace tv
