// The staff clean-ups on loaded scores, whose heads carry the values their
// file stored: each clean-up leaves the file as it was or makes one step
// that undo and redo take back and forth byte for byte, also after edits.

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/SystemManager.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "../TestData.h"
#include "SameBytes.h"
#include "UndoTestModel.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// A minimal document for loading scores: it supplies the properties and the id counter that
// CScoreDocument asks for through its overrides.
class CCleanUpTestDocument : public CScoreDocument {
public:
    CCleanUpTestDocument()
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
    }
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

    // Public because the fixture's operation manager draws ids from it too, so signs inserted by
    // an edit and ids requested through the document come from one sequence.
    CObjectIdCounter m_counter{100000};

private:
    IPropertiesOwner m_properties;
};

// One clean-up under test; the name goes into the failure trace, and run is called once for each
// part's system manager.
struct CleanUpCase {
    const char* name;
    std::function<void(CSystemManager&, COperationManager*)> run;
};

const CleanUpCase CLEAN_UPS[] = {
    {"repeated keys", [](CSystemManager& systems, COperationManager* pRecorder) {
         systems.RemoveRepeatedKeySignatures(pRecorder, nullptr);
     }},
    {"redundant clefs", [](CSystemManager& systems, COperationManager* pRecorder) {
         systems.RemoveRedundantClefs(pRecorder, nullptr);
     }},
};

// A fixture file loaded, with a history of its own.
class CLoadedFixture {
public:
    // The assertions leave only this function when they fail, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. The last one guarantees the part that Staff()
    // reads.
    void Open(const QString& strName)
    {
        CZuzReader reader(CString(TestDataPath("zuz/" + strName)), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(score.LoadZuz(&scoreDocument, reader));
        ASSERT_GT(score.GetPartCount(), 0);
    }
    // Writes the parts one after another into a single buffer, which serves as the snapshot to
    // compare. The length is passed explicitly because the data may contain zero bytes.
    std::string Bytes() const
    {
        CZuzWriter writer{CString()};
        for (int i = 0; i < score.GetPartCount(); ++i)
            score.GetPart(i)->Write(writer, FALSE);
        return std::string(reinterpret_cast<const char*>(writer.GetBuffer()), writer.GetPosition());
    }
    // The clean-up on every part: no step and the same bytes, or one step
    // that undo and redo take back and forth.
    void ExpectRecorded(const CleanUpCase& cleanUp)
    {
        const std::string strBefore = Bytes();
        // Counted rather than assumed zero, since an edit may already have left a step. After one
        // edit the count is 1, and a clean-up that changes something makes it 2.
        const size_t nSteps = history.GetUndoCount();
        manager.BeginOperation(IDS_REMOVE_USELESS_CLEFS);
        // All parts are cleaned inside the same step, so a score with several parts still needs
        // just one undo.
        for (int i = 0; i < score.GetPartCount(); ++i)
            cleanUp.run(*score.GetPart(i)->GetSystemManager(), &manager);
        manager.EndOperation();
        const std::string strAfter = Bytes();
        // An equal count means the step closed without anything to keep. The bytes must then be
        // equal too, or a change would have slipped past the recorder and could not be undone.
        if (history.GetUndoCount() == nSteps) {
            EXPECT_TRUE(SameBytes(strBefore, strAfter)) << "changed without a step";
            return;
        }
        // Takes back the clean-up alone: after an earlier edit, strBefore is the edited score and
        // not the loaded one.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_TRUE(SameBytes(strBefore, Bytes())) << "undo";
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_TRUE(SameBytes(strAfter, Bytes())) << "redo";
    }
    CStaff* Staff(int nIndex) const { return score.GetPart(0)->GetSystemManager()->GetStaff(nIndex); }

    // Each member points only at members declared above it. Destruction runs the other way, so the
    // history and manager go first and scoreDocument outlasts the score that was loaded with it.
    CCleanUpTestDocument scoreDocument;
    CScore score;
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &scoreDocument.m_counter};
};

TEST(LoadedCleanUpUndo, EveryFixtureAsLoaded)
{
    const QStringList names = QDir(TestDataPath("zuz")).entryList({"*.zuz"}, QDir::Files);
    // Without this check a missing or empty directory would let the loops run zero times and the
    // test pass.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& strName : names) {
        for (const CleanUpCase& cleanUp : CLEAN_UPS) {
            SCOPED_TRACE(strName.toStdString() + ", " + cleanUp.name);
            // Loaded anew for every pair, so the second clean-up does not start from what the
            // first one left.
            CLoadedFixture fixture;
            ASSERT_NO_FATAL_FAILURE(fixture.Open(strName));
            fixture.ExpectRecorded(cleanUp);
        }
    }
}

// Edits that leave the heads under new clefs and keys, each its own step,
// before the clean-ups.
struct EditCase {
    const char* name;
    std::function<void(CStaff&, COperationManager&)> edit;
};

