/*
 * Reads the characters of one region: its ink objects become symbols, gathered into text lines
 * around the confident letters and digits, and what joins no line is dropped. The lines are then
 * poured into the shared output list, sorted by column and repaired in place by index. The order
 * of steps matters: a symbol needs candidates before its best label can be read, broken characters
 * are joined before punctuation is paired, and specks go last because until then they may serve as
 * dots. The repairs start at the index where this run's symbols begin, leaving earlier ones alone.
 */
#include "Recognition/Ordivo/TextSymbolRecognizer.h"

#include "Recognition/Ordivo/LearnedNet.h"
#include "Recognition/Ordivo/SymbolData.h"
#include "Recognition/Ordivo/SymbolKinds.h"

#include <algorithm>
#include <initializer_list>

namespace ordivo {

// The thresholds below are tuned to the scores of the character net.

namespace {

// Character codes the repairs look for.
constexpr int kExclamationLabel = 2;
constexpr int kDoubleQuoteLabel = 3;
constexpr int kApostropheLabel = 8;
constexpr int kOpenParenLabel = 9;
constexpr int kCloseParenLabel = 10;
constexpr int kCommaLabel = 13;
constexpr int kSlashLabel = 16;
constexpr int kFullStopLabel = 15;
constexpr int kColonLabel = 27;
constexpr int kSemicolonLabel = 28;
constexpr int kGreaterLabel = 31;
constexpr int kBackslashLabel = 61;
constexpr int kGraveLabel = 65;
constexpr int kBarLabel = 93;
constexpr int kCloseBraceLabel = 94;

// Quotes and semicolons accept these three marks interchangeably. The array behind a
// namespace-scope list lives as long as the list, so it can be read at any time.
const std::initializer_list<int> kSmallMarkLabels = {kApostropheLabel, kCommaLabel, kGraveLabel};

// Needs at least one candidate. Specks have none between ClassifyObjects and AttachRest, so code
// running in that span must test for an empty vector first.
int BestLabel(const ComplexSymbolData& symbol)
{
    return symbol.candidates.front().label;
}

float BestScore(const ComplexSymbolData& symbol)
{
    return symbol.candidates.front().score;
}

bool LabelIn(int label, std::initializer_list<int> labels)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool LabelIs(int label, char c)
{
    return label == LabelOf(c);
}

// The last column is inclusive: x = 10 with width 8 gives 17.
int LastColumn(const tv::TBox& box)
{
    return box.x + box.width - 1;
}

int LastRow(const tv::TBox& box)
{
    return box.y + box.height - 1;
}

// Shared edges count as inside.
bool LiesInside(const tv::TBox& inner, const tv::TBox& outer)
{
    return inner.x >= outer.x && inner.x + inner.width <= outer.x + outer.width && inner.y >= outer.y
           && inner.y + inner.height <= outer.y + outer.height;
}

// Boxes that merely touch do not overlap: columns 10 to 17 and a box starting at 18 share none.
bool ColumnsOverlap(const tv::TBox& a, const tv::TBox& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width;
}

// Both sides must be under 5: a 4 by 4 dot is a speck, a stroke 2 wide and 9 high is not.
bool IsSpeck(const tv::TBox& box)
{
    return box.width < 5 && box.height < 5;
}

// After every symbol with the same or a smaller x.
void InsertByX(SymbolList& symbols, const SymbolPtr& symbol)
{
    // The binary search relies on the list already ascending by x.
    const auto place = std::upper_bound(symbols.begin(), symbols.end(), symbol,
                                        [](const SymbolPtr& a, const SymbolPtr& b) { return a->box.x < b->box.x; });
    symbols.insert(place, symbol);
}

// Whether a non-character piece lies inside a neighbour that shares its columns.
bool InsideANeighbour(const SymbolList& symbols, size_t i)
{
    const tv::TBox& box = symbols[i]->box;
    // Walks outwards to the left, then to the right, each time up to the first symbol sharing no
    // column. Stepping left from index 0 wraps the unsigned k to a huge value, which the size test
    // ends.
    for (const int step : {-1, 1}) {
        for (size_t k = i + step; k < symbols.size() && ColumnsOverlap(symbols[k]->box, box); k += step) {
            if (LiesInside(box, symbols[k]->box))
                return true;
        }
    }
    return false;
}

// Whether the union of A (label a, score sa) and B, read as L with score S,
// is one character.
bool AcceptsUnion(int L, float S, int a, float sa, int b, float sb)
{
    // A letter or digit passes if it repeats one half's label at no lower a score while the other
    // half is below 0.99, or if it scores at least as high as both halves and both are below 0.67.
    // With halves at 0.6 and 0.5, a union at 0.8 passes whatever their labels. An m or w has to
    // match a listed pair below instead.
    if (IsLetterOrDigitLabel(L) && !LabelIs(L, 'm') && !LabelIs(L, 'w')) {
        if ((L == a && S >= sa && sb < 0.99f) || (L == b && S >= sb && sa < 0.99f)
            || (S >= sa && S >= sb && sa < 0.67f && sb < 0.67f))
            return true;
    }
    // A full stop is absorbed as a stray blot only when the other half keeps its label and its
    // score strictly rises.
    if ((b == kFullStopLabel && L == a && S > sa) || (a == kFullStopLabel && L == b && S > sb))
        return true;
    const int l = LabelOf('l');
    const int capitalI = LabelOf('I');
    const int one = LabelOf('1');
    const bool stemThenParen = LabelIn(a, {l, capitalI, one}) && b == kCloseParenLabel;
    // From here on the halves must be what the pieces of L look like when read alone, each pair
    // with its own minimum score. For example n followed by 1 or l becomes m above 0.92, while the
    // same union at 0.9 is refused.
    if (L == kDoubleQuoteLabel)
        return S > 0.91f && a == kCommaLabel && b == kCommaLabel;
    if (LabelIs(L, 'D'))
        return S > 0.91f && stemThenParen;
    if (LabelIs(L, 'O'))
        return S > 0.87f && LabelIn(a, {kOpenParenLabel, LabelOf('L')}) && b == kCloseParenLabel;
    if (LabelIs(L, 'd'))
        return S > 0.79f && a == kOpenParenLabel && b == kCloseBraceLabel;
    if (LabelIs(L, 'e'))
        return S > 0.25f && LabelIn(a, {LabelOf('C'), kOpenParenLabel}) && LabelIn(b, {kGreaterLabel, LabelOf('A')});
    if (LabelIs(L, 'h'))
        return S > 0.63f && LabelIn(a, {kCloseBraceLabel, l, capitalI}) && LabelIn(b, {l, LabelOf('t')});
    if (LabelIs(L, 'm'))
        return S > 0.92f && LabelIs(a, 'n') && LabelIn(b, {one, l});
    // A half scoring under 0.01 counts as unread, so its label is ignored and it fits either side
    // of an n.
    if (LabelIs(L, 'n'))
        return S > 0.68f && (sa < 0.01f || LabelIn(a, {l, capitalI, LabelOf('r')})) && (sb < 0.01f || LabelIn(b, {l, one}));
    if (LabelIs(L, 't'))
        return S > 0.48f && a == kBarLabel && b == kFullStopLabel;
    if (LabelIs(L, 'u'))
        return S > 0.21f && LabelIn(a, {l, capitalI}) && b == l;
    if (LabelIs(L, 'w'))
        return (S > 0.93f && LabelIn(a, {kSlashLabel, LabelOf('M')}) && LabelIs(b, 'r')) || (S > 0.91f && stemThenParen);
    if (LabelIs(L, 'y'))
        return S > 0.59f && a == kBackslashLabel && b == kCommaLabel;
    return false;
}

} // namespace

// Guesses all four reference lines from one symbol, so that later ones can be tested against them.
// The four cases agree with each other: a tall letter in rows 100 to 120, a small one in 110 to
// 120 and a descender in 110 to 130 all give 100, 110, 120 and 130.
TextLine::TextLine(const SymbolPtr& symbol)
    : left(symbol->box.x), right(symbol->box.x + symbol->box.width), maxWidth(symbol->box.width), symbols{symbol}
{
    const int label = BestLabel(*symbol);
    const int y = symbol->box.y;
    const int bottom = y + symbol->box.height;
    const int middle = (y + bottom) / 2;
    const bool tall = IsTallLabel(label);
    const bool descender = IsDescenderLabel(label);
    if (tall && !descender) {
        topLine = y;
        xLine = middle;
        baseLine = bottom;
        bottomLine = 2 * bottom - middle;
    } else if (tall) {
        topLine = y;
        xLine = y + (bottom - y) / 3;
        baseLine = 2 * xLine - y;
        bottomLine = bottom;
    } else if (descender) {
        topLine = 2 * y - middle;
        xLine = y;
        baseLine = middle;
        bottomLine = bottom;
    } else {
        topLine = 2 * y - bottom;
        xLine = y;
        baseLine = bottom;
        bottomLine = 2 * bottom - y;
    }
}

// Both edges are tested before anything is changed, which is what leaves a refused line untouched.
bool TextLine::TryAdd(const SymbolPtr& symbol)
{
    const int label = BestLabel(*symbol);
    const tv::TBox& box = symbol->box;
    const int bottom = box.y + box.height;
    const bool tall = IsTallLabel(label);
    const bool descender = IsDescenderLabel(label);
    // A tall symbol only has to start above the x line, with no upper limit; other symbols must
    // start between the top line and the base line.
    const bool topFits = tall ? box.y < xLine : topLine < box.y && box.y < baseLine;
    // A descender has to reach below the base line; other symbols must end between the x line and
    // the bottom line.
    const bool bottomFits = descender ? baseLine < bottom : xLine < bottom && bottom < bottomLine;
    if (!topFits || !bottomFits)
        return false;
    InsertByX(symbols, symbol);
    // The x line and base line move halfway to the new symbol, so the line can follow sloping
    // text: 110 and a top at 114 give 112. The outer two lines only ever widen.
    if (!tall)
        xLine = (box.y + xLine) / 2;
    else
        topLine = std::min(topLine, box.y);
    if (!descender)
        baseLine = (bottom + baseLine) / 2;
    else
        bottomLine = std::max(bottomLine, bottom);
    left = std::min(left, box.x);
    right = std::max(right, box.x + box.width);
    maxWidth = std::max(maxWidth, box.width);
    return true;
}

// A join's replacement symbol, where it goes and the symbols it absorbed.
struct TextSymbolRecognizer::Join {
    SymbolPtr symbol;
    // Index into out as it stands before anything is erased, as are those in removed; removed
    // never contains it.
    size_t at;
    std::vector<size_t> removed;
};

// Region, net, objects and out are kept by address, so they must stay alive until Run has
// returned.
TextSymbolRecognizer::TextSymbolRecognizer(std::shared_ptr<Image> image, const tv::TBox& region, LearnedNet& net,
                                           const VerScanner::ObjectList& objects, SymbolList& out, int candidateCount)
    : RecogTask(std::move(image)), region(&region), net(&net), objects(&objects), out(&out),
      // Every candidate needs a class to fill it, and every symbol a best one.
      candidateCount(std::clamp(candidateCount, 1, std::max(net.GetClassCount(), 1)))
{
}

bool TextSymbolRecognizer::Run()
{
    const SymbolList work = ClassifyObjects();
    SymbolList rest;
    std::vector<TextLine> lines = FoundLines(work, rest);
    AttachRest(rest, lines);
    for (TextLine& line : lines)
        CleanLine(line);

    // Marks off what earlier runs left in out; every later step takes this index as its lower
    // bound.
    const size_t start = out->size();
    for (const TextLine& line : lines)
        out->insert(out->end(), line.symbols.begin(), line.symbols.end());
    // Symbols of different lines are interleaved here, since only x and then y decide. Neighbours
    // in the list may therefore lie in different rows, which the joins have to check for
    // themselves.
    std::stable_sort(out->begin() + static_cast<std::ptrdiff_t>(start), out->end(), [](const SymbolPtr& a, const SymbolPtr& b) {
        return a->box.x != b->box.x ? a->box.x < b->box.x : a->box.y < b->box.y;
    });
    JoinBrokenCharacters(start);
    RepairPunctuation(start);
    RemoveSpecks(start);
    return true;
}

SymbolPtr TextSymbolRecognizer::Classified(const tv::TBox& box) const
{
    // The length of the candidate vector tells the net how many classes to fill in; it is at least
    // 1, so the best candidate can be read afterwards.
    auto symbol = std::make_shared<ComplexSymbolData>(ComplexSymbolData{box, std::vector<SymbolCandidate>(candidateCount)});
    net->ClassifyAll(*image, *symbol);
    return symbol;
}

// Objects touching the region's border are cut off by it: never classified.
// A speck is too small to be a letter or digit, so it cannot start or shape a
// line: it stays unread (no candidates) until it turns out to lie beside one.
// On a scanned page most of a region's objects are such specks.
SymbolList TextSymbolRecognizer::ClassifyObjects() const
{
    SymbolList work;
    for (const auto& object : *objects) {
        const tv::TBox box = object->GetBox();
        // The comparisons are strict: in a region covering columns 0 to 99 a box must stay within
        // 1 to 98, and likewise for rows.
        if (!(region->x < box.x && region->y < box.y && LastColumn(box) < LastColumn(*region) && LastRow(box) < LastRow(*region)))
            continue;
        if (IsSpeck(box))
            work.push_back(std::make_shared<ComplexSymbolData>(ComplexSymbolData{box, {}}));
        else
            work.push_back(Classified(box));
    }
    return work;
}

// Confident letters and digits make the lines; the rest waits for them.
std::vector<TextLine> TextSymbolRecognizer::FoundLines(const SymbolList& work, SymbolList& rest)
{
    std::vector<TextLine> lines;
    for (const SymbolPtr& symbol : work) {
        // The empty test comes first because an unread speck has no best score to look at.
        if (symbol->candidates.empty() || !(BestScore(*symbol) > 0.95f && IsLetterOrDigitLabel(BestLabel(*symbol)))) {
            rest.push_back(symbol);
            continue;
        }
        // The search does the adding: it stops at the first line that takes the symbol, so a
        // symbol enters one line at most. Only when all refuse does it start a new line.
        if (std::none_of(lines.begin(), lines.end(), [&](TextLine& line) { return line.TryAdd(symbol); }))
            lines.emplace_back(symbol);
    }
    return lines;
}

// Near a line, within its widest symbol sideways; what fits none is dropped.
// A speck is read only once a line takes it.
void TextSymbolRecognizer::AttachRest(const SymbolList& rest, std::vector<TextLine>& lines) const
{
    // Each attached symbol widens the line's left and right, so a later one may reach further out
    // than an earlier one could. The reference lines and maxWidth stay as the confident symbols
    // set them.
    for (const SymbolPtr& symbol : rest) {
        const tv::TBox& box = symbol->box;
        for (TextLine& line : lines) {
            // With right = 200 and maxWidth = 20, a box starting at column 219 is still near
            // enough and one at 220 is not. In rows, any overlap with the span from top line to
            // bottom line is enough.
            if (box.x - line.maxWidth < line.right && line.left < box.x + box.width + line.maxWidth && box.y < line.bottomLine
                && box.y + box.height > line.topLine) {
                // The symbol is shared, so the candidates are filled in place before it enters the
                // line; CleanLine and the repairs read its best label without testing for empty.
                if (symbol->candidates.empty())
                    symbol->candidates = Classified(box)->candidates;
                InsertByX(line.symbols, symbol);
                line.left = std::min(line.left, box.x);
                line.right = std::max(line.right, box.x + box.width);
                break;
            }
        }
    }
}

// Pieces of other characters (a counter, a stray blot) inside a neighbour go.
void TextSymbolRecognizer::CleanLine(TextLine& line)
{
    SymbolList& symbols = line.symbols;
    for (size_t i = 0; i < symbols.size();) {
        // After an erase i stays put, because the next symbol has moved into its place.
        if (!IsLetterOrDigitLabel(BestLabel(*symbols[i])) && InsideANeighbour(symbols, i))
            symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Applies the joins that JoinStep proposes, one at a time. Each takes at least one symbol out of
// the list, so staying at the same index cannot go on for ever.
void TextSymbolRecognizer::JoinBrokenCharacters(size_t start) const
{
    SymbolList& part = *out;
    for (size_t i = start; i < part.size();) {
        const std::unique_ptr<Join> join = JoinStep(i, start);
        if (!join) {
            ++i;
            continue;
        }
        // The replacement is stored while the indexes still hold; erasing then runs from the
        // highest index down so that the remaining ones keep their meaning.
        part[join->at] = join->symbol;
        std::vector<size_t> removed = join->removed;
        std::sort(removed.rbegin(), removed.rend());
        for (const size_t index : removed)
            part.erase(part.begin() + static_cast<std::ptrdiff_t>(index));
        // Stay with a replacement at i (it may join again), else move on; a
        // dot taken from before i shifts both back.
        const auto before = static_cast<size_t>(std::count_if(removed.begin(), removed.end(), [&](size_t k) { return k < i; }));
        const bool gone = std::find(removed.begin(), removed.end(), i) != removed.end();
        // With i = 5 and its dot taken from index 4, before is 1 and i becomes 4, where the joined
        // symbol now sits. If the join replaced a later symbol and left i alone, i moves on by
        // one. If i itself was absorbed, its place already holds the next symbol.
        i = i - before + (join->at == i || gone ? 0 : 1);
    }
}

// Decides what to do with A at i, without changing the list. A dot join wins outright; otherwise
// A's join with a follower B is weighed against the join B would make itself. The recursion always
// moves to a higher index, so it ends.
std::unique_ptr<TextSymbolRecognizer::Join> TextSymbolRecognizer::JoinStep(size_t i, size_t start) const
{
    const SymbolList& part = *out;
    const ComplexSymbolData& a = *part[i];
    if (a.box.height > 5) {
        if (auto dot = DotJoin(i, start))
            return dot;
    }
    std::unique_ptr<Join> pair = PairJoin(i);
    if (!pair)
        return nullptr;
    const size_t j = pair->removed.front();
    std::unique_ptr<Join> further = JoinStep(j, start);
    if (!further)
        return pair;

    // With three pieces A, B and C, p is A with B, q is what B's own join gives, and c is the
    // first symbol that join absorbs.
    const ComplexSymbolData& p = *pair->symbol;
    const ComplexSymbolData& q = *further->symbol;
    const ComplexSymbolData& c = *part[further->removed.front()];
    // An unreadable A that turns readable with B, beside a C that reads well alone, settles it
    // without trying the union of all.
    if (BestScore(a) < 0.1f && BestScore(c) > 0.5f && BestScore(p) > 0.5f)
        return pair;
    // Tries everything as one character. It wins if it reads the same as A with B, or if n and u
    // overlapping in B turn out to be one m.
    SymbolPtr whole = Classified(tv::BoxUnion(p.box, q.box));
    const int label = BestLabel(*whole);
    if (label == BestLabel(p)
        || (LabelIs(label, 'm') && BestScore(*whole) > 0.96f && LabelIs(BestLabel(p), 'n') && LabelIs(BestLabel(q), 'u'))) {
        // The union covers B and all that B's join took in: each goes, or a
        // character would come out twice.
        std::vector<size_t> removed = further->removed;
        removed.push_back(j);
        removed.push_back(further->at);
        std::sort(removed.begin(), removed.end());
        removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
        // A is replaced rather than removed, so its own index must not stay in the list, or the
        // new symbol would be erased.
        std::erase(removed, i);
        return std::make_unique<Join>(Join{std::move(whole), i, std::move(removed)});
    }
    // Two readings remain: A beside q, or p beside C. Scores of 0.3 and 0.9 for the first beat 0.6
    // and 0.5 for the second, so B's join is made and A is left alone. A tie goes to A with B.
    if (BestScore(a) + BestScore(q) > BestScore(p) + BestScore(c))
        return further;
    return pair;
}

// The dot of an i or j above or below a stem, or the parts of a g.
std::unique_ptr<TextSymbolRecognizer::Join> TextSymbolRecognizer::DotJoin(size_t i, size_t start) const
{
    const SymbolList& part = *out;
    const ComplexSymbolData& a = *part[i];
    const int label = BestLabel(a);
    const float score = BestScore(a);
    // Wholly above or below, less than A's height away.
    const auto qualifies = [&](const tv::TBox& c) {
        // For A in rows 100 to 119 a part above must end in rows 81 to 99, and a part below must
        // start in rows 120 to 138.
        return (LastRow(c) < a.box.y && a.box.y - LastRow(c) < a.box.height)
               || (c.y > LastRow(a.box) && c.y - LastRow(a.box) < a.box.height);
    };
    const auto tryJoins = [&](size_t first, auto accepts) -> std::unique_ptr<Join> {
        // Because the symbols ascend by x, the scan can stop at the first one starting beyond A's
        // last column. The first union accepted is taken, not the best one.
        for (size_t k = first; k < part.size() && part[k]->box.x <= LastColumn(a.box); ++k) {
            if (k == i || !qualifies(part[k]->box))
                continue;
            SymbolPtr joined = Classified(tv::BoxUnion(a.box, part[k]->box));
            if (accepts(*joined))
                return std::make_unique<Join>(Join{std::move(joined), i, {k}});
        }
        return nullptr;
    };

    const bool stemLike = LabelIn(label, {kCloseParenLabel, kCommaLabel, LabelOf('1'), LabelOf('I'), LabelOf('J'), kBackslashLabel,
                                          LabelOf(']'), kGraveLabel, LabelOf('l'), LabelOf('t'), kBarLabel});
    if (score < 0.01f || stemLike) {
        // The dot may start a little left of the stem.
        size_t first = i;
        // Goes back over symbols starting up to 9 columns left of A, but never past start into an
        // earlier run's symbols.
        while (first > start && a.box.x - part[first - 1]->box.x < 10)
            --first;
        if (auto join = tryJoins(first, [](const ComplexSymbolData& s) {
                return BestScore(s) > 0.21f && (LabelIs(BestLabel(s), 'i') || LabelIs(BestLabel(s), 'j'));
            }))
            return join;
    }
    // The lower part of a g may read as m or as nothing at all. An unread A gets here only after
    // failing as an i or j.
    if (score < 0.01f || LabelIs(label, 'm')) {
        return tryJoins(i + 1, [](const ComplexSymbolData& s) { return LabelIs(BestLabel(s), 'g') && BestScore(s) > 0.46f; });
    }
    return nullptr;
}

// A with the first follower that joins it into one character.
std::unique_ptr<TextSymbolRecognizer::Join> TextSymbolRecognizer::PairJoin(size_t i) const
{
    const SymbolList& part = *out;
    const ComplexSymbolData& a = *part[i];
    const int la = BestLabel(a);
    const float sa = BestScore(a);
    for (size_t j = i + 1; j < part.size(); ++j) {
        const ComplexSymbolData& b = *part[j];
        // No later follower can be nearer, so the search ends here. With A in columns 10 to 17, a
        // follower at 22 is still tried and one at 23 is not.
        if (b.box.x - a.box.x - a.box.width >= 5)
            return nullptr;
        // The two must share a row; symbols of other lines and dots above or below are skipped.
        if (b.box.y > LastRow(a.box) || LastRow(b.box) < a.box.y)
            continue;
        const int lb = BestLabel(b);
        const float sb = BestScore(b);
        if (a.box.x <= b.box.x && LiesInside(b.box, a.box)) {
            // A swallows a piece inside it without being classified again. If the inner piece
            // scores at least as well and is no speck, full stop or greater sign, both stay.
            if (IsSpeck(b.box) || sa > sb || lb == kFullStopLabel || lb == kGreaterLabel)
                return std::make_unique<Join>(Join{part[i], i, {j}});
            continue;
        }
        if (b.box.x <= a.box.x && LiesInside(a.box, b.box)) {
            // The same the other way round: B's symbol moves into A's place, and B's old index is
            // dropped.
            if (IsSpeck(a.box) || sb > sa || la == kFullStopLabel)
                return std::make_unique<Join>(Join{part[j], i, {j}});
            continue;
        }
        const tv::TBox box = tv::BoxUnion(a.box, b.box);
        // A union under 6 pixels either way is not put to the net.
        if (box.width < 6 || box.height < 6)
            continue;
        SymbolPtr joined = Classified(box);
        if (AcceptsUnion(BestLabel(*joined), BestScore(*joined), la, sa, lb, sb))
            return std::make_unique<Join>(Join{std::move(joined), i, {j}});
    }
    return nullptr;
}

// Dots and marks that make one sign together: quotes, colons, semicolons,
// diaereses and exclamation marks.
void TextSymbolRecognizer::RepairPunctuation(size_t start) const
{
    SymbolList& part = *out;
    // The first confident partner of R (at i) over the appended part, or the end.
    const auto findPartner = [&](size_t i, size_t from, auto fits) {
        // Searches all of this run's symbols, not just neighbours, as the parts of a sign may be
        // apart in the list. Returning the list's size means none was found.
        for (size_t k = from; k < part.size(); ++k) {
            if (k != i && BestScore(*part[k]) >= 0.75f && fits(*part[k], part[k]->box))
                return k;
        }
        return part.size();
    };
    // R takes the partners' place: it covers them and they go.
    const auto absorb = [&](size_t& i, std::vector<size_t> partners) {
        // Highest index first keeps the others valid. With i = 7 and partners 5 and 9, erasing 9
        // leaves i alone and erasing 5 makes it 6, still on R.
        std::sort(partners.rbegin(), partners.rend());
        for (const size_t k : partners) {
            part[i]->box = tv::BoxUnion(part[i]->box, part[k]->box);
            part.erase(part.begin() + static_cast<std::ptrdiff_t>(k));
            if (k < i)
                --i;
        }
    };

    for (size_t i = start; i < part.size(); ++i) {
        ComplexSymbolData& r = *part[i];
        // R needs 0.9 but a partner only 0.75, so a sign is found as long as one of its parts is
        // read with confidence.
        if (BestScore(r) < 0.9f)
            continue;
        const int label = BestLabel(r);
        const tv::TBox rb = r.box;
        // For a dot in rows 100 to 103 the partner must start in rows 104 to 111, leaving a gap of
        // less than two dot heights.
        const auto belowDot = [&](const tv::TBox& p) { return p.y > LastRow(rb) && p.y <= rb.y + 3 * rb.height - 1; };
        const auto dotColumns = [&](const tv::TBox& p) {
            return p.x >= rb.x - rb.width / 2 && LastColumn(p) <= rb.x + rb.width + rb.width / 2 - 1;
        };
        size_t partner = part.size();
        int becomes = label;
        if (LabelIn(label, kSmallMarkLabels)) {
            partner = findPartner(i, start, [&](const ComplexSymbolData& p, const tv::TBox& pb) {
                // The second mark starts at R's last column or after: for x = 50 and width 4, in
                // columns 53 to 57. It may stick out by half R's height above or below.
                return LabelIn(BestLabel(p), kSmallMarkLabels) && pb.x >= LastColumn(rb) && pb.x <= rb.x + 2 * rb.width - 1
                       && pb.y >= rb.y - rb.height / 2 && LastRow(pb) <= rb.y + rb.height + rb.height / 2 - 1;
            });
            becomes = kDoubleQuoteLabel;
        } else if (label == kFullStopLabel) {
            const auto fullStop = [](const ComplexSymbolData& p) { return BestLabel(p) == kFullStopLabel; };
            partner = findPartner(i, start, [&](const ComplexSymbolData& p, const tv::TBox& pb) {
                return fullStop(p) && dotColumns(pb) && belowDot(pb);
            });
            if (partner == part.size()) {
                // Looks upwards too: an upper dot at 0.8 is good enough as a partner but never
                // starts a search itself.
                partner = findPartner(i, start, [&](const ComplexSymbolData& p, const tv::TBox& pb) {
                    return fullStop(p) && dotColumns(pb) && LastRow(pb) < rb.y && LastRow(pb) >= rb.y - 2 * rb.height;
                });
            }
            becomes = kColonLabel;
            if (partner == part.size()) {
                // Tried only after both colon searches fail, and only downwards, since the tail of
                // a semicolon hangs below its dot.
                partner = findPartner(i, start, [&](const ComplexSymbolData& p, const tv::TBox& pb) {
                    return LabelIn(BestLabel(p), kSmallMarkLabels) && dotColumns(pb) && belowDot(pb);
                });
                becomes = kSemicolonLabel;
            }
        } else if (LabelIn(label, {LabelOf('A'), LabelOf('O'), LabelOf('U'), LabelOf('a'), LabelOf('o'), LabelOf('u')})) {
            const auto dot = [&](const ComplexSymbolData& p, const tv::TBox& pb) {
                return LabelIn(BestLabel(p), {kApostropheLabel, kCommaLabel, kFullStopLabel, kGraveLabel}) && BestScore(p) > 0.75f
                       && pb.x >= rb.x && LastColumn(pb) <= LastColumn(rb) && LastRow(pb) >= rb.y - rb.height / 2 && LastRow(pb) <= rb.y;
            };
            const size_t first = findPartner(i, start, dot);
            // Starting after the first dot keeps one dot from counting twice. With a single dot
            // the letter is left as it is; with two it keeps its label and only gains a flag.
            const size_t second = first == part.size() ? first : findPartner(i, first + 1, dot);
            // The dots lie within R's columns and above it: R grows upwards only.
            if (second != part.size()) {
                r.candidates.front().flags |= 1;
                absorb(i, {first, second});
            }
            continue;
        } else if (LabelIn(label, {kBarLabel, LabelOf('1'), LabelOf('I'), LabelOf('l')})) {
            // The dot may stick out one column on either side and must start within half the bar's
            // height: under a bar in rows 100 to 119, in rows 120 to 129.
            partner = findPartner(i, start, [&](const ComplexSymbolData& p, const tv::TBox& pb) {
                return BestLabel(p) == kFullStopLabel && pb.x >= rb.x - 1 && LastColumn(pb) <= rb.x + rb.width && pb.y > LastRow(rb)
                       && pb.y <= static_cast<int>(rb.height * 0.5 + LastRow(rb));
            });
            becomes = kExclamationLabel;
        }
        // The new label was chosen before it was known whether a partner exists, so without one R
        // must keep its old label.
        if (partner == part.size())
            continue;
        r.candidates.front().label = becomes;
        absorb(i, {partner});
    }
}

// Specks too small to read go, except the marks that are that small.
void TextSymbolRecognizer::RemoveSpecks(size_t start) const
{
    SymbolList& part = *out;
    const auto first = part.begin() + static_cast<std::ptrdiff_t>(start);
    // Starts at this run's first symbol, so specks that out held before are kept.
    part.erase(std::remove_if(first, part.end(),
                              [](const SymbolPtr& s) {
                                  return IsSpeck(s->box)
                                         && !LabelIn(BestLabel(*s), {kApostropheLabel, kCommaLabel, kFullStopLabel, kGraveLabel});
                              }),
               part.end());
}

} // namespace ordivo
