/*
 * Turns the picture of a blob into text entries in the symbol store. RecognizeBlob trims the
 * glyph, tries the dot and dash rules, then lets the classifier tree name it and checks the name
 * against feature bounds; a rejected glyph may be read again from the secondary image or cut in
 * two and each half read the same way. ReadDigits takes a shorter path through the digit
 * classifier. Both gather glyphs in m_pending and end in CommitPending, which decides what is
 * stored. The picture, the extractor and m_current are shared members overwritten by each glyph,
 * so results must be copied before the next one is read.
 */
#include "Recognition/ocr/OcrRecognizer.h"

#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/ocr/DigitClassifier.h"
#include "Recognition/ocr/OcrEmbeddedTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv {

namespace {

constexpr int RECOGNIZER_FEATURES = COcrFeatureExtractor::FEATURE_COUNT;
// Glyphs whose text holds one of these score low: their shapes are easily
// made by noise.
constexpr const char* LOW_SCORE_CHARACTERS = ".-=_/";
constexpr const char* CAPITAL_LEAF_LETTERS = "ABDEFGHIJKLMNQRTY";
constexpr const char* PUNCTUATION_LEAF_LETTERS = "adefhijlmnqrst";
// The bases follow from the row order: 1 to 9 take numbers 0 to 8, a to z 9 to 34, the 17 capitals
// 35 to 51 and the punctuation leaves start at 52. Changing a letter list shifts the rows behind
// it.
constexpr int CAPITAL_CHARACTER_BASE = 35;
constexpr int PUNCTUATION_CHARACTER_BASE = 52;

double GlyphTextScore(const CString& text)
{
    return text.FindOneOf(LOW_SCORE_CHARACTERS) >= 0 ? 0.25 : 1.0;
}

int LetterPosition(const char* pszLetters, char letter)
{
    // strchr also finds the terminating zero, so a zero letter must be caught first or it would
    // get the position after the last letter.
    const char* p = letter ? std::strchr(pszLetters, letter) : nullptr;
    return p ? int(p - pszLetters) : -1;
}

// The plausibility row pair of a label; the digit "1" for anything unknown.
int PlausibleCharacterNumber(char kind, char letter)
{
    if (kind == 0) {
        if (letter >= '1' && letter <= '9')
            return letter - '1';
        if (letter >= 'a' && letter <= 'z')
            return letter - 'a' + 9;
    } else if (kind == '_') {
        const int n = LetterPosition(CAPITAL_LEAF_LETTERS, letter);
        if (n >= 0)
            return n + CAPITAL_CHARACTER_BASE;
    } else if (kind == 's') {
        const int n = LetterPosition(PUNCTUATION_LEAF_LETTERS, letter);
        if (n >= 0)
            return n + PUNCTUATION_CHARACTER_BASE;
    }
    return 0;
}

// The Mac OS Roman umlaut of a vowel, 0 for another character.
char UmlautOf(char ch)
{
    switch (ch) {
    case 'A':
        return char(0x80);
    case 'O':
        return char(0x85);
    case 'U':
        return char(0x86);
    case 'a':
        return char(0x8A);
    case 'o':
        return char(0x9A);
    case 'u':
        return char(0x9F);
    default:
        return 0;
    }
}

// Sets the texts only; Group and Rect keep what the caller had in them.
void SetUnknownGlyph(COcrSymbolResult& result)
{
    result.Recognized = OCR_REJECT_TEXT;
    result.Alternative = CString();
}

} // namespace

COcrRecognizer::COcrRecognizer()
    : m_features(RECOGNIZER_FEATURES)
    , m_pTables(&GetOcrEmbeddedTables())
{
    InitCharacterTree();
}

// Takes over the tree but keeps just a pointer to the tables, which must outlive the recognizer.
COcrRecognizer::COcrRecognizer(std::unique_ptr<CSVM> pTree, const TOcrClassifierTables& tables)
    : m_pTree(std::move(pTree))
    , m_bMarkRejects(true)
    , m_features(RECOGNIZER_FEATURES)
    , m_pTables(&tables)
{
}

COcrRecognizer::~COcrRecognizer() = default;