// The position of the first event past the start, else the start.
int PositionOfSecondEvent(const CMeasure& measure)
{
    // Goes through the chunks in list order and passes over other kinds and events at 0. With a
    // clef at 0 and events at 0 and 0x1000 the result is 0x1000; with a lone event at 0 it is 0.
    for (const auto& pChunk : measure.GetChunks()) {
        if (IsA<CVerticalEventChunk>(pChunk) && pChunk->GetPosition() > 0)
            return pChunk->GetPosition();
    }
    return 0;
}

const EditCase EDITS[] = {
    {"a bass clef inserted mid-measure", [](CStaff& staff, COperationManager& manager) {
         CMeasure* pMeasure = staff.GetMeasure(0);
         // Insert takes no clef kind, so the type is set afterwards in the same step. If it
         // returns null, nothing is changed and the clean-up is still checked on the score as it
         // stands.
         if (CClefChunk* pClef = CClefChunk::Insert(&manager, pMeasure, PositionOfSecondEvent(*pMeasure),
                                                    manager.NextObjectId()))
             pClef->ChangeType(&manager, CClefChunk::kindBass);
     }},
    {"a treble clef repeated at the second measure", [](CStaff& staff, COperationManager& manager) {
         // Repeats the clef in force at the end of the first measure, so the new sign changes
         // nothing for the reader and is a candidate for the redundant clef clean-up.
         const CClefChunk* pEnd = staff.GetMeasure(0)->GetEndClef();
         if (CClefChunk* pClef = CClefChunk::Insert(&manager, staff.GetMeasure(1), 0, manager.NextObjectId()))
             pClef->ChangeType(&manager, pEnd != nullptr ? pEnd->GetKind() : CClefChunk::kindTreble);
     }},
    {"the key of the first measure changed", [](CStaff& staff, COperationManager& manager) {
         staff.GetMeasure(0)->SetKeySignature(&manager, 3, CKeySignatureChunk::KIND_FLATS, FALSE);
     }},
    {"the key repeated at the second measure", [](CStaff& staff, COperationManager& manager) {
         // Copies the count and kind already in force; a measure without a key signature gives a
         // key of 0 sharps.
         const CKeySignatureChunk* pKey = staff.GetMeasure(0)->GetKeySignature();
         if (CKeySignatureChunk* pNew = CKeySignatureChunk::Insert(&manager, manager.NextObjectId(), staff.GetMeasure(1)))
             pNew->Change(&manager, pKey != nullptr ? pKey->GetCount() : 0,
                          pKey != nullptr ? pKey->GetKind() : CKeySignatureChunk::KIND_SHARPS, FALSE);
     }},
    {"a flat on the first head", [](CStaff& staff, COperationManager& manager) {
         // Looks for the first event whose voice 0 holds a stem with at least one head, and stops
         // after that one. A measure without such an event is left unchanged.
         for (const auto& pChunk : staff.GetMeasure(0)->GetChunks()) {
             const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk);
             auto* pStem = pEvent != nullptr ? TagCast<CStemChunk>(pEvent->GetVoiceChunk(0)) : nullptr;
             if (pStem != nullptr && pStem->GetHeadCount() > 0) {
                 pStem->GetHead(0)->SetAccidental(&manager, CNoteChunk::accFlat);
                 return;
             }
         }
     }},
    {"every clef change deleted", [](CStaff& staff, COperationManager& manager) {
         for (int i = 0; i < staff.GetMeasureCount(); ++i) {
             // Collected first and deleted afterwards, because a deletion alters the chunk list
             // that the loop is walking. Clefs at position 0 stay.
             std::vector<CClefChunk*> clefs;
             for (const auto& pChunk : staff.GetMeasure(i)->GetChunks()) {
                 if (auto* pClef = TagCast<CClefChunk>(pChunk); pClef != nullptr && pClef->GetPosition() > 0)
                     clefs.push_back(pClef);
             }
             for (CClefChunk* pClef : clefs)
                 pClef->Delete(&manager);
         }
     }},
};

// Runs every edit with every clean-up on a fresh load, which makes 6 x 2 = 12 loads for each file.
TEST(LoadedCleanUpUndo, EveryFixtureAfterAnEdit)
{
    const QStringList names = QDir(TestDataPath("zuz")).entryList({"*.zuz"}, QDir::Files);
    for (const QString& strName : names) {
        for (const EditCase& edit : EDITS) {
            for (const CleanUpCase& cleanUp : CLEAN_UPS) {
                SCOPED_TRACE(strName.toStdString() + ", " + edit.name + ", " + cleanUp.name);
                CLoadedFixture fixture;
                ASSERT_NO_FATAL_FAILURE(fixture.Open(strName));
                CStaff* pStaff = fixture.Staff(0);
                // Some edits reach for measure 1, so a staff with fewer than two measures is
                // passed over.
                if (pStaff == nullptr || pStaff->GetMeasureCount() < 2)
                    continue;
                // The edit's step is closed before the clean-up opens its own, so that undoing the
                // clean-up leaves the edit in place.
                fixture.manager.BeginOperation(IDS_PASTE);
                edit.edit(*pStaff, fixture.manager);
                fixture.manager.EndOperation();
                fixture.ExpectRecorded(cleanUp);
            }
        }
    }
}

} // namespace
} // namespace tv
