#pragma once
// The location test kit: a net engine that answers from a script instead
// of its nets. For a net and a box it answers the label scripted for them;
// else the net's default answer: nothing (label 0, no answer) unless the
// net is set to confirm, when it answers the net's one positive label (the
// label of a two-class net that is not the reject label). What it was given
// and asked goes into a log that outlives the engine, which the page's
// pipeline deletes at its end. Give it to a page through
// CPageRecognizer::SetNetEngineFactory, scripting it in the factory.

#include "Mac/MacMFC/Box.h"
#include "Recognition/Ordivo/EmbeddedNet.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/Ordivo/SymbolKinds.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace tv::test {

struct NetEngineLog {
    struct Question {
        ordivo::NetId net;
        TBox box;
    };
    // The page image of the last SetImage, kept after the engine goes.
    std::shared_ptr<ordivo::Image> pImage;
    int nImagesSet = 0;
    int nNetLoads = 0;
    int nEngines = 0;
    std::vector<Question> questions;
};

class ScriptedNetEngine : public ordivo::Ordivo {
public:
    explicit ScriptedNetEngine(std::shared_ptr<NetEngineLog> pLog) : m_pLog(std::move(pLog)) { ++m_pLog->nEngines; }

    enum class Default { nothing, confirm };

    // The net answers the box with the label.
    void Script(ordivo::NetId net, const TBox& box, int nLabel) { m_labels[{net, Key(box)}] = nLabel; }
    // What the net answers for boxes without a script.
    void SetDefault(ordivo::NetId net, Default answer) { m_defaults[net] = answer; }
    // The label of a two-class net that is not the reject label; 0 for a
    // net of more classes, which has no single positive label.
    static int PositiveLabel(ordivo::NetId net)
    {
        const ordivo::EmbeddedNetData& data = ordivo::GetEmbeddedNetData(net);
        if (data.classCount != 2)
            return 0;
        return data.labels[0] != ordivo::kRejectLabel ? data.labels[0] : data.labels[1];
    }

    void SetImage(std::shared_ptr<ordivo::Image> image) override
    {
        m_pLog->pImage = std::move(image);
        ++m_pLog->nImagesSet;
    }
    void LoadNets() override { ++m_pLog->nNetLoads; }

    std::shared_ptr<ordivo::SymbolData> RecognizeCharacter(const TBox& box) override
    {
        return std::make_shared<ordivo::SymbolData>(Answer(ordivo::NetId::AllNet, box));
    }
    std::shared_ptr<ordivo::SymbolData> RecognizeMusicalSymbol(const TBox& box) override
    {
        return std::make_shared<ordivo::SymbolData>(Answer(ordivo::NetId::MusicalSymbolsNet, box));
    }
    ordivo::SymbolData RecognizeDot(const TBox& box) override { return Answer(ordivo::NetId::DotNet, box); }
    ordivo::SymbolData RecognizeFlag(const TBox& box) override { return Answer(ordivo::NetId::FlagNet, box); }
    ordivo::SymbolData RecognizeNotehead(const TBox& box) override { return Answer(ordivo::NetId::NoteheadsNet, box); }
    ordivo::SymbolData RecognizePedal(const TBox& box) override { return Answer(ordivo::NetId::PedalsNet, box); }
    ordivo::SymbolData RecognizeRest(const TBox& box) override { return Answer(ordivo::NetId::RestsNet, box); }
    ordivo::SymbolData RecognizeSemicircleTimeSign(const TBox& box) override
    {
        return Answer(ordivo::NetId::SemicircleTimeSignNet, box);
    }
    ordivo::SymbolData RecognizeShortTie(const TBox& box) override { return Answer(ordivo::NetId::ShortTieNet, box); }
    ordivo::SymbolData RecognizeSimileMark(const TBox& box) override
    {
        return Answer(ordivo::NetId::SimileMarkNet, box);
    }
    ordivo::SymbolData RecognizeSingleDigit(const TBox& box) override
    {
        return Answer(ordivo::NetId::SingleDigitsNet, box);
    }
    ordivo::SymbolData RecognizeSolidNotehead(const TBox& box) override
    {
        return Answer(ordivo::NetId::SolidNoteheadsNet, box);
    }
    ordivo::SymbolData RecognizeStemMiddle(const TBox& box) override
    {
        return Answer(ordivo::NetId::StemMiddlesNet, box);
    }
    ordivo::SymbolData RecognizeStemNoteOnLine(const TBox& box) override
    {
        return Answer(ordivo::NetId::StemNotesLinesNet, box);
    }
    ordivo::SymbolData RecognizeStemNoteOnSpace(const TBox& box) override
    {
        return Answer(ordivo::NetId::StemNotesSpacesNet, box);
    }
    ordivo::SymbolData RecognizeTimeSignNumber(const TBox& box) override
    {
        return Answer(ordivo::NetId::TimeSignNumbersNet, box);
    }
    ordivo::SymbolData RecognizeTrill(const TBox& box) override { return Answer(ordivo::NetId::TrillNet, box); }
    ordivo::SymbolData RecognizeWholeNote(const TBox& box) override
    {
        return Answer(ordivo::NetId::WholeNotesNet, box);
    }
    ordivo::SymbolData RecognizeWholeNoteOnLine(const TBox& box) override
    {
        return Answer(ordivo::NetId::WholeNotesOnLineNet, box);
    }
    ordivo::SymbolData RecognizeWholeNoteOnSpace(const TBox& box) override
    {
        return Answer(ordivo::NetId::WholeNotesOnSpaceNet, box);
    }

private:
    using BoxKey = std::tuple<int, int, int, int>;
    static BoxKey Key(const TBox& box) { return {box.x, box.y, box.width, box.height}; }

    ordivo::SymbolData Answer(ordivo::NetId net, const TBox& box)
    {
        m_pLog->questions.push_back({net, box});
        ordivo::SymbolData answer;
        const auto found = m_labels.find({net, Key(box)});
        int nLabel = 0;
        if (found != m_labels.end())
            nLabel = found->second;
        else if (const auto d = m_defaults.find(net); d != m_defaults.end() && d->second == Default::confirm)
            nLabel = PositiveLabel(net);
        if (nLabel != 0) {
            answer.box = box;
            answer.label = nLabel;
            answer.confidence = 1.0f;
        }
        return answer;
    }

    std::shared_ptr<NetEngineLog> m_pLog;
    std::map<std::pair<ordivo::NetId, BoxKey>, int> m_labels;
    std::map<ordivo::NetId, Default> m_defaults;
};

} // namespace tv::test
