#pragma once
// Turns the ink objects of a text region into character symbols: classifies
// each with the character net, groups the confident letters and digits into
// text lines, attaches the rest to those lines and then repairs broken
// characters, dotted letters and punctuation.

#include "Mac/MacMFC/Box.h"
#include "Recognition/Ordivo/RecogTask.h"
#include "Recognition/Ordivo/VerScanner.h"

#include <memory>
#include <vector>

namespace ordivo {

class LearnedNet;
struct ComplexSymbolData;

using SymbolPtr = std::shared_ptr<ComplexSymbolData>;
using SymbolList = std::vector<SymbolPtr>;

// One text line being gathered, with its four reference lines in page rows.
// A symbol's bottom is y + height, one past its last row.
struct TextLine {
    // A line of one symbol; its reference lines follow from the symbol's
    // class (tall, descender, both or neither).
    explicit TextLine(const SymbolPtr& symbol);

    // Takes the symbol when it sits on the line's reference lines, inserted
    // by x, and lets the lines follow it; false leaves the line unchanged.
    bool TryAdd(const SymbolPtr& symbol);

    int left;
    // Exclusive: x + width of the rightmost symbol.
    int right;
    int topLine;
    int xLine;
    int baseLine;
    int bottomLine;
    int maxWidth;
    // Ascending by x.
    SymbolList symbols;
};

class TextSymbolRecognizer : public RecogTask {
public:
    // candidateCount is kept within 1 … the net's class count.
    TextSymbolRecognizer(std::shared_ptr<Image> image, const tv::TBox& region, LearnedNet& net,
                         const VerScanner::ObjectList& objects, SymbolList& out, int candidateCount);

    // Appends the region's symbols to out; what out held before stays as it was.
    bool Run() override;

private:
    struct Join;

    SymbolPtr Classified(const tv::TBox& box) const;
    // Steps of Run; the last ones work on out from index start on.
    SymbolList ClassifyObjects() const;
    static std::vector<TextLine> FoundLines(const SymbolList& work, SymbolList& rest);
    void AttachRest(const SymbolList& rest, std::vector<TextLine>& lines) const;
    static void CleanLine(TextLine& line);
    void JoinBrokenCharacters(size_t start) const;
    std::unique_ptr<Join> JoinStep(size_t i, size_t start) const;
    std::unique_ptr<Join> DotJoin(size_t i, size_t start) const;
    std::unique_ptr<Join> PairJoin(size_t i) const;
    void RepairPunctuation(size_t start) const;
    void RemoveSpecks(size_t start) const;

    const tv::TBox* region;
    LearnedNet* net;
    const VerScanner::ObjectList* objects;
    SymbolList* out;
    int candidateCount;
};

} // namespace ordivo
