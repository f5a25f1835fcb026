// Applies random sequences of recorded edits to each ZUZ fixture and to
// scores made through score creation, and sequences of MIDI model edits to
// MIDI-only documents, for as long as the benchmark runs.
// After every step, undo and redo the model's invariants must hold; after
// a sequence undo gives back the loaded document byte for byte, redo the
// edited one, and the edited one reloads with all it holds and, once the
// load has numbered it afresh, saves and loads again unchanged.
// The run prints its seed (--edit_seed=N chooses it, --edit_steps=N the
// length of a sequence, --edit_keep_going goes on after failures); a failure prints the shortest sequence that still
// fails, ready for a regression test, and the step, operation and
// invariant that broke. Sequence k of a run is drawn from the seed plus k.
// After each benchmark run it prints, per operation family, the sequences
// that used it, its steps and the failing sequences whose shortest form
// holds it.

#include "Score/ScoreObjectFactory.h"
#include "Undo/EditSequence.h"
#include "Undo/MidiEditSequence.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace tv {
namespace {

using namespace editsequence;

uint32_t g_nSeed = 0;
int g_nSequenceLength = 20;
int g_nFailures = 0;
// --edit_keep_going: report every failing sequence instead of stopping at the first.
bool g_bKeepGoing = false;
// Sequences, steps and operations of the whole run: repetitions of the
// benchmark go on drawing new sequences.
uint32_t g_nSequences = 0;
int64_t g_nSteps = 0;
std::map<std::string, int64_t> g_operationCounts;
// Per family: the sequences that hold one of its operations, its steps, and
// the failing sequences whose shortest form holds one.
struct FamilyCounts {
    int64_t nSequences = 0;
    int64_t nSteps = 0;
    int64_t nFailures = 0;
};
std::map<std::string, FamilyCounts> g_families;
// What runs now, for a crash report.
char g_szCurrent[256] = "";

void ReportCurrentSequence()
{
    std::fprintf(stderr, "\nedit sequence fuzz: died while running %s\n", g_szCurrent);
}

void OnFatalSignal(int nSignal)
{
    ReportCurrentSequence();
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

const std::string MIDI_FAMILY = "MIDI model";

std::string FamilyOf(const std::string& operation)
{
    const std::string family = EditOperationFamily(operation);
    return family.empty() ? MIDI_FAMILY : family;
}

void CountSequence(const std::vector<EditStep>& steps)
{
    std::set<std::string> families;
    for (const EditStep& step : steps) {
        ++g_operationCounts[step.operation];
        const std::string family = FamilyOf(step.operation);
        ++g_families[family].nSteps;
        families.insert(family);
    }
    for (const std::string& family : families)
        ++g_families[family].nSequences;
}

void CountFailure(const std::vector<EditStep>& shortest)
{
    std::set<std::string> families;
    for (const EditStep& step : shortest)
        families.insert(FamilyOf(step.operation));
    for (const std::string& family : families)
        ++g_families[family].nFailures;
}

void PrintFamilies()
{
    std::printf("edit sequence fuzz: per family (sequences, steps, failed sequences)\n");
    for (const auto& [family, counts] : g_families)
        std::printf("  %-16s %10lld %12lld %6lld\n", family.c_str(), static_cast<long long>(counts.nSequences),
                    static_cast<long long>(counts.nSteps), static_cast<long long>(counts.nFailures));
}

void BM_EditSequences(benchmark::State& state)
{
    static std::vector<std::string> leftOut;
    static const std::vector<EditSource> sources = LoadEditSources(&leftOut);
    for (const std::string& document : std::exchange(leftOut, {}))
        std::printf("edit sequence fuzz: left out %s\n", document.c_str());
    if (sources.empty()) {
        state.SkipWithError("no documents to edit");
        return;
    }
    uint32_t nSequence = 0;
    int64_t nSteps = 0;
    for (auto _ : state) {
        ++nSequence;
        const uint32_t nSeed = g_nSeed + g_nSequences++;
        std::mt19937 random(nSeed);
        const EditSource& source = sources[std::uniform_int_distribution<size_t>(0, sources.size() - 1)(random)];
        const std::vector<EditStep> steps = RandomEditSequence(random, g_nSequenceLength);
        std::snprintf(g_szCurrent, sizeof g_szCurrent, "sequence seed %u on %s", nSeed, source.name.c_str());
        nSteps += static_cast<int64_t>(steps.size());
        g_nSteps += static_cast<int64_t>(steps.size());
        CountSequence(steps);
        EditFailure failure = RunEditSequence(source.bytes, steps);
        if (!failure.IsSet())
            continue;
        ++g_nFailures;
        const std::vector<EditStep> shortest = ShortestFailingSequence(source.bytes, steps, failure);
        CountFailure(shortest);
        std::printf("FAILED: sequence seed %u on %s\n  shortest sequence (%zu of %zu steps): %s\n"
                    "  broke at step %d (%s), stage \"%s\": %s\n",
                    nSeed, source.name.c_str(), shortest.size(), steps.size(),
                    DescribeSequence(source.name, shortest).c_str(), failure.nStep,
                    failure.operation.empty() ? "after the sequence" : failure.operation.c_str(),
                    failure.stage.c_str(), failure.invariant.c_str());
        std::fflush(stdout);
        if (g_bKeepGoing)
            continue;
        state.SkipWithError("an edit sequence failed");
        break;
    }
    state.counters["sequences"] = nSequence;
    state.counters["steps"] = static_cast<double>(nSteps);
    std::printf("edit sequence fuzz: seed %u, so far %u sequences, %lld steps, %zu of %zu operations used, %d failed\n",
                g_nSeed, g_nSequences, static_cast<long long>(g_nSteps), g_operationCounts.size(),
                EditOperationNames().size(), g_nFailures);
    PrintFamilies();
    std::fflush(stdout);
}
BENCHMARK(BM_EditSequences)->Unit(benchmark::kSecond);

// The MIDI-only document of a sequence is made from the sequence's seed.
void BM_MidiEditSequences(benchmark::State& state)
{
    uint32_t nSequence = 0;
    for (auto _ : state) {
        ++nSequence;
        const uint32_t nSeed = g_nSeed + g_nSequences++;
        std::mt19937 random(nSeed);
        const std::vector<EditStep> steps = RandomMidiEditSequence(random, g_nSequenceLength);
        std::snprintf(g_szCurrent, sizeof g_szCurrent, "MIDI sequence seed %u", nSeed);
        g_nSteps += static_cast<int64_t>(steps.size());
        CountSequence(steps);
        EditFailure failure = RunMidiEditSequence(nSeed, steps);
        if (!failure.IsSet())
            continue;
        ++g_nFailures;
        const std::vector<EditStep> shortest = ShortestFailingSequence(
            steps, failure, [nSeed](const std::vector<EditStep>& shorter) { return RunMidiEditSequence(nSeed, shorter); });
        CountFailure(shortest);
        std::printf("FAILED: MIDI sequence seed %u\n  shortest sequence (%zu of %zu steps): %s\n"
                    "  broke at step %d (%s), stage \"%s\": %s\n",
                    nSeed, shortest.size(), steps.size(), DescribeSequence(std::to_string(nSeed), shortest).c_str(),
                    failure.nStep, failure.operation.empty() ? "after the sequence" : failure.operation.c_str(),
                    failure.stage.c_str(), failure.invariant.c_str());
        std::fflush(stdout);
        if (g_bKeepGoing)
            continue;
        state.SkipWithError("a MIDI edit sequence failed");
        break;
    }
    state.counters["sequences"] = nSequence;
    std::printf("edit sequence fuzz: seed %u, so far %u sequences, %lld steps, %zu of %zu operations used, %d failed\n",
                g_nSeed, g_nSequences, static_cast<long long>(g_nSteps), g_operationCounts.size(),
                EditOperationNames().size() + MidiEditOperationNames().size(), g_nFailures);
    PrintFamilies();
    std::fflush(stdout);
}
BENCHMARK(BM_MidiEditSequences)->Unit(benchmark::kSecond);

// Takes --edit_seed=N and --edit_steps=N out of the arguments.
void TakeOwnArguments(int& argc, char** argv)
{
    g_nSeed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    int nKept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--edit_seed=", 12) == 0)
            g_nSeed = static_cast<uint32_t>(std::strtoul(argv[i] + 12, nullptr, 10));
        else if (std::strcmp(argv[i], "--edit_keep_going") == 0)
            g_bKeepGoing = true;
        else if (std::strncmp(argv[i], "--edit_steps=", 13) == 0)
            g_nSequenceLength = std::max(1, std::atoi(argv[i] + 13));
        else
            argv[nKept++] = argv[i];
    }
    argc = nKept;
}

} // namespace
} // namespace tv

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    tv::TakeOwnArguments(argc, argv);
    std::printf("edit sequence fuzz: seed %u, %d steps a sequence\n", tv::g_nSeed, tv::g_nSequenceLength);
    std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(tv::ReportCurrentSequence);
#endif
    std::signal(SIGSEGV, tv::OnFatalSignal);
    std::signal(SIGABRT, tv::OnFatalSignal);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return tv::g_nFailures == 0 ? 0 : 1;
}
