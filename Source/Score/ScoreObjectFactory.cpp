/*
 * Keeps a table from type tag to creator function and fills it with the score's classes.
 * RegisterScoreObjectCreators enters each class through Replace, and Create later looks up the tag
 * and calls what it finds. The creators share one signature of id and parameter, so small lambdas
 * adapt classes whose constructors take something else. Registration must come before creation,
 * because a tag not yet entered yields null.
 */
#include "Score/ScoreObjectFactory.h"

#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BreathChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/GlissChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/SlurChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TieChunk.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"

#include <utility>

namespace tv {

namespace {

// For classes constructed from the id alone: the lambda accepts the second argument to fit
// ScoreObjectCreator and drops it. T must have a TAG constant and a constructor taking an int.
template <class T>
void RegisterById(CScoreObjectFactory& factory)
{
    factory.Replace(T::TAG, [](int nId, int) { return std::make_unique<T>(nId); });
}

// Classes made with their kind (a symbol's code, a spanner's direction).
template <class T>
void RegisterByKind(CScoreObjectFactory& factory)
{
    factory.Replace(T::TAG, [](int nId, int nKind) { return std::make_unique<T>(nId, nKind); });
}

} // namespace

CScoreObjectFactory& CScoreObjectFactory::Global()
{
    // Built on the first call, so it does not depend on the initialization order of other static
    // objects. It starts empty and creates nothing until it is filled.
    static CScoreObjectFactory factory;
    return factory;
}

ScoreObjectCreator CScoreObjectFactory::Replace(LONG tag, ScoreObjectCreator creator)
{
    ScoreObjectCreator previous;
    // The old creator is moved out before its entry is erased, so the caller can pass it to
    // Replace again later to restore it.
    if (const auto it = m_creators.find(tag); it != m_creators.end()) {
        previous = std::move(it->second);
        m_creators.erase(it);
    }
    // emplace does not overwrite an existing key, so the erase above is what lets the new creator
    // take effect. Testing creator first keeps empty functions out of the table.
    if (creator)
        m_creators.emplace(tag, std::move(creator));
    return previous;
}

std::unique_ptr<CScoreObject> CScoreObjectFactory::Create(LONG tag, int nId, int nParam) const
{
    // find leaves the table unchanged for an unknown tag.
    const auto it = m_creators.find(tag);
    if (it == m_creators.end())
        return nullptr;
    // No test for an empty function is needed, as Replace never stores one; calling an empty
    // std::function would throw.
    return it->second(nId, nParam);
}

std::vector<LONG> CScoreObjectFactory::GetTags() const
{
    std::vector<LONG> tags;
    tags.reserve(m_creators.size());
    // A std::map iterates in key order, which gives the ascending order without a sort.
    for (const auto& entry : m_creators)
        tags.push_back(entry.first);
    return tags;
}

// Each entry goes through Replace, so a second call leaves an equivalent table. A creator
// installed earlier for one of these tags is overwritten, and the one replaced is discarded.
void RegisterScoreObjectCreators(CScoreObjectFactory& factory)
{
    // The helper must match the constructor. With id 7 and parameter 3, a class entered by
    // RegisterByKind is built from 7 and 3, while one entered by RegisterById is built from 7 and
    // the 3 is lost.
    RegisterByKind<CAccelerandoChunkData>(factory);
    RegisterByKind<CAll8ChunkData>(factory);
    RegisterByKind<CArpeggioChunk>(factory);
    RegisterById<CBarlineChunk>(factory);
    RegisterById<CBeamChunkData>(factory);
    RegisterById<CBreathChunk>(factory);
    RegisterById<CClefChunk>(factory);
    RegisterByKind<CCrescendoChunkData>(factory);
    RegisterByKind<CDynaSymbolChunk>(factory);
    RegisterById<CExpressionChunk>(factory);
    RegisterByKind<CHairpinChunkData>(factory);
    RegisterById<CGlissChunkData>(factory);
    RegisterById<CGuitarChordChunk>(factory);
    RegisterById<CJumpChunk>(factory);
    RegisterById<CKeySignatureChunk>(factory);
    RegisterById<CLongTremoloChunkData>(factory);
    RegisterById<CMeasure>(factory);
    RegisterById<CNoteChunk>(factory);
    RegisterById<COssiaChunkData>(factory);
    RegisterById<CPart>(factory);
    RegisterById<CRehearsalChunk>(factory);
    RegisterById<CRestChunk>(factory);
    RegisterById<CSlurChunkData>(factory);
    RegisterById<CStaff>(factory);
    RegisterById<CStemChunk>(factory);
    RegisterById<CTabulatureNoteChunk>(factory);
    RegisterById<CTabulatureStemChunk>(factory);
    RegisterById<CTempoMarkChunk>(factory);
    RegisterById<CTempoRubatoChunk>(factory);
    RegisterByKind<CTempoSymbolChunk>(factory);
    // Registered by hand under TAG_TEXT instead of through a helper, which would take the tag from
    // the class. The parameter is ignored.
    factory.Replace(TAG_TEXT, [](int nId, int) { return std::make_unique<CTextChunk>(nId); });
    RegisterById<CTieChunkData>(factory);
    RegisterById<CTimeSignatureChunk>(factory);
    RegisterById<CTrillChunkData>(factory);
    RegisterById<CTupletChunkData>(factory);
    RegisterById<CVerticalEventChunk>(factory);
    RegisterById<CControlEvChunk>(factory);
    RegisterById<CChanPressureChunk>(factory);
    RegisterById<CKeyPressureChunk>(factory);
    RegisterById<CPitchBendChunk>(factory);
    RegisterById<CProgramChangeChunk>(factory);
    // The status byte and the meta type are the create parameter.
    RegisterByKind<CSysExEvChunk>(factory);
    RegisterByKind<CMetaEvChunk>(factory);
    RegisterByKind<CPedalChunk>(factory);
    // Markers of every kind are one class.
    for (LONG tag : SPANNER_MARKER_TAGS)
        factory.Replace(tag, [tag](int nId, int) { return std::make_unique<CLongChunkEnd>(nId, tag); });
    // A system as created holds no measures and belongs to no manager yet.
    factory.Replace(CSystem::TAG, [](int nId, int) { return std::make_unique<CSystem>(nId, 0, nullptr, 0); });
}

} // namespace tv