void COcrRecognizer::InitCharacterTree()
{
    m_pTree = std::make_unique<CSVM66>();
    m_bMarkRejects = true;
}

CString COcrRecognizer::ClassifyCharacter(const CVector& features)
{
    CString label = m_pTree->Classify(features, m_bMarkRejects);
    // "gs", the sharp s; a rejected one ("*gs") stays as it is.
    if (label.GetLength() > 1 && (label[0] == 'g' || label[0] == 'G'))
        label = CString(char(0xA7), 1);
    return label;
}

bool COcrRecognizer::IsImplausibleCharacter(const CVector& features, char kind, char letter) const
{
    return IsImplausibleCharacter(m_pTables->plausibility, features, kind, letter);
}

// Tests the features against the bounds of the label, rows 2k (low) and 2k + 1 (high), with each
// feature's whole range in the last row. The glyph is implausible if the mean overshoot reaches
// 0.001.
bool COcrRecognizer::IsImplausibleCharacter(const TOcrPlausibilityTable& table, const CVector& features, char kind,
                                            char letter)
{
    if (kind == 'g')
        return false;
    const int k = PlausibleCharacterNumber(kind, letter);
    const int nRange = TOcrPlausibilityTable::ROW_COUNT - 1;
    double dSum = 0;
    for (int i = 0; i < RECOGNIZER_FEATURES; ++i) {
        const double x = features.GetAt(i);
        const double lo = table.At(2 * k, i);
        const double hi = table.At(2 * k + 1, i);
        // At most one of the two terms is above 0 when lo <= hi. With bounds 0.2 to 0.6, a range
        // of 1 and x = 0.7, the overshoot is 0.1 and adds 0.1 / (1 - 0.6 + 0.2) = 0.17.
        const double dOut = std::max(0.0, x - hi) + std::max(0.0, lo - x);
        // Bounds over a feature's whole range divide by 0: any value outside
        // makes the glyph implausible.
        if (dOut > 0)
            dSum += dOut / (table.At(nRange, i) - hi + lo);
    }
    return dSum / double(RECOGNIZER_FEATURES) >= 0.001;
}

// "_A" becomes "A" and "sm" becomes "-". A lone "s" is the letter itself, and a label without a
// rule is returned unchanged.
CString COcrRecognizer::LabelToText(const CString& label)
{
    if (label.GetLength() >= 1 && label[0] == '_')
        return label.Mid(1);
    if (label.GetLength() >= 2 && label[0] == 's') {
        static constexpr const char* punctuation[][2] = {
            {"a", "'"}, {"m", "-"}, {"e", "!"}, {"h", "#"}, {"n", "&"}, {"l", "("}, {"r", ")"}, {"c", ","},
            {"d", "."}, {"j", ";"}, {"t", "="}, {"q", "?"}, {"f", "%"}, {"i", ":"}, {"s", "/"},
        };
        for (const auto& pair : punctuation)
            if (label[1] == pair[0][0])
                return pair[1];
    }
    return label;
}

int COcrRecognizer::IsItalic(const CVector& features) const
{
    return IsItalic(m_pTables->italic, features);
}

// A linear classifier: scaled and shifted features times weights, minus the bias, with 0 counting
// as italic. The tables have no entry for the skipped feature, so n falls one behind i after it.
int COcrRecognizer::IsItalic(const TOcrItalicTables& tables, const CVector& features)
{
    double dScore = -tables.dBias;
    int n = 0;
    for (int i = 0; i < RECOGNIZER_FEATURES; ++i) {
        if (i == OCR_ITALIC_SKIPPED_FEATURE)
            continue;
        const double y = features.GetAt(i) * tables.scale[size_t(n)] + tables.offset[size_t(n)];
        dScore += y * tables.weights[size_t(n)];
        ++n;
    }
    return dScore >= 0 ? 1 : 0;
}

// The pointer is kept, so the image must live as long as glyphs are read; null turns the second
// reading off. The offsets are also added to each rectangle that CommitPending stores.
void COcrRecognizer::SetSecondaryImage(CImage* pImage, int dx, int dy)
{
    m_pRegionImage = pImage;
    m_nRegionX = dx;
    m_nRegionY = dy;
}

