#pragma once
// A net engine that answers from a script instead of its nets: for a net
// and a box the label given, else label 0 (no answer). What it was given
// and asked goes into a log that outlives the engine, which the page's
// pipeline deletes at its end.

#include "Mac/MacMFC/Box.h"
#include "Recognition/Ordivo/EmbeddedNet.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"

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

    // The net answers the box with the label.
    void Script(ordivo::NetId net, const TBox& box, int nLabel) { m_labels[{net, Key(box)}] = nLabel; }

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
        if (found != m_labels.end()) {
            answer.box = box;
            answer.label = found->second;
            answer.confidence = 1.0f;
        }
        return answer;
    }

    std::shared_ptr<NetEngineLog> m_pLog;
    std::map<std::pair<ordivo::NetId, BoxKey>, int> m_labels;
};

} // namespace tv::test
