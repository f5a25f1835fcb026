#pragma once
// Turns a stream of ZUZ records back into score objects. Each record of a
// known tag becomes one object, created with the record's id, that reads its
// own body; records of other tags are skipped by their length. The objects
// come back unlinked, in stream order, held by the load until linking hands
// them to the model.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

#include <memory>

namespace tv {

class CLoadedObjects;
class CZuzReader;

// A new object of the class that reads records of this tag, with the id;
// null for a tag the reader does not create objects for.
std::unique_ptr<CScoreObject> CreateZuzObject(LONG tag, int nId);

// Reads records from the reader's position to the end of its stream and
// appends one object per record of a known tag to the load. A body that
// reads more or less than its record holds is resynchronised on the record's
// length. FALSE when the stream is damaged: a record frame or body cut off by
// the end of the stream, a record length too short to hold its own frame
// (0 among them), or a record whose id an object read before it, here or
// already in the load, carries: ids are unique within a document. The
// objects read are then freed and the load is left as
// it was.
BOOL ReadZuzObjects(CLoadedObjects& objects, CZuzReader& reader);

} // namespace tv
