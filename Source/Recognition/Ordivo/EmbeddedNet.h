#pragma once
// The 21 trained nets of the recogniser. Each takes its class count, name
// word, label table and weight blob from the data compiled into the program;
// they differ in nothing else.

#include "Recognition/Ordivo/LearnedNet.h"

namespace ordivo {

// The nets in the order of their compiled-in data: the alphabetical order of
// their class names.
enum class NetId {
    AllNet,
    DotNet,
    FlagNet,
    MusicalSymbolsNet,
    NetDigits,
    NoteheadsNet,
    PedalsNet,
    RestsNet,
    SemicircleTimeSignNet,
    ShortTieNet,
    SimileMarkNet,
    SingleDigitsNet,
    SolidNoteheadsNet,
    StemMiddlesNet,
    StemNotesLinesNet,
    StemNotesSpacesNet,
    TimeSignNumbersNet,
    TrillNet,
    WholeNotesNet,
    WholeNotesOnLineNet,
    WholeNotesOnSpaceNet,
};

// What the program holds of one net.
struct EmbeddedNetData {
    // The net's name in the data folder, and its blob's file name before ".blob".
    const char* nameWord;
    int classCount;
    // classCount symbol-kind codes, in output order.
    const int* labels;
    const float* weights;
    // One past the blob's last float.
    const float* weightsEnd;
};

const EmbeddedNetData& GetEmbeddedNetData(NetId id) noexcept;

class EmbeddedNet : public LearnedNet {
public:
    // Refuses (FileReadException) a compiled-in blob whose size is not the
    // net's weight count, so the decoder never reads past it.
    bool Load() override;

    int GetClassCount() const override { return data->classCount; }
    int GetLabel(unsigned i) const override { return data->labels[i]; }
    void GetName(std::string& name) const override;
    // 133,032 + 101 × (classes − 2): the fixed layers and one 101-float unit
    // per class.
    int GetWeightCount() const override { return 133032 + 101 * (data->classCount - 2); }
    const float* GetWeights() const override { return data->weights; }

    // The floats the program holds for this net.
    long GetEmbeddedWeightCount() const noexcept { return data->weightsEnd - data->weights; }
    NetId GetId() const noexcept { return netId; }

protected:
    explicit EmbeddedNet(NetId id) noexcept : netId(id), data(&GetEmbeddedNetData(id)) {}

private:
    NetId netId;
    const EmbeddedNetData* data;
};

// One class per net; with load true the net decodes its weights at once.
template <NetId id>
class TrainedNet final : public EmbeddedNet {
public:
    explicit TrainedNet(bool load = false) : EmbeddedNet(id)
    {
        if (load)
            Load();
    }
};

using AllNet = TrainedNet<NetId::AllNet>;
using DotNet = TrainedNet<NetId::DotNet>;
using FlagNet = TrainedNet<NetId::FlagNet>;
using MusicalSymbolsNet = TrainedNet<NetId::MusicalSymbolsNet>;
using NetDigits = TrainedNet<NetId::NetDigits>;
using NoteheadsNet = TrainedNet<NetId::NoteheadsNet>;
using PedalsNet = TrainedNet<NetId::PedalsNet>;
using RestsNet = TrainedNet<NetId::RestsNet>;
using SemicircleTimeSignNet = TrainedNet<NetId::SemicircleTimeSignNet>;
using ShortTieNet = TrainedNet<NetId::ShortTieNet>;
using SimileMarkNet = TrainedNet<NetId::SimileMarkNet>;
using SingleDigitsNet = TrainedNet<NetId::SingleDigitsNet>;
using SolidNoteheadsNet = TrainedNet<NetId::SolidNoteheadsNet>;
using StemMiddlesNet = TrainedNet<NetId::StemMiddlesNet>;
using StemNotesLinesNet = TrainedNet<NetId::StemNotesLinesNet>;
using StemNotesSpacesNet = TrainedNet<NetId::StemNotesSpacesNet>;
using TimeSignNumbersNet = TrainedNet<NetId::TimeSignNumbersNet>;
using TrillNet = TrainedNet<NetId::TrillNet>;
using WholeNotesNet = TrainedNet<NetId::WholeNotesNet>;
using WholeNotesOnLineNet = TrainedNet<NetId::WholeNotesOnLineNet>;
using WholeNotesOnSpaceNet = TrainedNet<NetId::WholeNotesOnSpaceNet>;

} // namespace ordivo
