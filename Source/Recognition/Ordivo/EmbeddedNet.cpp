/*
 * Binds each net id to its compiled-in labels and weights, and guards the decoding of those
 * weights. Linker symbols are declared once per net, then gathered into a constant table indexed
 * by NetId. An EmbeddedNet takes a pointer to its table entry when constructed, and its overrides
 * read from that entry. Load compares the size of the blob with the size the class count implies
 * before the base class decodes it.
 */
#include "Recognition/Ordivo/EmbeddedNet.h"

#include "Recognition/Ordivo/Exception.h"
#include "Recognition/Ordivo/Ordivo.h"

// The compiled-in data, laid out by EmbeddedNetData.S.
#define ORDIVO_EMBEDDED_NET(Class)                                                                                                 \
    extern "C" const int ordivo_##Class##_labels[];                                                                                \
    extern "C" const float ordivo_##Class##_weights[];                                                                             \
    extern "C" const float ordivo_##Class##_end[];
// The arrays are declared without bounds, so a blob's length is known only as the distance from
// its weights symbol to its end symbol. C linkage keeps the names unmangled, as the assembler data
// spells them.
ORDIVO_EMBEDDED_NET(AllNet)
ORDIVO_EMBEDDED_NET(DotNet)
ORDIVO_EMBEDDED_NET(FlagNet)
ORDIVO_EMBEDDED_NET(MusicalSymbolsNet)
ORDIVO_EMBEDDED_NET(NetDigits)
ORDIVO_EMBEDDED_NET(NoteheadsNet)
ORDIVO_EMBEDDED_NET(PedalsNet)
ORDIVO_EMBEDDED_NET(RestsNet)
ORDIVO_EMBEDDED_NET(SemicircleTimeSignNet)
ORDIVO_EMBEDDED_NET(ShortTieNet)
ORDIVO_EMBEDDED_NET(SimileMarkNet)
ORDIVO_EMBEDDED_NET(SingleDigitsNet)
ORDIVO_EMBEDDED_NET(SolidNoteheadsNet)
ORDIVO_EMBEDDED_NET(StemMiddlesNet)
ORDIVO_EMBEDDED_NET(StemNotesLinesNet)
ORDIVO_EMBEDDED_NET(StemNotesSpacesNet)
ORDIVO_EMBEDDED_NET(TimeSignNumbersNet)
ORDIVO_EMBEDDED_NET(TrillNet)
ORDIVO_EMBEDDED_NET(WholeNotesNet)
ORDIVO_EMBEDDED_NET(WholeNotesOnLineNet)
ORDIVO_EMBEDDED_NET(WholeNotesOnSpaceNet)
#undef ORDIVO_EMBEDDED_NET

namespace ordivo {

namespace {

// The word is given apart from Class because the two can differ: NetDigits goes with
// "digitRecognitionNet". The class count must fit the label table and also fixes the expected
// weight count.
#define ORDIVO_NET_DATA(Class, word, classes) {word, classes, ordivo_##Class##_labels, ordivo_##Class##_weights, ordivo_##Class##_end}

// In NetId order.
const EmbeddedNetData kEmbeddedNets[] = {
    ORDIVO_NET_DATA(AllNet, "all", 93),
    ORDIVO_NET_DATA(DotNet, "dotNet", 2),
    ORDIVO_NET_DATA(FlagNet, "flagNet", 6),
    ORDIVO_NET_DATA(MusicalSymbolsNet, "musicalSymbolsNet", 70),
    ORDIVO_NET_DATA(NetDigits, "digitRecognitionNet", 10),
    ORDIVO_NET_DATA(NoteheadsNet, "noteheadsNet", 3),
    ORDIVO_NET_DATA(PedalsNet, "pedalsNet", 3),
    ORDIVO_NET_DATA(RestsNet, "restsNet", 11),
    ORDIVO_NET_DATA(SemicircleTimeSignNet, "semicircleTimeSignNet", 3),
    ORDIVO_NET_DATA(ShortTieNet, "shortTieNet", 3),
    ORDIVO_NET_DATA(SimileMarkNet, "SimileMarkNet", 2),
    ORDIVO_NET_DATA(SingleDigitsNet, "SingleDigitsNet", 6),
    ORDIVO_NET_DATA(SolidNoteheadsNet, "solidNoteheadsNet", 3),
    ORDIVO_NET_DATA(StemMiddlesNet, "stemMiddlesNet", 2),
    ORDIVO_NET_DATA(StemNotesLinesNet, "stemNotesLinesNet", 2),
    ORDIVO_NET_DATA(StemNotesSpacesNet, "stemNotesSpacesNet", 2),
    ORDIVO_NET_DATA(TimeSignNumbersNet, "timeSignNumbersNet", 10),
    ORDIVO_NET_DATA(TrillNet, "TrillNet", 2),
    ORDIVO_NET_DATA(WholeNotesNet, "wholeNotesNet", 2),
    ORDIVO_NET_DATA(WholeNotesOnLineNet, "wholeNotesOnLinesNet", 2),
    ORDIVO_NET_DATA(WholeNotesOnSpaceNet, "wholeNotesOnSpacesNet", 2),
};

#undef ORDIVO_NET_DATA

} // namespace

const EmbeddedNetData& GetEmbeddedNetData(NetId id) noexcept
{
    // The id is the bare index, so a new net needs its row at the same position as its enumerator.
    return kEmbeddedNets[static_cast<int>(id)];
}

bool EmbeddedNet::Load()
{
    // For AllNet's 93 classes the blob must hold 133032 + 101 × 91 = 142223 floats; a two-class
    // net needs exactly 133032.
    if (GetEmbeddedWeightCount() != GetWeightCount())
        throw FileReadException();
    return LearnedNet::Load();
}

void EmbeddedNet::GetName(std::string& name) const
{
    // Replaces the caller's string; no separator is put between folder and word.
    name = GetOrdivoDataFolder() + data->nameWord;
}

} // namespace ordivo
