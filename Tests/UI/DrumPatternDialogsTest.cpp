/*
 * Runs the drum track dialog and the pattern generating dialog modally, works their widgets as a
 * user would, and checks the range list, the pattern table, message boxes, saved files and result
 * codes. RunDrumDialog hands the open dialog to a step as a DrumDialogForm; the step has to click
 * something that ends the dialog, after which the test reads the members of the dialog object.
 * Message boxes and name questions are answered by helper objects, which must exist before the
 * click or the DoModal that brings the question up. Pattern files go to the folders of the
 * DrumPatternFolders fixture and are read back from there.
 */
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/DrumTrackCreateDialog.h"
#include "UI/SelectAutoDrumPtrn.h"

#include "../App/AppTestSupport.h"
#include "../MIDI/MidiTestModel.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../Score/DrumPatternFolders.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using apptest::ScriptedMessageBoxes;

// A dialog's widgets, found by their form names.
struct DrumDialogForm {
    // A missing widget is reported by its name and returned as null. EXPECT is used because ASSERT
    // cannot leave a function that returns a value, so callers go on with the pointer as it is.
    template <class W>
    W* Find(const char* pszName) const
    {
        W* pWidget = pDialog->findChild<W*>(pszName);
        EXPECT_NE(pWidget, nullptr) << pszName;
        return pWidget;
    }
    QPushButton* Button(const char* pszName) const { return Find<QPushButton>(pszName); }
    QSpinBox* Spin(const char* pszName) const { return Find<QSpinBox>(pszName); }
    QTableWidget* Table() const { return Find<QTableWidget>("tableWidgetDrum"); }
    QListWidget* Ranges() const { return Find<QListWidget>("listWidgetSelected"); }
    // Reads the list afresh on each call, so two calls around a click show its effect. An item is
    // the bounds, a tab and the pattern name; nothing after the tab means a silent range.
    QStringList RangeTexts() const
    {
        QStringList texts;
        for (int i = 0; i < Ranges()->count(); ++i)
            texts << Ranges()->item(i)->text();
        return texts;
    }
    // Names come in row order from column 0, so an index into this list is also a table row.
    // SelectPattern relies on that.
    QStringList TableNames() const
    {
        QStringList names;
        for (int nRow = 0; nRow < Table()->rowCount(); ++nRow)
            names << Table()->item(nRow, 0)->text();
        return names;
    }
    // The ASSERT leaves only this helper: after a missing name the caller goes on with the row
    // that was selected before.
    void SelectPattern(const QString& strName) const
    {
        const int nRow = TableNames().indexOf(strName);
        ASSERT_GE(nRow, 0) << strName.toStdString();
        Table()->selectRow(nRow);
    }
    // The button takes the pattern from the table selection and the measure from the spin box, so
    // both are set before the click. Measures count from 1 here.
    void Insert(const QString& strName, int nMeasure) const
    {
        SelectPattern(strName);
        Spin("spinBoxMeasureNo")->setValue(nMeasure);
        Button("btnInsert")->click();
    }
    void End(QDialogButtonBox::StandardButton button) const
    {
        Find<QDialogButtonBox>("buttonBox")->button(button)->click();
    }

    // Borrowed from the running dialog; a form must not be kept after its step returns.
    TVQtDialog* pDialog;
};

// Runs the dialog; the step works on its form and must end it.
int RunDrumDialog(CDialog& dialog, const std::function<void(const DrumDialogForm&)>& step)
{
    bool bRan = false;
    // A modal dialog with another owner, such as a question asked by the dialog under test, is
    // declined, so the step is not started on the wrong form.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (pDialog->GetOwner() != &dialog)
            return false;
        // Set before the step runs, so a step that an ASSERT leaves early still counts as run and
        // bRan fails only when the dialog was never met.
        bRan = true;
        step(DrumDialogForm{pDialog});
        return true;
    });
    // DoModal returns only once the dialog has ended, so driver and fail-safe must both be in
    // place first. A step left early by an ASSERT misses its closing click; the fail-safe is there
    // for that case, and its firing fails the test.
    ModalFailSafe failSafe(8000);
    const int nResult = dialog.DoModal();
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// Answers the next text question with the text.
class DrumNameAnswer {
public:
    // The name is captured by value because the question appears after the constructor has
    // returned, when the referenced string may be gone.
    explicit DrumNameAnswer(const QString& strName)
        : m_driver([strName](QInputDialog* pInput) {
              pInput->setTextValue(strName);
              pInput->accept();
              return true;
          })
    {
    }

private:
    // Answers for as long as this object lives, so callers put it in a block of its own around the
    // click that asks.
    ModalDriverOf<QInputDialog> m_driver;
};

