/*
 * Answers questions about rectangles of one page image by passing them to the trained nets. The
 * single-symbol methods each pick a net and share Recognize, which checks that an answer is
 * possible, classifies and tells the recorder. An engine needs both SetImage and LoadNets, in
 * either order, before it gives real answers. Text regions take another path: a scanner finds the
 * objects and a recogniser reads them with allNet. The data folder and the recorder belong to the
 * whole process, not to an engine.
 */
#include "Recognition/Ordivo/Ordivo.h"

#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/VerScanner.h"

#include <cstdlib>
#include <ctime>
#include <utility>

namespace ordivo {

namespace {

struct OrdivoRecord {
    std::string dataFolder;
};

// Written once at start-up, before any worker exists; only read afterwards.
// Freed at exit.
std::unique_ptr<OrdivoRecord> ordivoRecord;
// Set like the record above; null when no recorder is installed.
std::unique_ptr<NetQuestionRecorder> questionRecorder;

} // namespace

void SetOrdivoDataFolder(const std::string& path)
{
    ordivoRecord = std::make_unique<OrdivoRecord>(OrdivoRecord{path + "/"});
    // The C library keeps one generator for the process, so this seed affects every user of
    // std::rand.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

std::string GetOrdivoDataFolder()
{
    return ordivoRecord ? ordivoRecord->dataFolder : std::string();
}

void SetNetQuestionRecorder(NetQuestionRecorder recorder)
{
    // An empty function is stored as null, so the pointer test in Recognize is enough and an empty
    // std::function is never called.
    questionRecorder = recorder ? std::make_unique<NetQuestionRecorder>(std::move(recorder)) : nullptr;
}

void Ordivo::SetImage(std::shared_ptr<Image> image)
{
    // Replaces the page but leaves the nets loaded, so one engine can go on to another image. The
    // pointer must not be null: later checks only ask whether the list is empty.
    images.clear();
    images.push_back(std::move(image));
}

void Ordivo::LoadNets()
{
    // A net added to the class must be listed here too, or it stays unloaded and its questions are
    // answered with zeros.
    LearnedNet* const order[] = {&allNet,           &musicalSymbolsNet,     &noteheadsNet,        &dotNet,
                                 &netDigits,        &timeSignNumbersNet,    &flagNet,             &trillNet,
                                 &restsNet,         &shortTieNet,           &simileMarkNet,       &singleDigitsNet,
                                 &solidNoteheadsNet, &stemMiddlesNet,       &stemNotesLinesNet,   &stemNotesSpacesNet,
                                 &pedalsNet,        &semicircleTimeSignNet, &wholeNotesOnLineNet, &wholeNotesOnSpaceNet,
                                 &wholeNotesNet};
    for (LearnedNet* net : order) {
        // Skipping loaded nets makes a repeated call cheap; after a failure, it resumes with the
        // net that threw.
        if (!net->IsLoaded())
            net->Load();
    }
}

SymbolData Ordivo::Recognize(EmbeddedNet& net, const tv::TBox& box)
{
    SymbolData result;
    // Tested before Classify, which needs a loaded net's ranking and an image to crop. Questions
    // turned away here do not reach the recorder.
    if (!net.IsLoaded() || images.empty())
        return result;
    net.Classify(*images.front(), box, result);
    // Runs on the asking thread before the caller gets the answer, so a slow recorder slows
    // recognition. It receives a copy of the result and cannot alter what is returned.
    if (questionRecorder)
        (*questionRecorder)(NetQuestion{net.GetId(), box, result, images.front().get()});
    return result;
}

std::shared_ptr<SymbolData> Ordivo::RecognizeCharacter(const tv::TBox& box)
{
    // The pointer is never null; a question that could not be answered yields an object of zeros.
    return std::make_shared<SymbolData>(Recognize(allNet, box));
}

std::shared_ptr<SymbolData> Ordivo::RecognizeMusicalSymbol(const tv::TBox& box)
{
    return std::make_shared<SymbolData>(Recognize(musicalSymbolsNet, box));
}

SymbolData Ordivo::RecognizeDot(const tv::TBox& box)
{
    return Recognize(dotNet, box);
}

SymbolData Ordivo::RecognizeFlag(const tv::TBox& box)
{
    return Recognize(flagNet, box);
}

SymbolData Ordivo::RecognizeNotehead(const tv::TBox& box)
{
    return Recognize(noteheadsNet, box);
}

SymbolData Ordivo::RecognizePedal(const tv::TBox& box)
{
    return Recognize(pedalsNet, box);
}

SymbolData Ordivo::RecognizeRest(const tv::TBox& box)
{
    return Recognize(restsNet, box);
}

SymbolData Ordivo::RecognizeSemicircleTimeSign(const tv::TBox& box)
{
    return Recognize(semicircleTimeSignNet, box);
}

SymbolData Ordivo::RecognizeShortTie(const tv::TBox& box)
{
    return Recognize(shortTieNet, box);
}

SymbolData Ordivo::RecognizeSimileMark(const tv::TBox& box)
{
    return Recognize(simileMarkNet, box);
}

SymbolData Ordivo::RecognizeSingleDigit(const tv::TBox& box)
{
    return Recognize(singleDigitsNet, box);
}

SymbolData Ordivo::RecognizeSolidNotehead(const tv::TBox& box)
{
    return Recognize(solidNoteheadsNet, box);
}

SymbolData Ordivo::RecognizeStemMiddle(const tv::TBox& box)
{
    return Recognize(stemMiddlesNet, box);
}

// Line and space positions have separate nets. The caller chooses between them; nothing here
// compares the two answers.
SymbolData Ordivo::RecognizeStemNoteOnLine(const tv::TBox& box)
{
    return Recognize(stemNotesLinesNet, box);
}

SymbolData Ordivo::RecognizeStemNoteOnSpace(const tv::TBox& box)
{
    return Recognize(stemNotesSpacesNet, box);
}

SymbolData Ordivo::RecognizeTimeSignNumber(const tv::TBox& box)
{
    return Recognize(timeSignNumbersNet, box);
}

SymbolData Ordivo::RecognizeTrill(const tv::TBox& box)
{
    return Recognize(trillNet, box);
}

// Asks the net that is separate from the line and space variants below, and does not fall back on
// them.
SymbolData Ordivo::RecognizeWholeNote(const tv::TBox& box)
{
    return Recognize(wholeNotesNet, box);
}

SymbolData Ordivo::RecognizeWholeNoteOnLine(const tv::TBox& box)
{
    return Recognize(wholeNotesOnLineNet, box);
}

SymbolData Ordivo::RecognizeWholeNoteOnSpace(const tv::TBox& box)
{
    return Recognize(wholeNotesOnSpaceNet, box);
}

void Ordivo::RecognizeTextSymbols(const tv::TBox& region, SymbolList& out, int candidateCount)
{
    if (!allNet.IsLoaded() || images.empty())
        return;
    VerScanner scanner(images.front(), region);
    scanner.Run();
    // The list stays in this local until the recogniser has run, because the recogniser is handed
    // the object it points to.
    const std::unique_ptr<VerScanner::ObjectList> objects = scanner.TakeObjects();
    // The recogniser gets allNet itself, so its questions bypass Recognize and the recorder is not
    // told of them.
    TextSymbolRecognizer recognizer(images.front(), region, allNet, *objects, out, candidateCount);
    recognizer.Run();
}

} // namespace ordivo
