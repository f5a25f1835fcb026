#pragma once
// The net recogniser's front object: one per page and worker thread. It holds
// the page image and the 21 trained nets and answers, per net, what symbol a
// rectangle of the page holds.

#include "Mac/MacMFC/Box.h"
#include "Recognition/Ordivo/EmbeddedNet.h"
#include "Recognition/Ordivo/SymbolData.h"
#include "Recognition/Ordivo/TextSymbolRecognizer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordivo {

class Image;

// Sets the recogniser's data folder for the whole process ("/" is appended)
// and seeds the C library's random generator. Called once at start-up,
// before any recognition runs; no file is read from the folder.
void SetOrdivoDataFolder(const std::string& path);
// The folder with its trailing "/", empty before it is set.
std::string GetOrdivoDataFolder();

// One question a net answered: the net, the rectangle asked, the answer and
// the image the net read the rectangle from (valid during the call only).
struct NetQuestion {
    NetId net = NetId::AllNet;
    tv::TBox box{};
    SymbolData answer;
    const Image* image = nullptr;
};

// Called with every question a net answers for an engine, from the thread
// that asked; with several workers it must be safe to call from all of them.
using NetQuestionRecorder = std::function<void(const NetQuestion&)>;

// Installs the recorder for the whole process, an empty one removes it (the
// default). Like the data folder, it is set while no recognition runs.
void SetNetQuestionRecorder(NetQuestionRecorder recorder);

class Ordivo {
public:
    // No net loaded, no image.
    Ordivo() = default;
    Ordivo(const Ordivo&) = delete;
    Ordivo& operator=(const Ordivo&) = delete;
    virtual ~Ordivo() = default;

    // The only page image from now on.
    virtual void SetImage(std::shared_ptr<Image> image);
    // Decodes every net not yet loaded; a load failure propagates and leaves
    // the nets after it unloaded.
    virtual void LoadNets();

    // Each asks one net about the rectangle. A net that is not loaded (or no
    // page image) answers all zeros: box {0, 0, 0, 0}, label 0, confidence 0.
    // Virtual, so that a test engine can answer in the nets' place.
    virtual std::shared_ptr<SymbolData> RecognizeCharacter(const tv::TBox& box);
    virtual std::shared_ptr<SymbolData> RecognizeMusicalSymbol(const tv::TBox& box);
    virtual SymbolData RecognizeDot(const tv::TBox& box);
    virtual SymbolData RecognizeFlag(const tv::TBox& box);
    virtual SymbolData RecognizeNotehead(const tv::TBox& box);
    virtual SymbolData RecognizePedal(const tv::TBox& box);
    virtual SymbolData RecognizeRest(const tv::TBox& box);
    virtual SymbolData RecognizeSemicircleTimeSign(const tv::TBox& box);
    virtual SymbolData RecognizeShortTie(const tv::TBox& box);
    virtual SymbolData RecognizeSimileMark(const tv::TBox& box);
    virtual SymbolData RecognizeSingleDigit(const tv::TBox& box);
    virtual SymbolData RecognizeSolidNotehead(const tv::TBox& box);
    virtual SymbolData RecognizeStemMiddle(const tv::TBox& box);
    virtual SymbolData RecognizeStemNoteOnLine(const tv::TBox& box);
    virtual SymbolData RecognizeStemNoteOnSpace(const tv::TBox& box);
    virtual SymbolData RecognizeTimeSignNumber(const tv::TBox& box);
    virtual SymbolData RecognizeTrill(const tv::TBox& box);
    virtual SymbolData RecognizeWholeNote(const tv::TBox& box);
    virtual SymbolData RecognizeWholeNoteOnLine(const tv::TBox& box);
    virtual SymbolData RecognizeWholeNoteOnSpace(const tv::TBox& box);

    // Appends the character symbols of a text region to out, each with
    // candidateCount candidates; nothing when the character net is not loaded.
    void RecognizeTextSymbols(const tv::TBox& region, SymbolList& out, int candidateCount);

private:
    // Lets the tests see the image list and the nets' state.
    friend class OrdivoProbe;

    SymbolData Recognize(EmbeddedNet& net, const tv::TBox& box);

    // The first image is the page. The nets follow in the order they are
    // built; they go in the reverse order, the images last.
    std::vector<std::shared_ptr<Image>> images;
    AllNet allNet;
    DotNet dotNet;
    FlagNet flagNet;
    MusicalSymbolsNet musicalSymbolsNet;
    NoteheadsNet noteheadsNet;
    // Loaded with the others; no question asks it.
    NetDigits netDigits;
    TimeSignNumbersNet timeSignNumbersNet;
    TrillNet trillNet;
    RestsNet restsNet;
    SemicircleTimeSignNet semicircleTimeSignNet;
    ShortTieNet shortTieNet;
    SimileMarkNet simileMarkNet;
    SingleDigitsNet singleDigitsNet;
    SolidNoteheadsNet solidNoteheadsNet;
    StemMiddlesNet stemMiddlesNet;
    StemNotesLinesNet stemNotesLinesNet;
    StemNotesSpacesNet stemNotesSpacesNet;
    PedalsNet pedalsNet;
    WholeNotesOnLineNet wholeNotesOnLineNet;
    WholeNotesOnSpaceNet wholeNotesOnSpaceNet;
    WholeNotesNet wholeNotesNet;
};

} // namespace ordivo