// Needs an extractor on which Compute has run. Returns m_current, which the next call overwrites.
// Group tells the outcome: 1 for a read glyph, -1 for one the tree rejected, -2 for one named but
// implausible; both rejects keep the raw label as Alternative.
COcrSymbolResult& COcrRecognizer::ClassifyGlyph(COcrFeatureExtractor& extractor, const CRect& rect)
{
    extractor.GetFeatures(RECOGNIZER_FEATURES, m_features, &m_nLastWidth, &m_nLastHeight);
    CString label = ClassifyCharacter(m_features);
    m_current.Recognized = label;
    if (label.GetLength() == 1 && label[0] == char(0xA7)) {
        m_current.Rect = rect;
        m_current.Group = 1;
        m_current.Alternative = CString();
        return m_current;
    }
    if (label[0] == '*') {
        m_current.Group = -1;
    } else {
        // A longer label gives its first character as the kind and its last as the letter, so "_A"
        // is looked up among the capitals. A single character has kind 0.
        const bool bImplausible = label.GetLength() >= 2
                                      ? IsImplausibleCharacter(m_features, label[0], label[label.GetLength() - 1])
                                      : IsImplausibleCharacter(m_features, 0, label[0]);
        if (bImplausible) {
            // The mark in front sends the label through the same branch as the tree's own rejects
            // below.
            label = OCR_REJECT_TEXT + label;
            m_current.Group = -2;
        }
    }
    m_current.Rect = rect;
    if (label[0] == '*') {
        m_current.Alternative = label.Mid(1);
        m_current.Recognized = OCR_REJECT_TEXT;
        // Not the italic flag of the last glyph read.
        m_current.iItalic = 0;
    } else {
        m_current.Recognized = LabelToText(label);
        m_current.Group = 1;
        m_current.Alternative = CString();
        m_current.iItalic = IsItalic(m_features);
    }
    return m_current;
}

// Loads the shared picture and trims the caller's rectangle to its ink rows. Returns the ink's top
// row in the image. The rectangle and the image may have different origins, hence the shift by
// nTop - y: with top 50, y = 10 and ink rows 13 to 30, the rectangle becomes 53 to 71.
int COcrRecognizer::SetGlyphPicture(CImage* pImage, CRect& rect, int x, int y)
{
    m_picture.SetImage(pImage, rect, x, y);
    const int nTop = m_picture.GetTop();
    rect.top += nTop - y;
    rect.bottom = rect.top + (m_picture.GetBottom() - nTop) + 1;
    m_extractor.SetPicture(&m_picture);
    return nTop;
}

// Returns true if the glyph is settled here, as a mark or as unreadable. Glyphs of 12 rows or
// more, and those of 7 to 11 rows that are no mark, go on to the classifier. Needs SetGlyphPicture
// first, as TestDash reads the shared picture.
bool COcrRecognizer::ApplySmallGlyphRules(CImage* pImage, const CRect& rect, COcrSymbolResult& result, bool bCommit,
                                          int& count, int x, int y, double& dScore)
{
    if (rect.Height() >= 12)
        return false;
    const char* pszMark = nullptr;
    if (rect.Width() < 12 && TestDot(rect, pImage, x, y) >= 0)
        pszMark = ".";
    else if (TestDash(rect) >= 0)
        pszMark = "-";
    if (pszMark) {
        // A retry's mark is committed by its caller, as the retried glyph.
        if (bCommit) {
            COcrSymbolResult mark;
            mark.Recognized = pszMark;
            // A dot keeps its text as the alternative as well.
            mark.Alternative = *pszMark == '.' ? pszMark : "";
            mark.Rect = rect;
            mark.Group = 1;
            m_pending.Append(mark);
        }
        result.Recognized = pszMark;
        result.Alternative = CString();
        ++count;
        // The same low score GlyphTextScore gives these marks. A lone mark is still stored,
        // because its count of 1 is enough for the callers.
        dScore = 0.25;
        return true;
    }
    if (rect.Height() < 7) {
        SetUnknownGlyph(result);
        dScore = 0;
        return true;
    }
    return false;
}