class DrumTrackDialogTest : public DrumPatternFolders {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base version, which belongs to the
        // folders, has to be called by hand.
        DrumPatternFolders::SetUp();
        apptest::PreparedApp();
    }

    // A score of parts with the names; an empty name leaves the part unnamed.
    static void AddParts(CScore& score, const std::vector<const char*>& names)
    {
        for (const char* pszName : names) {
            // The count is read before the part is added, so the first part of an empty score gets
            // 10 and the second 11; no two parts share a number.
            score.AddPart(std::make_unique<CPart>(score.GetPartCount() + 10));
            // The score owns the part by now, so it is fetched back as the last one to be named.
            score.GetPart(score.GetPartCount() - 1)->SetName(nullptr, pszName);
        }
    }
};

// One track is edited step by step, and each expected list is the starting point of the next step.
// Inserting or moving a step therefore changes all the lists after it.
TEST_F(DrumTrackDialogTest, PlacingMovingAndSwappingRanges)
{
    CScore score;
    AddParts(score, {"Piano"});
    CSelectAutoDrumPtrn dialog(&score);
    // The first part is chosen by the constructor already, before the dialog is shown.
    ASSERT_EQ(dialog.m_pPart, score.GetPart(0));
    const int nResult = RunDrumDialog(dialog, [](const DrumDialogForm& form) {
        // One part: no part choice.
        EXPECT_FALSE(form.Find<QComboBox>("comboBoxPart")->isVisible());
        // An untouched track is one silent range without an end, not an empty list.
        EXPECT_EQ(form.RangeTexts(), QStringList{"  1 - ...\t"});

        form.Insert("Swing", 1);
        EXPECT_EQ(form.RangeTexts(), QStringList{"  1 - ...\tSwing"});
        form.Insert("Ballad", 6);
        // Ballad at 6 cuts the open Swing range at 6 - 1 = 5 and takes over the open end.
        EXPECT_EQ(form.RangeTexts(), (QStringList{"  1 - 5  \tSwing", "  6 - ...\tBallad"}));

        // The first range: no swap with a previous one; both bounds editable.
        form.Ranges()->setCurrentRow(0);
        EXPECT_FALSE(form.Button("btnSwapPrev")->isEnabled());
        EXPECT_TRUE(form.Button("btnSwapNext")->isEnabled());
        EXPECT_TRUE(form.Spin("spinBoxBegin")->isEnabled());
        EXPECT_TRUE(form.Spin("spinBoxEnd")->isEnabled());
        EXPECT_EQ(form.Spin("spinBoxBegin")->value(), 1);
        EXPECT_EQ(form.Spin("spinBoxEnd")->value(), 5);
        // The last: no swap with a next one, no end to edit.
        form.Ranges()->setCurrentRow(1);
        EXPECT_TRUE(form.Button("btnSwapPrev")->isEnabled());
        EXPECT_FALSE(form.Button("btnSwapNext")->isEnabled());
        EXPECT_FALSE(form.Spin("spinBoxEnd")->isEnabled());

        // Moving a begin onto the next range's first measure pushes it on.
        form.Ranges()->setCurrentRow(0);
        // Swing held 1 - 5. With its begin at 6 it shrinks to the single measure 6, measures 1 - 5
        // fall silent, and Ballad gives way from 6 to 7.
        form.Spin("spinBoxBegin")->setValue(6);
        EXPECT_EQ(form.RangeTexts(), (QStringList{"  1 - 5  \t", "  6 - 6  \tSwing", "  7 - ...\tBallad"}));
        // The new silent range in front moves Swing from row 0 to row 1, and the selection follows
        // the pattern instead of staying on the row.
        EXPECT_EQ(form.Ranges()->currentRow(), 1);

        // Silence inside a pattern's range ends it a measure earlier.
        form.Insert("Swing", 1);
        form.Spin("spinBoxMeasureNo")->setValue(4);
        form.Button("btnInsertSilents")->click();
        // The silence runs from 4 up to the next other pattern: 1 - 3 stays Swing, and measure 6,
        // which held Swing since the move above, goes silent with 4 and 5.
        EXPECT_EQ(form.RangeTexts(), (QStringList{"  1 - 3  \tSwing", "  4 - 6  \t", "  7 - ...\tBallad"}));
        // A silent range has no bounds to edit.
        form.Ranges()->setCurrentRow(1);
        EXPECT_FALSE(form.Spin("spinBoxBegin")->isEnabled());
        EXPECT_FALSE(form.Spin("spinBoxEnd")->isEnabled());

        // Swapping trades ranges and keeps the moved pattern selected.
        form.Ranges()->setCurrentRow(0);
        form.Button("btnSwapNext")->click();
        // Both ranges are three measures long, so the bounds read the same as before and just the
        // name changes place.
        EXPECT_EQ(form.RangeTexts(), (QStringList{"  1 - 3  \t", "  4 - 6  \tSwing", "  7 - ...\tBallad"}));
        EXPECT_EQ(form.Ranges()->currentRow(), 1);
        form.Button("btnX")->click();
        // The selected Swing is taken out and its measures 4 - 6 join the silence before them,
        // giving one range 1 - 6 rather than two silent ones. Ballad does not move up.
        EXPECT_EQ(form.RangeTexts(), (QStringList{"  1 - 6  \t", "  7 - ...\tBallad"}));
        form.End(QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, IDOK);
    // The silent range counts as an entry too, so Ballad is entry 1 of 2.
    ASSERT_EQ(dialog.m_drumTrack.GetCount(), 2);
    EXPECT_STREQ(dialog.m_drumTrack.GetEntry(1).GetName().GetString(), "Ballad");
    // Hits show that the pattern's content came along, not just its name.
    EXPECT_TRUE(dialog.m_drumTrack.GetEntry(1).HasHits());
}

TEST_F(DrumTrackDialogTest, PartChoiceAndDeleteAll)
{
    CScore score;
    AddParts(score, {"Piano", ""});
    CSelectAutoDrumPtrn dialog(&score);
    // The 2 leaves two silent measures in front: the list below shows 1 - 2 silent and Swing from
    // 3, since it counts from 1.
    dialog.m_drumTrack.AddPattern("Swing", 2);
    const int nResult = RunDrumDialog(dialog, [](const DrumDialogForm& form) {
        auto* pParts = form.Find<QComboBox>("comboBoxPart");
        EXPECT_TRUE(pParts->isVisible());
        ASSERT_EQ(pParts->count(), 2);
        EXPECT_EQ(pParts->itemText(0), "1: Piano");
        // A part without a name shows its number alone, with no colon after it.
        EXPECT_EQ(pParts->itemText(1), "2");
        EXPECT_EQ(pParts->currentIndex(), 0);
        pParts->setCurrentIndex(1);
        // The track belongs to the dialog and not to the part, so choosing another part leaves the
        // ranges alone.
        EXPECT_EQ(form.RangeTexts(), (QStringList{"  1 - 2  \t", "  3 - ...\tSwing"}));
        form.Button("btnDeleteAll")->click();
        // Deleting everything goes back to the one open silent range of a new track.
        EXPECT_EQ(form.RangeTexts(), QStringList{"  1 - ...\t"});
        form.End(QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    // The part choice is stored as soon as it is made, so it holds even though the dialog was
    // cancelled.
    EXPECT_EQ(dialog.m_pPart, score.GetPart(1));
}

TEST_F(DrumTrackDialogTest, TheLibraryListsEachNameOnceAndLocksBuiltInRows)
{
    // A user file named like a built-in pattern, one of the user's own, and
    // one that cannot be read.
    const QByteArray mine = DrumPatternFileBytes(1, 16, 12, 3, {{0, 0, 0, 36, 500, 100}, {2, 11, 0, 38, 500, 90}});
    WritePatternFile(UserFolder(), "Swing", mine);
    WritePatternFile(UserFolder(), "Mine", mine);
    // The length is given because the bytes contain zeros; without it QByteArray would stop at the
    // first one.
    WritePatternFile(ApplicationFolder(), "Broken", QByteArray("TVDX\1\0\0\4\0\1\0", 11));
    CScore score;
    AddParts(score, {"Piano"});
    CSelectAutoDrumPtrn dialog(&score);
    ScriptedMessageBoxes boxes;
    RunDrumDialog(dialog, [&boxes](const DrumDialogForm& form) {
        // The unreadable file is reported while the dialog opens, before this step runs, which is
        // why the boxes are set up ahead of RunDrumDialog.
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].contains("Style/Broken.tvd")) << boxes.Texts()[0].toStdString();
        const QStringList names = form.TableNames();
        EXPECT_EQ(names.count("Swing"), 1);
        // 104 built-in patterns plus Mine and Broken. The user's Swing adds no row because that
        // name is already listed, while the unreadable file keeps a row of its own.
        EXPECT_EQ(names.size(), 104 + 2);
        // More beats first, then names from the greater down.
        EXPECT_EQ(names.mid(0, 2), (QStringList{"Mine", "Disco 12"}));
        const int nMine = names.indexOf("Mine");
        // This is the name of style 16, not the pattern Swing.
        EXPECT_EQ(form.Table()->item(nMine, 1)->text(), "Swing");
        EXPECT_EQ(form.Table()->item(nMine, 2)->text(), "12");
        EXPECT_EQ(form.Table()->item(nMine, 3)->text(), "3");
        EXPECT_EQ(form.Table()->item(names.indexOf("Broken"), 3)->text(), "1");

        struct Row {
            const char* pszName;
            bool bUnlocked;
        };
        // Swing stays locked although the user has a file of that name: the built-in name decides.
        // Broken is unlocked although it could not be read.
        for (const Row& row : {Row{"Mine", true}, Row{"Swing", false}, Row{"Click 4_4", false}, Row{"Broken", true}}) {
            SCOPED_TRACE(row.pszName);
            form.SelectPattern(row.pszName);
            EXPECT_EQ(form.Button("btnModify")->isEnabled(), row.bUnlocked);
            EXPECT_EQ(form.Button("btnDelete")->isEnabled(), row.bUnlocked);
        }
        form.End(QDialogButtonBox::Cancel);
    });
}

TEST_F(DrumTrackDialogTest, CloneCopiesBuiltInPatternsUnderAFileName)
{
    CScore score;
    AddParts(score, {"Piano"});
    CSelectAutoDrumPtrn dialog(&score);
    ScriptedMessageBoxes boxes;
    RunDrumDialog(dialog, [&](const DrumDialogForm& form) {
        form.SelectPattern("Swing");
        {
            // The answer lives just for this click, so it cannot take a later question.
            DrumNameAnswer answer("My Swing");
            form.Button("btnClone")->click();
        }
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_TRUE(form.TableNames().contains("My Swing"));
        // Built-in patterns are Qt resources; the clone must match them byte for byte.
        QFile builtIn(":/drum_patterns/Swing.tvd");
        ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
        EXPECT_EQ(ReadPatternFile(UserFolder(), "My Swing"), builtIn.readAll());
        // The copy is the user's to save over.
        EXPECT_TRUE(QFile::permissions(UserFolder() + "/My Swing.tvd") & QFileDevice::WriteOwner);
        form.SelectPattern("My Swing");
        EXPECT_TRUE(form.Button("btnModify")->isEnabled());

        struct Refused {
            const char* pszSource;
            const char* pszName;
            const char* pszMessage;
        };
        // The last two cases need the file My Swing made above: one as a name already taken, one
        // as a source that is the user's own.
        const Refused cases[] = {
            {"Swing", "../Swing", "must not be empty or contain"},
            {"Swing", "a\\b", "must not be empty or contain"},
            {"Swing", "", "must not be empty or contain"},
            // Never over an existing file; and user patterns are not copied.
            {"Ballad", "My Swing", "No pattern \"My Swing\" was made"},
            {"My Swing", "Other", "No pattern \"Other\" was made"},
        };
        // A refusal must show a message and add no row. The texts pile up over the cases, so the
        // newest is the last one.
        for (const Refused& c : cases) {
            SCOPED_TRACE(c.pszName);
            const int nRows = form.Table()->rowCount();
            form.SelectPattern(c.pszSource);
            {
                DrumNameAnswer answer(c.pszName);
                form.Button("btnClone")->click();
            }
            ASSERT_FALSE(boxes.Texts().empty());
            EXPECT_TRUE(boxes.Texts().back().contains(c.pszMessage)) << boxes.Texts().back().toStdString();
            EXPECT_EQ(form.Table()->rowCount(), nRows);
        }
        EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files), QStringList{"My Swing.tvd"});
        // The refused clone of Ballad aimed at this very file, so its bytes must still be those of
        // Swing.
        EXPECT_EQ(ReadPatternFile(UserFolder(), "My Swing"), ReadPatternFile(":/drum_patterns", "Swing"));
        form.End(QDialogButtonBox::Cancel);
    });
}

TEST_F(DrumTrackDialogTest, DeleteAsksBeforeRemovingTheUsersFile)
{
    WritePatternFile(UserFolder(), "Mine", DrumPatternFileBytes(1, 0, 4, 1, {{0, 0, 0, 36, 500, 100}, {0, 2, 0, 38, 500, 90}}));
    CScore score;
    AddParts(score, {"Piano"});
    CSelectAutoDrumPtrn dialog(&score);
    int nAnswer = QMessageBox::No;
    // The answer is captured by reference, so a change to nAnswer inside the step decides the next
    // box.
    ScriptedMessageBoxes boxes([&nAnswer](QMessageBox&) { return nAnswer; });
    RunDrumDialog(dialog, [&](const DrumDialogForm& form) {
        form.SelectPattern("Mine");
        form.Button("btnDelete")->click();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "Delete the drum pattern \"Mine\"?");
        EXPECT_TRUE(QFile::exists(UserFolder() + "/Mine.tvd"));
        EXPECT_TRUE(form.TableNames().contains("Mine"));

        nAnswer = QMessageBox::Yes;
        // No row is selected again here: after the No, Mine must still be the selected one for
        // this click to reach it.
        form.Button("btnDelete")->click();
        EXPECT_FALSE(QFile::exists(UserFolder() + "/Mine.tvd"));
        EXPECT_FALSE(form.TableNames().contains("Mine"));
        // With the user's one pattern gone, the 104 built-in ones remain.
        EXPECT_EQ(form.TableNames().size(), 104);
        form.End(QDialogButtonBox::Cancel);
    });
}

