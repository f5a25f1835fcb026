#include "IO/ZuzObjectReader.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <vector>

namespace tv {

namespace {

using ZuzObjectFactory = std::unique_ptr<CScoreObject> (*)(LONG tag, int nId);

template <class T>
std::unique_ptr<CScoreObject> CreateById(LONG, int nId)
{
    return std::make_unique<T>(nId);
}

struct ZuzTagEntry {
    LONG tag;
    ZuzObjectFactory create;
};

// A system as read holds no measures and belongs to no manager yet.
std::unique_ptr<CScoreObject> CreateSystem(LONG, int nId)
{
    return std::make_unique<CSystem>(nId, 0, nullptr, 0);
}

// Every tag the reader creates objects for.
const ZuzTagEntry s_tagTable[] = {
    {MakeTag("brln"), &CreateById<CBarlineChunk>},
    {MakeTag("clef"), &CreateById<CClefChunk>},
    {MakeTag("kysg"), &CreateById<CKeySignatureChunk>},
    {MakeTag("meas"), &CreateById<CMeasure>},
    {MakeTag("note"), &CreateById<CNoteChunk>},
    {MakeTag("part"), &CreateById<CPart>},
    {MakeTag("repe"), &CreateById<CJumpChunk>},
    {MakeTag("rest"), &CreateById<CRestChunk>},
    {MakeTag("staf"), &CreateById<CStaff>},
    {MakeTag("stem"), &CreateById<CStemChunk>},
    {MakeTag("syst"), &CreateSystem},
    {MakeTag("tmsg"), &CreateById<CTimeSignatureChunk>},
    {MakeTag("vert"), &CreateById<CVerticalEventChunk>},
};

// Reads one record into a new object; FALSE when the stream is damaged,
// including a body that reads on past the end of the stream. pObject stays
// null for a record that is skipped.
BOOL ReadOneRecord(CZuzReader& reader, std::unique_ptr<CScoreObject>& pObject)
{
    ZuzRecordFrame frame;
    if (!reader.ReadRecordFrame(frame))
        return FALSE;
    if (frame.nLength < ZUZ_RECORD_FRAME_SIZE || frame.nLength > reader.GetLength() - frame.nStart)
        return FALSE;
    pObject = CreateZuzObject(frame.tag, frame.id);
    if (pObject) {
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
    for (const ZuzTagEntry& entry : s_tagTable) {
        if (entry.tag == tag)
            return entry.create(tag, nId);
    }
    return nullptr;
}

BOOL ReadZuzObjects(CScoreObjectList& objects, CZuzReader& reader)
{
    // Held here until the whole stream is read, so that a damaged one frees
    // what it made.
    std::vector<std::unique_ptr<CScoreObject>> read;
    while (reader.GetPosition() < reader.GetLength()) {
        std::unique_ptr<CScoreObject> pObject;
        if (!ReadOneRecord(reader, pObject))
            return FALSE;
        if (pObject)
            read.push_back(std::move(pObject));
    }
    for (std::unique_ptr<CScoreObject>& pObject : read)
        objects.push_back(pObject.release());
    return TRUE;
}

} // namespace tv