// Reads one glyph, trimming rect on the way, and returns a score from 0 to 1. count grows with
// each glyph settled, and bCommit adds them to m_pending. The stages are size check, small marks,
// classifier, second reading, split; each starts only if those before it left the glyph open.
double COcrRecognizer::RecognizeGlyph(CImage* pImage, CRect& rect, COcrSymbolResult& result, bool bAllowSplit, bool bCommit,
                                      int& count, int x, int y)
{
    if (rect.Height() < 2 || rect.Width() > 350) {
        SetUnknownGlyph(result);
        return 0;
    }
    const int nTrimmedTop = SetGlyphPicture(pImage, rect, x, y);
    double dScore = 0;
    if (ApplySmallGlyphRules(pImage, rect, result, bCommit, count, x, y, dScore))
        return dScore;

    m_extractor.Compute(0);
    ClassifyGlyph(m_extractor, rect);
    // Saved because the assignment below replaces the whole result, and the ink count is still
    // needed for the comparison with the second image.
    const int nCountBlack = result.countBlack;
    result = m_current;
    result.countBlack = nCountBlack;

    if (result.Group >= 0) {
        if (++count > 1)
            result.Group = 2;
        if (bCommit)
            m_pending.Append(result);
        return GlyphTextScore(result.Recognized);
    }

    dScore = 0;
    if (bCommit && count == 0 && m_pRegionImage) {
        const int t = CountInk(m_pRegionImage, rect, rect.left, rect.top);
        // A second reading pays only if the other image holds clearly more ink: against 90 pixels,
        // 95 passes (90.25) and 94 does not (89.3).
        if (t * 0.95 > result.countBlack) {
            const CString alternative = result.Alternative;
            CRect retried = rect;
            // Runs on a copy of the rectangle, without splitting and without committing, so it can
            // neither start another retry nor leave entries in m_pending.
            dScore = RecognizeGlyph(m_pRegionImage, retried, result, false, false, count, rect.left, rect.top);
            if (dScore > 0)
                result.Group = 3;
            else
                result.Alternative = alternative;
            result.countBlack = t;
            // The retry may have counted its glyph already; the glyph is counted once, further
            // down.
            count = 0;
        }
    }
    if (!bAllowSplit || result.Group >= 0) {
        ++count;
        if (bCommit)
            m_pending.Append(result);
        return dScore;
    }
    // A glyph 16 wide and 30 high (0.53) is split, while one 14 wide is not, whatever its height.
    // As pieces get narrower, this also ends the recursion.
    if (double(rect.Width()) / rect.Height() >= 0.5 && rect.Width() > 14) {
        // Reading the pieces overwrites the result, so the guess for the whole glyph is put back
        // afterwards.
        const CString alternative = count == 0 ? result.Alternative : CString();
        dScore = SplitGlyph(rect, pImage, result, count, x, nTrimmedTop);
        if (!alternative.IsEmpty())
            result.Alternative = alternative;
        return dScore;
    }
    ++count;
    if (bCommit)
        m_pending.Append(result);
    return 0;
}

// A dot is nearly square and at least 80% ink inside its border: a 6 by 6 glyph has 16 inner
// pixels, of which 13 must be ink. Glyphs up to 2 pixels wide or high have no inside and are
// refused before the division.
int COcrRecognizer::TestDot(const CRect& rect, CImage* pImage, int x, int y)
{
    const int W = rect.Width();
    const int H = rect.Height();
    if (W <= 2 || H <= 2)
        return -1;
    // The inner pixels: columns 1 to W - 2 and rows 1 to H - 2 of the glyph.
    const int nInk = CountInk(pImage, CRect(0, 0, W - 2, H - 2), x + 1, y + 1);
    const double dRatio = double(W) / H;
    if (double(nInk) / ((W - 2) * (H - 2)) < 0.8 || dRatio < 0.8 || dRatio > 1.2)
        return -1;
    return 1;
}

int COcrRecognizer::TestDash(const CRect& rect)
{
    const int W = rect.Width();
    const int H = rect.Height();
    if (W <= 2 || H <= 2 || double(W) / H < 1.5)
        return -1;
    // The plain view: the trimmed glyph's pixels, a point outside counting.
    int n = 0;
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j)
            n += m_picture.CPictureInterface::GetPixel(i, j) != 0;
    // The ink of the whole glyph is set against the inner area: at 12 by 6 the area is 40, so more
    // than 32 ink pixels are needed. The caller looks only at the sign of the value.
    return double(n) / ((W - 2) * (H - 2)) > 0.8 ? 45 : -1;
}