TEST_F(DrumTrackDialogTest, ModifyAndNewPatternEndTheDialogWithTheirResults)
{
    WritePatternFile(UserFolder(), "Mine", DrumPatternFileBytes(1, 7, 4, 2, {{0, 0, 0, 36, 500, 100}, {1, 2, 0, 38, 500, 90}}));
    CScore score;
    AddParts(score, {"Piano"});
    CSelectAutoDrumPtrn modify(&score);
    EXPECT_EQ(RunDrumDialog(modify,
                            [](const DrumDialogForm& form) {
                                form.SelectPattern("Mine");
                                // The button itself ends the dialog with its own result code, so
                                // there is no End() here.
                                form.Button("btnModify")->click();
                            }),
              CSelectAutoDrumPtrn::RESULT_MODIFY);
    // The chosen pattern is handed over in m_editPattern with its content loaded: both hits, and
    // the style 7 written above.
    EXPECT_STREQ(modify.m_editPattern.GetName().GetString(), "Mine");
    EXPECT_EQ(modify.m_editPattern.GetHits().size(), 2u);
    EXPECT_EQ(modify.m_editPattern.GetStyle(), 7);

    // Needs no selected pattern, unlike modifying.
    CSelectAutoDrumPtrn newPattern(&score);
    EXPECT_EQ(RunDrumDialog(newPattern, [](const DrumDialogForm& form) { form.Button("btnNewPattern")->click(); }),
              CSelectAutoDrumPtrn::RESULT_NEW_PATTERN);
}

