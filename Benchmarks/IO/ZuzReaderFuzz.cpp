// Reads damaged variants of the ZUZ fixture files, those of the old layout
// included, for as long as the benchmark runs: flipped, cut, inserted and
// repeated bytes. A clean run,
// in a build with the address sanitizer, means that no damaged file makes
// the reader crash, hang, leak or read outside its buffer. The variants
// come from a fixed seed, so a failure is repeatable.

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzDamage.h"
#include "IO/ZuzWriter.h"
#include "Score/BarlineChunk.h"
#include "Score/BeamChunk.h"
#include "Score/LegacyZuzReader.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <random>
#include <vector>

namespace tv {
namespace {

using Bytes = std::vector<BYTE>;

// A staff of two measures with an eighth in each, beamed across the
// barline, as the program saves it: the spanner records the files on disk
// do not have.
Bytes BeamFixture()
{
    CScore score;
    auto pPart = std::make_unique<CPart>(0);
    pPart->InitEmpty(&score, &score.GetObjectIdCounter());
    CSystemManager& manager = *pPart->GetSystemManager();
    manager.CreateStaff(0, CStaff::kindNormal, 0);
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, manager.GetStaff(0));
    for (int k = 0; k < 2; ++k) {
        CSystem* pSystem = manager.CreateSystemWithMeasures(k, 1000, CBarlineChunk::kindSingle);
        auto pEvent = std::make_unique<CVerticalEventChunk>(manager.NextObjectId());
        pEvent->SetPosition(0x2000);
        auto pStem = std::make_unique<CStemChunk>(manager.NextObjectId(), 5);
        pStem->CreateHead(manager.NextObjectId())->SetPitchLinked(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 3), FALSE);
        pStem->SetVoiceSlot(0);
        CStemChunk* pPlaced = pStem.get();
        if (pStem->AttachToVerticalEvent(pEvent.get()))
            pStem.release();
        pSystem->GetMeasure(0)->AdoptChunk(std::move(pEvent));
        pBeam->AddStem(pPlaced);
    }
    score.AddPart(std::move(pPart));
    CZuzWriter writer("");
    score.Write(writer, FALSE);
    return Bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
}

std::vector<Bytes> LoadFixtures()
{
    std::vector<Bytes> fixtures{BeamFixture()};
    const QDir dir(QStringLiteral(TV_TEST_DATA "/zuz"));
    for (const QString& strName : dir.entryList({"*.zuz"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(strName));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            fixtures.emplace_back(data.begin(), data.end());
        }
    }
    return fixtures;
}

// Reads a document as opening a file does, without the progress dialog
// and its messages; the result does not matter, only that reading ends
// cleanly and frees what it does not keep.
void ReadDocument(const Bytes& bytes)
{
    CZuzWriter buffer("");
    for (const BYTE byte : bytes)
        buffer.WriteValue(&byte, 1);
    CZuzReader reader(buffer, nullptr);
    if (!reader.ReadHeader() || reader.GetVersion() > ZUZ_CURRENT_VERSION || reader.GetVersion() < ZUZ_VERSION_OLDEST_LEGACY)
        return;
    CScore score;
    score.ReadZuz(nullptr, reader);
}

void BM_ReadDamagedZuz(benchmark::State& state)
{
    static const std::vector<Bytes> fixtures = LoadFixtures();
    if (fixtures.empty()) {
        state.SkipWithError("no fixtures under " TV_TEST_DATA "/zuz");
        return;
    }
    std::mt19937 random(20261213);
    for (auto _ : state) {
        Bytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        ReadDocument(bytes);
    }
}
BENCHMARK(BM_ReadDamagedZuz);

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