// Rates a column by its longer run of paper, from the top or from the bottom, so a cut goes where
// strokes touch least. The search moves out from the middle and takes only strictly better
// columns, so among equals the one nearest the middle wins.
int COcrRecognizer::FindCutColumn(CNormalizedPictureInterface& picture)
{
    const int nWidth = picture.GetRight() - picture.GetLeft();
    const int nRows = picture.GetBottom() - picture.GetTop();
    const auto paperReach = [&picture, nRows](int c) {
        int nDown = 0;
        for (int y = 0; y < nRows && picture.CPictureInterface::GetPixel(c, y) == 0; ++y)
            ++nDown;
        int nUp = 0;
        for (int y = nRows - 1; y >= 0 && picture.CPictureInterface::GetPixel(c, y) == 0; --y)
            ++nUp;
        return std::max(nDown, nUp);
    };
    const int c0 = nWidth / 2;
    int nBest = c0;
    int nBestValue = paperReach(c0);
    // A width of 20 gives 5 steps, so columns 6 to 14 are looked at.
    const int nSteps = int(std::trunc(0.25 * nWidth));
    for (int k = 0; k < nSteps; ++k) {
        for (int c : {c0 + k, c0 - k}) {
            const int nValue = paperReach(c);
            if (nValue > nBestValue) {
                nBest = c;
                nBestValue = nValue;
            }
        }
    }
    return nBest;
}

double COcrRecognizer::SplitGlyph(const CRect& rect, CImage* pImage, COcrSymbolResult& result, int& count, int x, int yTop)
{
    // Must come before the pieces are read, since each reading loads its own glyph into m_picture.
    int c = FindCutColumn(m_picture);
    // A sliver under 3 pixels is no glyph, so the cut falls back to the middle.
    if (c < 3 || rect.Width() - c < 3)
        c = rect.Width() / 2;
    CRect left(rect.left, rect.top, rect.left + c, rect.bottom);
    CRect right(rect.left + c, rect.top, rect.right, rect.bottom);
    // Both halves start from the same count, and their totals are added afterwards.
    int nLeft = count;
    int nRight = count;
    const double sL = RecognizeGlyph(pImage, left, result, true, true, nLeft, x, yTop);
    const double sR = RecognizeGlyph(pImage, right, result, true, true, nRight, x + c, yTop);
    count = nLeft + nRight;
    // The readings have trimmed both rectangles, so these are the areas of the ink rows, not of
    // the raw halves.
    const double areaL = double(left.Width()) * left.Height();
    const double areaR = double(right.Width()) * right.Height();
    const double dWeight = areaR * nRight + areaL * nLeft;
    // Neither piece counted: nothing to weigh.
    if (dWeight == 0)
        return 0;
    // The mean weighted by area and glyph count: one glyph of area 100 scoring 1 beside one of
    // area 300 scoring 0 gives 100 / 400 = 0.25.
    return (sR * nRight * areaR + sL * nLeft * areaL) / dWeight;
}

// Only the size of rect matters; the place is x0, y0. The region is clipped to the image, so parts
// outside count as paper, and a null image gives 0.
int COcrRecognizer::CountInk(CImage* pImage, const CRect& rect, int x0, int y0)
{
    if (!pImage)
        return 0;
    const int x1 = std::min(x0 + rect.Width(), pImage->GetWidth());
    const int y1 = std::min(y0 + rect.Height(), pImage->GetHeight());
    int n = 0;
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < x1; ++x)
            n += pImage->GetPixel(x, y) != 0;
    return n;
}