// Two parts of four 4/4 bars; the first part's second bar plays twice.
class DrumGenerateTest : public DrumPatternFolders {
protected:
    void SetUp() override
    {
        DrumPatternFolders::SetUp();
        apptest::PreparedApp();
        m_pFirst = midi_test::AddPartWithTrack(m_doc, 4);
        m_pSecond = midi_test::AddPartWithTrack(m_doc, 4);
        m_pDrums = m_doc.midi.GetDrumInstrument();
        // Taking the beat from the bar keeps the note offsets below independent of the tick
        // resolution.
        m_nBeat = m_pFirst->GetPart()->GetBarByIndex(0)->GetBarLength() / 4;
    }

    // Without an instrument the note goes to the drums. The offset counts from the start of the
    // measure at nBar and may exceed one bar length when that bar is repeated. A note that crosses
    // the bar's end is returned as its first piece.
    CMidiNote* AddNote(CMidiTrack* pTrack, int nBar, int nOffset, int nLength, int nKey,
                       CMidiInstrument* pInstrument = nullptr)
    {
        return CMidiNote::Insert(&m_doc.manager, pTrack->GetMeasureByIndex(nBar), pInstrument ? pInstrument : m_pDrums,
                                 nOffset, nLength, nKey, 100);
    }

    using Hit = std::tuple<int, int, int, int, int>;   // measure, beat, offset, key, duration

