#include "Score/ZuzObjectReader.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BreathChunk.h"
#include "Score/ClefChunk.h"
#include "Score/FlatHashMap.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/GlissChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/LoadedObjects.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/RestChunk.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace tv {

namespace {

// Every tag the reader creates objects for besides the spanner markers;
// other records are skipped.
constexpr std::array<LONG, 47> READ_TAGS = {
    CArpeggioChunk::TAG,  CBarlineChunk::TAG,       CBeamChunkData::TAG,      CBreathChunk::TAG,
    CClefChunk::TAG,      CExpressionChunk::TAG,    CKeySignatureChunk::TAG,  CMeasure::TAG,
    CNoteChunk::TAG,      CPart::TAG,               CJumpChunk::TAG,          CRestChunk::TAG,
    CStaff::TAG,          CStemChunk::TAG,          CSystem::TAG,             CTimeSignatureChunk::TAG,
    CVerticalEventChunk::TAG, CSlurChunkData::TAG,  CTieChunkData::TAG,       CTrillChunkData::TAG,
    CTupletChunkData::TAG,
    CAccelerandoChunkData::TAG, CCrescendoChunkData::TAG, CDynaSymbolChunk::TAG, CHairpinChunkData::TAG,
    CRehearsalChunk::TAG, CTempoMarkChunk::TAG, CTempoRubatoChunk::TAG, CTempoSymbolChunk::TAG, TAG_TEXT,
    CAll8ChunkData::TAG,  CGlissChunkData::TAG,     CLongTremoloChunkData::TAG, COssiaChunkData::TAG,
    CControlEvChunk::TAG, CChanPressureChunk::TAG,  CKeyPressureChunk::TAG,   CPitchBendChunk::TAG,
    CProgramChangeChunk::TAG, CSysExEvChunk::TAG,   CMetaEvChunk::TAG,      CPedalChunk::TAG,
    CGuitarChordChunk::TAG, CTabulatureStemChunk::TAG, CTabulatureNoteChunk::TAG, CLongPedalChunkData::TAG,
    CLongPedalStepChunk::TAG,
};

BOOL IsReadTag(LONG tag)
{
    return std::find(READ_TAGS.begin(), READ_TAGS.end(), tag) != READ_TAGS.end() || CLongChunkEnd::MatchesTag(tag);
}

// Reads one record into a new object; FALSE when the stream is damaged,
// including a body that reads on past the end of the stream and an id that
// an earlier object of the load carries (usedIds, which gains the new one).
// pObject stays null for a record that is skipped.
BOOL ReadOneRecord(CZuzReader& reader, std::unique_ptr<CScoreObject>& pObject, CFlatHashMap<int, bool>& usedIds)
{
    ZuzRecordFrame frame;
    if (!reader.ReadRecordFrame(frame))
        return FALSE;
    if (frame.nLength < ZUZ_RECORD_FRAME_SIZE || frame.nLength > reader.GetLength() - frame.nStart) {
        reader.MarkDamaged("record length " + std::to_string(frame.nLength) + " outside "
                           + std::to_string(ZUZ_RECORD_FRAME_SIZE) + ".."
                           + std::to_string(reader.GetLength() - frame.nStart));
        return FALSE;
    }
    pObject = CreateZuzObject(frame.tag, frame.id);
    // A record kind the reader reads but cannot make: the program's object
    // classes were never registered. Skipping the records would blame the
    // file for the parts it then lacks.
    if (!pObject && IsReadTag(frame.tag)) {
        reader.MarkDamaged("no object class registered for the record (RegisterScoreObjectCreators not called)");
        return FALSE;
    }
    if (pObject) {
        // References name objects by id: a second holder would take the
        // first one's links, and a save would write what no load accepts.
        if (!usedIds.Add(frame.id, true)) {
            reader.MarkDamaged("id " + std::to_string(frame.id) + " carried by an earlier record too");
            return FALSE;
        }
        const BOOL bWasExhausted = reader.IsExhausted();
        pObject->Read(reader);
        if (!bWasExhausted && reader.IsExhausted())
            return FALSE;
    }
    reader.SkipToRecordEnd(frame);
    return TRUE;
}

} // namespace

std::unique_ptr<CScoreObject> CreateZuzObject(LONG tag, int nId)
{
    if (!IsReadTag(tag))
        return nullptr;
    return CScoreObjectFactory::Global().Create(tag, nId, 0);
}

BOOL ReadZuzObjects(CLoadedObjects& objects, CZuzReader& reader)
{
    // Held here until the whole stream is read, so that a damaged one frees
    // what it made.
    std::vector<std::unique_ptr<CScoreObject>> read;
    CFlatHashMap<int, bool> usedIds;
    for (const CScoreObject* pHeld : objects.GetObjects())
        usedIds.Add(pHeld->GetObjectId(), true);
    while (reader.GetPosition() < reader.GetLength()) {
        std::unique_ptr<CScoreObject> pObject;
        if (!ReadOneRecord(reader, pObject, usedIds))
            return FALSE;
        if (pObject)
            read.push_back(std::move(pObject));
    }
    objects.Reserve(read.size());
    for (std::unique_ptr<CScoreObject>& pObject : read)
        objects.Append(std::move(pObject));
    return TRUE;
}

} // namespace tv