// Returns -1 and stores nothing when the blob's Umlaut is 0. Otherwise the blob is read, and on
// return result holds the full rectangle passed in, not the trimmed one.
double COcrRecognizer::RecognizeBlob(CImage* pImage, const CRect& rect, COcrSymbolResult& result, bool bAllowSplit)
{
    m_pending.Clear();
    // The blob grouping's mark: the classified glyph's result replaces the
    // field.
    const int nUmlaut = result.Umlaut;
    if (nUmlaut == 0)
        return -1;
    int count = 0;
    CRect glyph = rect;
    const double dScore = RecognizeGlyph(pImage, glyph, result, bAllowSplit, true, count, 0, 0);
    result.Rect = rect;
    // A positive mark makes the blob one letter: the pieces collected are replaced by the single
    // result, with its vowel changed to the umlaut if it has one.
    if (nUmlaut > 0) {
        const char umlaut = result.Recognized.IsEmpty() ? 0 : UmlautOf(result.Recognized[0]);
        if (umlaut)
            result.Recognized = CString(umlaut, 1);
        m_pending.Clear();
        m_pending.Append(result);
    }
    // Several glyphs need a score of 0.5 and may be 6 at most. A single glyph is stored at any
    // score, even unread, so its place on the page is not lost.
    CommitPending((count <= 6 && dScore >= 0.5) || count == 1, result);
    return dScore;
}

// The same frame as RecognizeBlob, but without umlauts, second reading or splitting.
double COcrRecognizer::ReadDigits(CImage* pImage, const CRect& rect, COcrSymbolResult& result)
{
    m_pending.Clear();
    int count = 0;
    CRect glyph = rect;
    const double dScore = ReadDigitGlyph(pImage, glyph, result, count, 0, 0);
    result.Rect = rect;
    CommitPending((count <= 6 && dScore >= 0.5) || count == 1, result);
    return dScore;
}

double COcrRecognizer::ReadDigitGlyph(CImage* pImage, CRect& rect, COcrSymbolResult& result, int& count, int x, int y)
{
    if (rect.Height() <= 1 || rect.Width() > 350) {
        SetUnknownGlyph(result);
        return 0;
    }
    SetGlyphPicture(pImage, rect, x, y);
    // A solid block is no digit.
    if (m_picture.GetInkDensity() == 1.0) {
        SetUnknownGlyph(result);
        return 0;
    }
    double dScore = 0;
    if (ApplySmallGlyphRules(pImage, rect, result, true, count, x, y, dScore))
        return dScore;
    m_extractor.Compute(0);
    TDigitFeatures features;
    int nBest = -1;
    // The digit classifier gets the pending list itself. count is not raised here, so ReadDigits
    // decides by the score alone for anything but a dot or dash.
    const int nDigit = ClassifyDigit(m_pTables->digits, features, m_extractor, rect, &m_pending, &nBest);
    result.Recognized = CString(DigitChar(nDigit), 1);
    if (nDigit < 0)
        result.Alternative = CString(DigitChar(nBest), 1);
    return GlyphTextScore(result.Recognized);
}

// Moves the pending glyphs into the store. If they are refused or there are none, the result
// itself goes in as one entry, so each call stores at least one.
void COcrRecognizer::CommitPending(bool bCommit, COcrSymbolResult& result)
{
    if (!bCommit) {
        m_pending.Clear();
        result.Group = -1;
    }
    // Taken before the fallback entry is added. Several glyphs have no single text, so the
    // caller's result is then marked as a reject while the store holds the pieces.
    const bool bSeveral = m_pending.GetCount() > 1;
    if (m_pending.IsEmpty()) {
        if (result.Recognized.IsEmpty())
            result.Recognized = OCR_REJECT_TEXT;
        m_pending.Append(result);
    }
    COcrSymbolList& symbols = m_store.GetSymbols();
    // Each glyph is copied, so shifting it by the region's offset leaves m_pending unchanged. The
    // shift must precede the search, because the stored left edges are already shifted.
    for (COcrSymbolResult glyph : m_pending) {
        glyph.Rect.OffsetRect(m_nRegionX, m_nRegionY);
        // After every entry with an equal or smaller left edge.
        int nAt = 0;
        while (nAt < symbols.GetCount() && symbols[nAt].Rect.left <= glyph.Rect.left)
            ++nAt;
        symbols.InsertAt(nAt, glyph);
    }
    if (bSeveral)
        result.Recognized = OCR_REJECT_TEXT;
}

} // namespace tv