    // Loads the pattern from its file by name, which proves that the dialog saved it. Saved
    // offsets and durations use 1000 to a beat, so a note of m_nBeat / 2 comes back as 500.
    static std::vector<Hit> SavedHits(const char* pszName, WORD* pMeasures = nullptr)
    {
        CDrumData pattern;
        pattern.SetName(pszName);
        EXPECT_TRUE(pattern.Load(true));
        if (pMeasures != nullptr)
            *pMeasures = pattern.GetMeasures();
        std::vector<Hit> hits;
        for (const DrumHit& hit : pattern.GetHits())
            hits.emplace_back(hit.measure, hit.beat, hit.offset, hit.note, hit.duration);
        return hits;
    }

    // Owns the tracks and the drum instrument that the raw pointers below refer to.
    midi_test::MidiOnlyDocument m_doc;
    CMidiTrack* m_pFirst = nullptr;
    CMidiTrack* m_pSecond = nullptr;
    CMidiInstrument* m_pDrums = nullptr;
    int m_nBeat = 0;
};

TEST_F(DrumGenerateTest, PercussionNotesOfAllTracksBecomeThePattern)
{
    // A tied note from the last eighth of bar 1 into bar 2, a note of the
    // second part, and a piano note that does not count.
    CMidiNote* pTied = AddNote(m_pFirst, 0, 3 * m_nBeat + m_nBeat / 2, m_nBeat, 38);
    ASSERT_NE(pTied, nullptr);
    // Makes sure the note really was split; otherwise the case would not be tested.
    ASSERT_NE(pTied->GetNextPiece(), nullptr);
    AddNote(m_pFirst, 0, 0, m_nBeat / 2, 36);
    AddNote(m_pSecond, 1, m_nBeat, m_nBeat / 4, 42);
    CMidiInstrument* pPiano =
        m_doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(m_doc.midi.NextObjectId()));
    pPiano->SetChannel(0);
    // Fixing the channel at 0 keeps the piano off percussion. Were its note counted, the result
    // would hold a further hit {1, 0, 0, 60, 1000}.
    pPiano->SetChannelFixed(TRUE);
    ASSERT_FALSE(pPiano->IsPercussion());
    AddNote(m_pFirst, 1, 0, m_nBeat, 60, pPiano);

    CDrumTrackCreateDialog dialog(&m_doc.midi);
    dialog.m_strName = "Made";
    dialog.m_nStyle = 5;
    dialog.m_nLength = 9;
    ScriptedMessageBoxes boxes;
    const int nResult = RunDrumDialog(dialog, [](const DrumDialogForm& form) {
        auto* pTracks = form.Find<QComboBox>("comboBoxTrack");
        // "All" plus two tracks for each of the two parts.
        ASSERT_EQ(pTracks->count(), 5);
        EXPECT_EQ(pTracks->currentText(), "All");
        EXPECT_EQ(form.Find<QComboBox>("comboBoxStyle")->currentText(), "Dance");
        // The length is cut to the measures from the begin on.
        EXPECT_EQ(form.Spin("spinBoxLength")->value(), 4);
        form.Spin("spinBoxBegMeasure")->setValue(9);
        // There are four measures, so 9 becomes 4, and from there a length of 4 - 4 + 1 = 1 is all
        // that is left.
        EXPECT_EQ(form.Spin("spinBoxBegMeasure")->value(), 4);
        EXPECT_EQ(form.Spin("spinBoxLength")->value(), 1);
        // The begin goes back first: while it is 4 the length is held at 1, and the 3 set next
        // would be cut.
        form.Spin("spinBoxBegMeasure")->setValue(1);
        form.Spin("spinBoxLength")->setValue(3);
        form.Button("btnGenerate")->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_TRUE(boxes.Texts().empty());
    WORD wMeasures = 0;
    EXPECT_EQ(SavedHits("Made", &wMeasures), (std::vector<Hit>{{0, 0, 0, 36, 500}, {0, 3, 500, 38, 1000}, {1, 1, 0, 42, 250}}));
    // Silent measures at the end keep the length.
    EXPECT_EQ(wMeasures, 3);
}

TEST_F(DrumGenerateTest, ABarPlayedTwiceGivesTwoPatternMeasures)
{
    m_pFirst->GetPart()->GetBarByIndex(1)->SetRepeatCount(2);
    const int nBar = m_pFirst->GetPart()->GetBarByIndex(1)->GetBarLength();
    AddNote(m_pFirst, 1, 0, m_nBeat / 2, 36);
    // One bar length further on lies the second pass, so this note is on beat 1 of the repeat and
    // is saved in pattern measure 1.
    AddNote(m_pFirst, 1, nBar + m_nBeat, m_nBeat / 2, 38);
    CDrumTrackCreateDialog dialog(&m_doc.midi);
    dialog.m_strName = "Twice";
    // The dialog counts from 1, so 2 is the bar at index 1. A length of 1 means one bar as
    // written; both passes of it go into the pattern.
    dialog.m_nBegin = 2;
    dialog.m_nLength = 1;
    ScriptedMessageBoxes boxes;
    const int nResult = RunDrumDialog(dialog, [](const DrumDialogForm& form) {
        // The first part's second track, which holds the notes.
        auto* pTracks = form.Find<QComboBox>("comboBoxTrack");
        pTracks->setCurrentIndex(1);
        EXPECT_EQ(form.Spin("spinBoxBegMeasure")->value(), 2);
        form.Button("btnGenerate")->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_TRUE(boxes.Texts().empty());
    WORD wMeasures = 0;
    EXPECT_EQ(SavedHits("Twice", &wMeasures), (std::vector<Hit>{{0, 0, 0, 36, 500}, {1, 1, 0, 38, 500}}));
    EXPECT_EQ(wMeasures, 2);
}

TEST_F(DrumGenerateTest, RefusalsKeepTheDialogOpen)
{
    AddNote(m_pFirst, 0, 0, m_nBeat, 36);
    const QByteArray old = DrumPatternFileBytes(1, 0, 4, 1, {{0, 0, 0, 42, 500, 100}, {0, 1, 0, 42, 500, 100}});
    WritePatternFile(UserFolder(), "Groove", old);
    CDrumTrackCreateDialog dialog(&m_doc.midi);
    int nAnswer = QMessageBox::No;
    ScriptedMessageBoxes boxes([&nAnswer](QMessageBox&) { return nAnswer; });
    const int nResult = RunDrumDialog(dialog, [&](const DrumDialogForm& form) {
        auto* pName = form.Find<QLineEdit>("lineEditName");
        struct Case {
            const char* pszName;
            int nBegin;
            const char* pszMessage;
        };
        // The cases leave the begin at 1, where the one note lies, until the last, which starts at
        // measure 3 and so finds nothing. Groove asks about the existing file and is answered with
        // No.
        const Case cases[] = {
            {"", 1, "Please enter name for new style."},
            {"a/b", 1, "must not be empty or contain"},
            {"Swing", 1, "is the name of a built-in pattern"},
            {"Groove", 1, "Style exist!\nOverwrite previous style definition?"},
            {"Empty", 3, "There aren't drum events in selected region."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pszName);
            pName->setText(c.pszName);
            form.Spin("spinBoxBegMeasure")->setValue(c.nBegin);
            form.Button("btnGenerate")->click();
            ASSERT_FALSE(boxes.Texts().empty());
            EXPECT_TRUE(boxes.Texts().back().startsWith(c.pszMessage)
                        || boxes.Texts().back().contains(c.pszMessage))
                << boxes.Texts().back().toStdString();
            EXPECT_TRUE(form.pDialog->isVisible());
        }
        // The No must leave the old file untouched, byte for byte.
        EXPECT_EQ(ReadPatternFile(UserFolder(), "Groove"), old);
        EXPECT_FALSE(QFile::exists(UserFolder() + "/Empty.tvd"));
        // Yes overwrites.
        nAnswer = QMessageBox::Yes;
        pName->setText("Groove");
        // The last case left the name Empty and the begin 3, so both are set again before the
        // click that succeeds.
        form.Spin("spinBoxBegMeasure")->setValue(1);
        form.Button("btnGenerate")->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dialog.m_strName, CString("Groove"));
    // The one-beat note stands alone: the two old hits on key 42 are replaced, not merged.
    EXPECT_EQ(SavedHits("Groove"), (std::vector<Hit>{{0, 0, 0, 36, 1000}}));
}

} // namespace
} // namespace tv
