/*
 * Reads the text of a score page by combining three readers over one shared glyph list, which
 * lives in the recogniser's result store. RecognizePage derives the text areas from the staves,
 * fills the list blob by blob, then lets the character net correct it, drops stray dots and commas
 * and has umlauts read again. These steps edit the list in place and compare single Mac OS Roman
 * bytes, so they must run before BuildResults, which forms lines and words and turns the texts
 * into UTF-8. RecognizeRegion, RecognizeWord and ReadNumber are shorter paths for one rectangle
 * without the merge steps. In all of them the recogniser borrows a secondary image that is a local
 * of the call, so it is taken back before the call returns.
 */
#include "Recognition/ocr/TVOcr.h"

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/Ordivo/SymbolKinds.h"
#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/BlobLineFinder.h"
#include "Recognition/ocr/MacRomanText.h"
#include "Recognition/ocr/OcrLineBuilder.h"
#include "Recognition/ocr/OcrPageImages.h"
#include "Recognition/ocr/OcrRecognizer.h"
#include "Recognition/ocr/TVPix.h"
#include "Recognition/ocr/TesseractAPI.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace tv {
namespace {

// Labels 0..95 index the threshold table. From 1 on a label is the character code less 31, so 95
// is "~" (126), the last printable ASCII character.
constexpr int NET_LABEL_COUNT = 96;
// The net symbols' candidates for a text region.
constexpr int NET_CANDIDATES = 4;
// Below this best score a net symbol takes only its first glyph.
constexpr float NET_SINGLE_GLYPH_SCORE = 0.18f;
// Above this a letter or digit of the net takes every glyph in its box.
constexpr float NET_WHOLE_BOX_SCORE = 0.9f;
// A digit the net reads with more confidence overrules the glyph recogniser
// in a word.
constexpr float NET_DIGIT_CONFIDENCE = 0.9f;
// How far back a stray dot or comma looks for a glyph it overlaps.
constexpr int STRAY_PUNCTUATION_REACH = 100;
constexpr int NET_LABEL_COLON = 27;
constexpr int NET_LABEL_UNDERSCORE = 64;
// A bit of a candidate's flags, not a label: ApplyNetLabel tests it with a mask.
constexpr int DIAERESIS_FLAG = 1;

using ThresholdTable = std::array<TNetMergeThresholds, NET_LABEL_COUNT>;

// The defaults with the per-label exceptions; a negative entry keeps the
// default.
ThresholdTable MakeThresholdTable()
{
    struct Row {
        char ch;
        float fNew, fSame, fA1, fA2, fB1, fB2, fReject;
    };
    // Marks "keep the default". It has to be negative, because 0 would count as a real threshold.
    constexpr float d = -1;
    constexpr Row rows[] = {
        {',', d, d, d, 0.18f, d, d, d},
        {'.', d, d, d, 0.07f, d, d, d},
        {'1', d, d, d, d, 0.9975f, 0.0037f, d},
        {'2', d, 0.38f, d, d, d, d, d},
        {'8', d, 0.19f, d, d, 0.7051f, 0.0539f, d},
        {'B', d, d, d, d, 0.3845f, 0.066f, d},
        {'C', d, d, 0.57f, d, d, d, d},
        {'F', d, d, 0.5f, d, d, d, d},
        {'I', d, d, d, d, 0.9983f, 0.0019f, d},
        {'N', d, d, d, d, 0.5785f, 0.0302f, d},
        {'P', d, d, 0.64f, d, d, d, d},
        {'_', d, d, 0.76f, 0.3f, d, d, d},
        {'a', d, 0.31f, 0.14f, 0.1f, d, d, d},
        {'c', d, 0.19f, d, d, 0.7588f, 0.3105f, d},
        {'e', d, 0.12f, 0.82f, d, 0.752f, 0.0206f, 0.03f},
        {'f', d, d, 0.25f, 0.07f, 0.1259f, 0.0444f, d},
        {'g', d, d, d, 0.24f, d, d, d},
        {'h', d, d, d, d, 0.639f, 0.0209f, d},
        {'i', d, d, d, d, 0.2529f, 0.2792f, d},
        {'n', d, 0.17f, 0.14f, 0.06f, 0.6882f, 0.3657f, d},
        {'r', d, 0.1f, 0.4f, 0.19f, 0.8729f, 0.0063f, d},
        {'s', d, 0.15f, 0.79f, 0.1f, 0.3453f, 0.0279f, d},
        {'t', d, 0.21f, 0.25f, 0.13f, 0.1459f, 0.043f, d},
        {'w', d, 0.63f, d, d, d, d, d},
    };
    // The empty braces run the member initialisers of TNetMergeThresholds, so labels without a row
    // below hold the defaults.
    ThresholdTable table{};
    for (const Row& row : rows) {
        // The index is not range-checked: a new row needs a character whose label lies below
        // NET_LABEL_COUNT.
        TNetMergeThresholds& t = table[size_t(ordivo::LabelOf(row.ch))];
        const auto set = [](float& field, float value) {
            if (value >= 0)
                field = value;
        };
        set(t.fNew, row.fNew);
        set(t.fSame, row.fSame);
        set(t.fA1, row.fA1);
        set(t.fA2, row.fA2);
        set(t.fB1, row.fB1);
        set(t.fB2, row.fB2);
        set(t.fReject, row.fReject);
    }
    return table;
}

// The rectangles overlap with strict inequalities on all four sides.
bool RectsOverlapStrictly(const CRect& a, const CRect& b)
{
    // Rectangles that merely touch do not overlap: one ending at x 10 and one starting at x 10
    // give false.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The glyph lies in the net symbol's box widened by one pixel, give or take
// one.
bool IsInNetBox(const CRect& rect, const ordivo::ComplexSymbolData& symbol)
{
    // For a box at x 20 of width 10, x becomes 19 and right 31; with the extra pixel of tolerance
    // a glyph may reach from 18 to 32. Height works the same way.
    const int x = symbol.box.x - 1;
    const int y = symbol.box.y - 1;
    const int right = x + symbol.box.width + 2;
    const int bottom = y + symbol.box.height + 2;
    return rect.left >= x - 1 && rect.top >= y - 1 && rect.right <= right + 1 && rect.bottom <= bottom + 1;
}

// The later pieces of a blob the glyph recogniser could not read whole and
// cut, when the piece at nFirst begins it: each piece starts where the one
// before ends, all lie in the net symbol's box, and one is unread. Empty
// for anything else.
std::vector<int> CutPiecesInNetBox(const COcrSymbolList& glyphs, int nFirst, const ordivo::ComplexSymbolData& symbol)
{
    std::vector<int> pieces;
    bool bUnread = glyphs[nFirst].IsUnknown();
    int nEnd = glyphs[nFirst].Rect.right;
    // The same right limit that IsInNetBox allows. Stopping at it relies on the glyphs being
    // ordered by their left edge.
    const int nBoxRight = symbol.box.x + symbol.box.width + 2;
    for (int i = nFirst + 1; i < glyphs.GetCount() && glyphs[i].Rect.left <= nBoxRight; ++i) {
        const COcrSymbolResult& glyph = glyphs[i];
        // A glyph that does not continue the run is skipped rather than ending it. With the first
        // piece ending at 40, one starting at 42 is passed over, while one starting at exactly 40
        // joins and moves the end on.
        if (glyph.Rect.left != nEnd || !IsInNetBox(glyph.Rect, symbol))
            continue;
        pieces.push_back(i);
        bUnread = bUnread || glyph.IsUnknown();
        nEnd = glyph.Rect.right;
    }
    // Adjoining glyphs that were all read are separate letters, not a cut blob, so nothing is
    // reported and the caller keeps them.
    if (!bUnread)
        pieces.clear();
    return pieces;
}

// Ink bits of a packed-page copy become set bits, and the other way round.
void InvertInk(CImage& image)
{
    // InvertImage works on the bare DibImage, so the wrapper gives it up for the call and takes it
    // back afterwards.
    DibImage* pImage = image.Detach();
    InvertImage(pImage);
    image.Reset(pImage);
}

// The packed page's size.
CSize PackedPageSize(const BITMAPINFOHEADER& header)
{
    // A DIB stored top-down has a negative biHeight, hence the absolute value.
    return CSize(header.biWidth, std::abs(header.biHeight));
}

// The size of the page's image, the packed page's without one.
CSize PageImageSize(const TOcrPageImages& images)
{
    // Without pImage the packed header is dereferenced, so callers make sure of pPackedDib first.
    return images.pImage ? CSize(GetImageWidth(images.pImage), GetImageHeight(images.pImage))
                         : PackedPageSize(*images.pPackedDib);
}

// The part of the rectangle on the packed page; false when there is none
// (or no page).
bool ClipToPackedPage(const TOcrPageImages& images, const CRect& rect, CRect& clipped)
{
    if (!images.pPackedDib)
        return false;
    const CSize page = PackedPageSize(*images.pPackedDib);
    return clipped.IntersectRect(rect, CRect(0, 0, page.cx, page.cy));
}

const TStaffKnot& FirstKnot(const TStaffRecord& staff)
{
    return staff.knots[0];
}

const TStaffKnot& LastKnot(const TStaffRecord& staff)
{
    // The count is clamped to 1..STAFF_RECORD_MAX_KNOTS before 1 is taken off, so a count of 0
    // yields knot 0 and one that is too large the last slot.
    return staff.knots[std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
}

// The Mac OS Roman letter of a letter carrying a diaeresis; 0 for others.
char DiaeresisLetter(char ch)
{
    // Single Mac OS Roman bytes, not UTF-8, because the glyph list stays in that encoding until
    // ConvertResultTexts.
    switch (ch) {
    case 'A': return char(0x80);
    case 'O': return char(0x85);
    case 'U': return char(0x86);
    case 'a': return char(0x8A);
    case 'o': return char(0x9A);
    case 'u': return char(0x9F);
    default: return 0;
    }
}

// Tesseract's reading of an umlaut the glyph recogniser saw, as the text
// that replaces it.
CString UmlautReplacement(const CString& text)
{
    // The comparisons are exact and case-sensitive: "U" gives the capital letter and "u" the small
    // one. A text that matches none of them comes back as Tesseract read it.
    const std::string s = text.GetString();
    if (s == "a" || s == "&")
        return "\xC3\xA4";
    if (s == "0" || s == "O" || s == "Q")
        return "\xC3\xB6";
    if (s == "U")
        return "\xC3\x9C";
    if (s == "u" || s == "m" || s == "\xC2\xA3")
        return "\xC3\xBC";
    if (s == "B")
        return "\xC3\x9F";
    return text;
}

bool IsCheckedUmlaut(const CString& text)
{
    // Works on one-byte texts, so it has to run before the conversion to UTF-8, which makes two
    // bytes of these letters.
    if (text.GetLength() != 1)
        return false;
    // Plain char may be signed, and 0x8A would then compare as a negative number. The codes are ä,
    // ö, ü and ß in Mac OS Roman; the capitals are not checked.
    const unsigned char ch = static_cast<unsigned char>(text[0]);
    return ch == 0x8A || ch == 0x9A || ch == 0x9F || ch == 0xA7;
}

void ConvertTexts(COcrSymbolList& list)
{
    // The alternative is converted along with the reading, so that both texts of a record share
    // one encoding.
    for (COcrSymbolResult& result : list) {
        result.Recognized = MacRomanToUtf8(result.Recognized);
        result.Alternative = MacRomanToUtf8(result.Alternative);
    }
}

} // namespace

const TNetMergeThresholds& NetMergeThresholds(int nLabel)
{
    // Built at the first call and kept for the whole run, so the returned reference stays valid.
    // C++ guarantees that the initialisation happens once even with several worker threads.
    static const ThresholdTable table = MakeThresholdTable();
    static const TNetMergeThresholds defaults;
    return nLabel >= 0 && nLabel < NET_LABEL_COUNT ? table[size_t(nLabel)] : defaults;
}

void NetLabelText(CString& text, int nLabel)
{
    // Label 34 becomes "A" (34 + 31 = 65). A label above 95 or below 0 changes nothing, so the
    // caller's earlier text survives.
    if (nLabel == 1)
        text = " ";
    else if (nLabel >= 2 && nLabel <= 95)
        text = CString(char(nLabel + 31), 1);
    else if (nLabel == 0)
        text = "X";
}

int NetLabelOfText(const CString& text)
{
    // The inverse of NetLabelText for letters, digits and the marks listed here; MergeNetSymbols
    // uses it to see whether the net agrees with a glyph's alternative.
    if (text.GetLength() == 1) {
        const char ch = text[0];
        // The cast matters: isalnum is undefined for negative values, which Mac OS Roman letters
        // above 127 give where char is signed.
        if (std::isalnum(static_cast<unsigned char>(ch)))
            return ordivo::LabelOf(ch);
        switch (ch) {
        case '"': return 3;
        case '*': return 11;
        case ',': return 13;
        case '-': return 14;
        case '.': return 15;
        case ':': return 27;
        case ';': return 28;
        case '?': return 32;
        case '_': return 64;
        default: return 0;
        }
    }
    if (text.GetLength() != 2)
        return 0;
    // "_A" is looked up as "A". The second call gets a single character, so the recursion ends
    // there.
    if (text[0] == '_')
        return NetLabelOfText(CString(text[1], 1));
    if (text[0] != 's')
        return 0;
    // The glyph classifier's punctuation classes.
    switch (text[1]) {
    // These are net labels again, character code less 31: "sd" gives 15, and 15 + 31 = 46 is the
    // full stop.
    case 'a': return 8;
    case 'c': return 13;
    case 'd': return 15;
    case 'e': return 2;
    case 'f': return 6;
    case 'h': return 120;
    case 'i': return 27;
    case 'j': return 28;
    case 'l': return 9;
    case 'm': return 14;
    case 'n': return 7;
    case 'q': return 32;
    case 'r': return 10;
    case 's': return 16;
    case 't': return 30;
    default: return 0;
    }
}

bool IsNetPunctuationLabel(int nLabel)
{
    // Narrower than what NetLabelOfText can return: 11 ("*") and 16 ("/") are not in the list, so
    // ApplyNetLabel refuses them.
    for (int nPunctuation : {2, 3, 9, 10, 13, 14, 15, 27, 28, 32, 64})
        if (nLabel == nPunctuation)
            return true;
    return false;
}

bool ApplyNetLabel(COcrSymbolResult& record, const ordivo::ComplexSymbolData& symbol)
{
    // Uses just the best candidate; the scores are for the caller to judge. On success Group
    // becomes 1, the value MergeNetSymbols treats as a read glyph.
    if (symbol.candidates.empty())
        return false;
    const ordivo::SymbolCandidate& best = symbol.candidates[0];
    const int nLabel = best.label;
    if (ordivo::IsLetterOrDigitLabel(nLabel)) {
        CString text;
        NetLabelText(text, nLabel);
        // Case is ignored, and a matching letter keeps the case it had: with "S" in the record and
        // "s" from the net, "S" stays. The lengths are compared first, so an empty record is not
        // indexed.
        const bool bSame = text.GetLength() == record.Recognized.GetLength()
                           && std::tolower(static_cast<unsigned char>(text[0]))
                                  == std::tolower(static_cast<unsigned char>(record.Recognized[0]));
        if (!bSame)
            record.Recognized = text;
        record.Alternative = CString();
        record.Group = 1;
        // A flagged "u" becomes the byte 0x9F. A letter without a diaeresis form keeps its text,
        // but Umlaut is set all the same.
        if (best.flags & DIAERESIS_FLAG) {
            if (record.Recognized.GetLength() == 1)
                if (const char umlaut = DiaeresisLetter(record.Recognized[0]))
                    record.Recognized = CString(umlaut, 1);
            record.Umlaut = 1;
        }
        return true;
    }
    if (IsNetPunctuationLabel(nLabel)) {
        // An underscore from the net is taken as a dash.
        if (nLabel == NET_LABEL_UNDERSCORE)
            record.Recognized = "-";
        else
            NetLabelText(record.Recognized, nLabel);
        record.Alternative = CString();
        record.Group = 1;
        return true;
    }
    return false;
}

bool CompareSymbolRects(const COcrSymbolResult& a, const COcrSymbolResult& b)
{
    // Equal rectangles give false both ways, as a sort needs, and a stable sort then leaves them
    // in their old order.
    const CRect& r = a.Rect;
    const CRect& s = b.Rect;
    if (r.left != s.left)
        return r.left < s.left;
    if (r.top != s.top)
        return r.top < s.top;
    if (r.right != s.right)
        return r.right < s.right;
    return r.bottom < s.bottom;
}

// Members are built in the order the class declares them, so the recogniser behind the result
// getters exists before the interpreter is given this object. The factory merely stores how to
// make a Tesseract; CheckUmlauts calls it when it meets an umlaut.
CTVOcr::CTVOcr(ordivo::Ordivo* pOrdivo, CPageScoreBuilder* pBuilder)
    : CTextOcr(pBuilder)
    , m_pOrdivo(pOrdivo)
    , m_pRecognizer(std::make_unique<COcrRecognizer>())
    , m_interpreter(this)
    , m_umlautReaderFactory(
          [] { return std::make_unique<tesseract_ocr::RecognitionAPI>(TesseractDataPath(), true); })
{
}

// Defined here because the header only forward-declares COcrRecognizer, and unique_ptr needs the
// complete type to delete it.
CTVOcr::~CTVOcr() = default;

// The reference leads into the recogniser's store, so what the merge steps insert, remove or
// rewrite through it is what the line and word stages later find.
COcrSymbolList& CTVOcr::GetSymbolResults()
{
    return m_pRecognizer->GetResultStore().GetSymbols();
}

const COcrSymbolList& CTVOcr::GetSymbolResults() const
{
    return m_pRecognizer->GetResultStore().GetSymbols();
}

COcrLineResults& CTVOcr::GetLineResults()
{
    return m_pRecognizer->GetResultStore().GetLineResults();
}

const COcrLineResults& CTVOcr::GetLineResults() const
{
    return m_pRecognizer->GetResultStore().GetLineResults();
}

const COcrLineInfos& CTVOcr::GetLineInfos() const
{
    return m_pRecognizer->GetResultStore().GetLineInfos();
}

void CTVOcr::BuildTextRegions(const TOcrPageImages& images, const TStaffTable& staves)
{
    // Replaces the regions of an earlier call. With n staves it makes n + 1 regions, or none
    // without a packed page or staves.
    m_regions.clear();
    const int nStaves = std::min(staves.staffCount(), STAFF_TABLE_MAX_STAVES);
    if (!images.pPackedDib || nStaves <= 0)
        return;
    const CSize page = PackedPageSize(*images.pPackedDib);
    const CSize image = PageImageSize(images);
    // Clipping can leave a rectangle with no width or height; RecognizePage passes over those when
    // it asks the net.
    const auto clip = [&image](CRect rect) {
        rect.left = std::max<LONG>(rect.left, 0);
        rect.top = std::max<LONG>(rect.top, 0);
        rect.right = std::min(rect.right, image.cx);
        rect.bottom = std::min(rect.bottom, image.cy);
        return rect;
    };
    const TStaffRecord& first = staves.records[0];
    // y grows downwards, so the larger value is the lower end of a slanting top line: with ends at
    // 300 and 306 the region reaches down to 306.
    m_regions.emplace_back(0, 0, page.cx, std::max(FirstKnot(first).lineY(0), LastKnot(first).lineY(0)));
    for (int i = 0; i + 1 < nStaves; ++i) {
        const TStaffRecord& upper = staves.records[i];
        const TStaffRecord& lower = staves.records[i + 1];
        // Spans both staves from the leftmost start to the rightmost end. The top is the higher
        // end of the upper staff's bottom line, so with ends at 500 and 506 it starts at 500 and
        // misses no text beside the slant.
        m_regions.push_back(clip(CRect(std::min(FirstKnot(upper).x(), FirstKnot(lower).x()),
                                       std::min(FirstKnot(upper).bottomLineY(), LastKnot(upper).bottomLineY()),
                                       std::max(LastKnot(upper).x(), LastKnot(lower).x()),
                                       FirstKnot(lower).lineY(0))));
    }
    const TStaffRecord& last = staves.records[nStaves - 1];
    m_regions.push_back(
        clip(CRect(0, std::max(FirstKnot(last).bottomLineY(), LastKnot(last).bottomLineY()), page.cx, page.cy)));
}

CRect CTVOcr::UnionOfRegions(const std::vector<CRect>& regions)
{
    // The union ignores an empty operand, so starting from the empty rectangle does not draw the
    // result towards 0,0.
    CRect unionRect;
    for (const CRect& region : regions)
        unionRect |= region;
    return unionRect;
}

void CTVOcr::RecognizePage(const TRecogPageInfo& page, const TStaffTable& staves, CProgressInterface* pProgress)
{
    const TOcrPageImages images = PageImagesOf(page);
    BuildTextRegions(images, staves);
    const CRect unionRect = UnionOfRegions(m_regions);
    // Leaves before a progress sub-range is opened, so there is none to close.
    if (unionRect.IsRectEmpty())
        return;

    CImage pageImage(page.pBitmapHeader);
    // Cut out twice because the line finder takes over the first image, while the second must stay
    // here for the recogniser as long as blobs are read.
    auto pRegionImage = std::make_unique<CImage>(pageImage.Crop(unionRect));
    CImage secondary = pageImage.Crop(unionRect);
    InvertInk(secondary);
    m_pRecognizer->SetSecondaryImage(&secondary, unionRect.left, unionRect.top);

    // The regions are in page pixels but the image starts at the union's corner, so that corner
    // goes along as the origin. Blobs at least half a page wide are skipped: on a page of 2400
    // pixels, from 1200 up.
    RecognizeTextLines(std::move(pRegionImage), POINT{unionRect.left, unionRect.top},
                       PackedPageSize(*page.pBitmapHeader).cx / 2, pProgress);
    const auto advance = [pProgress] {
        if (pProgress)
            pProgress->AdvanceStep(1);
    };

    // The character net over each region.
    for (const CRect& region : m_regions) {
        if (m_pOrdivo && region.Width() > 0 && region.Height() > 0)
            m_pOrdivo->RecognizeTextSymbols(XYWHFromRect(region), m_netSymbols, NET_CANDIDATES);
        // Advances for a skipped region too, since the step count set in RecognizeTextLines
        // includes all regions.
        advance();
    }
    advance();
    // FindOwnSymbol follows the glyphs from left to right with a cursor, so the net symbols must
    // come in the same order, not region by region.
    std::stable_sort(m_netSymbols.begin(), m_netSymbols.end(), [](const auto& a, const auto& b) {
        return a->box.x != b->box.x ? a->box.x < b->box.x : a->box.y < b->box.y;
    });

    advance();
    // The order matters: the merge can turn glyphs into dots, commas or umlauts, which the next
    // two steps then examine.
    MergeNetSymbols();
    advance();
    RemoveStrayPunctuation();
    advance();
    CheckUmlauts(page.pTextPage);

    BuildResults(unionRect);
    advance();
    if (pProgress)
        pProgress->EndSubRange();
    // The recogniser holds a pointer to the local image, so it has to let go before this function
    // ends.
    m_pRecognizer->SetSecondaryImage(nullptr, 0, 0);
}

void CTVOcr::RecognizeTextLines(std::unique_ptr<CImage> pRegionImage, POINT origin, int nMaxBlobWidth,
                                CProgressInterface* pProgress)
{
    InvertInk(*pRegionImage);
    CBlobLineFinder finder;
    finder.SetRegions(m_regions, origin);
    finder.SetImage(std::move(pRegionImage));
    finder.FindLines();
    // A step for each line and region, and five for the stages RecognizePage runs afterwards: 20
    // lines and 4 regions make 29. A stage added or dropped there must change the 5.
    if (pProgress)
        pProgress->BeginSubRange(static_cast<int>(finder.GetLines().size() + m_regions.size()) + 5);
    // One record serves every blob.
    COcrSymbolResult result;
    for (const std::unique_ptr<CBlobLine>& pLine : finder.GetLines()) {
        for (const CBlob& blob : pLine->GetBlobs()) {
            // RecognizeRegion passes INT_MAX, which in effect turns the width limit off.
            if (blob.width >= nMaxBlobWidth || !blob.GetBitmap())
                continue;
            CImage& bitmap = *blob.GetBitmap();
            // Flipped in place in the finder's own bitmap; each blob is visited once, so it is
            // flipped once.
            InvertInk(bitmap);
            // Set anew for each blob, because the shared record still carries the values of the
            // one before.
            result.countBlack = blob.GetInkCount();
            result.Umlaut = blob.umlautOffset;
            m_pRecognizer->RecognizeBlob(
                &bitmap, CRect(blob.x, blob.y, blob.x + blob.width, blob.y + blob.height), result, true);
        }
        if (pProgress)
            pProgress->AdvanceStep(1);
    }
}

// Expects a symbol with at least one candidate, which MergeNetSymbols checks first. When nothing
// is found the cursor stays where it was.
bool CTVOcr::FindOwnSymbol(int& nCursor, const ordivo::ComplexSymbolData& symbol)
{
    COcrSymbolList& glyphs = GetSymbolResults();
    if (glyphs.IsEmpty())
        return false;
    const int x = symbol.box.x - 1;
    const int width = symbol.box.width + 2;
    const int nLabel = symbol.candidates[0].label;
    const float fScore = symbol.candidates[0].score;

    int i = std::min(nCursor, glyphs.GetCount() - 1);
    // Goes back as well as forward: an earlier symbol may have moved the cursor past a glyph that
    // starts within this box. It stops at a glyph left of the box or at the list's start.
    while (i > 0 && glyphs[i].Rect.left >= x - 1)
        --i;
    bool bFound = false;
    while (i < glyphs.GetCount()) {
        const CRect& rect = glyphs[i].Rect;
        if (rect.left > x + width + 1)
            break;
        if (!IsInNetBox(rect, symbol)) {
            ++i;
            continue;
        }
        // The first glyph in the box stands for the symbol. Below NET_SINGLE_GLYPH_SCORE the net
        // is too unsure to have a say about the others, so the search ends.
        if (!bFound) {
            bFound = true;
            nCursor = i;
            if (fScore < NET_SINGLE_GLYPH_SCORE)
                break;
            ++i;
            continue;
        }
        // Joins what the glyph recogniser split: for an "H" at 0.95 read as two glyphs the second
        // goes, and so does the second dot of a colon. Group 4 on the remaining glyph makes
        // MergeNetSymbols take the net's label without the usual thresholds, unless the score is
        // below fReject.
        if ((fScore > NET_WHOLE_BOX_SCORE && ordivo::IsLetterOrDigitLabel(nLabel))
            || (nLabel == NET_LABEL_COLON && glyphs[i].Recognized == ".")) {
            // The removed glyph lies after the cursor, so nCursor stays valid; i is not advanced
            // because the next glyph has moved into its place.
            glyphs.RemoveAt(i);
            glyphs[nCursor].Group = 4;
            continue;
        }
        ++i;
    }
    return bFound;
}

void CTVOcr::MergeNetSymbols()
{
    COcrSymbolList& glyphs = GetSymbolResults();
    // Without glyphs from the blob stage the net adds nothing, as a new glyph is modelled on an
    // existing one.
    if (glyphs.IsEmpty())
        return;
    int nCursor = 0;
    // The pattern for glyphs the net adds. It is renewed from the last matched glyph, so a new one
    // inherits the fields that the net does not set.
    COcrSymbolResult work = glyphs[0];
    bool bChanged = false;
    for (const std::shared_ptr<ordivo::ComplexSymbolData>& pSymbol : m_netSymbols) {
        if (!pSymbol || pSymbol->candidates.empty())
            continue;
        const ordivo::ComplexSymbolData& symbol = *pSymbol;
        // One text candidate is enough to be considered, even when the best is no text.
        // ApplyNetLabel then refuses such a best label, but the fReject test below can still mark
        // the glyph unread.
        const bool bText = std::any_of(symbol.candidates.begin(), symbol.candidates.end(), [](const auto& candidate) {
            return ordivo::IsLetterOrDigitLabel(candidate.label) || IsNetPunctuationLabel(candidate.label);
        });
        if (!bText)
            continue;
        const int nLabel = symbol.candidates[0].label;
        const float fScore = symbol.candidates[0].score;
        // With a single candidate the second score counts as 0, which passes the "below" tests.
        const float fSecond = symbol.candidates.size() > 1 ? symbol.candidates[1].score : 0.0f;
        const TNetMergeThresholds& t = NetMergeThresholds(nLabel);

        if (!FindOwnSymbol(nCursor, symbol)) {
            if (fScore > t.fNew) {
                work.Rect = RectFromXYWH(symbol.box);
                if (ApplyNetLabel(work, symbol)) {
                    // Inserted at the cursor, not at its sorted place; the sort after the loop
                    // puts it right.
                    glyphs.InsertAt(nCursor, work);
                    bChanged = true;
                }
            }
            continue;
        }
        // Taken after FindOwnSymbol, which may remove glyphs and so shift the list.
        COcrSymbolResult& glyph = glyphs[nCursor];
        const int nGroup = glyph.Group;
        // A blob cut in pieces was not read: the net judges it as unread.
        const std::vector<int> pieces = CutPiecesInNetBox(glyphs, nCursor, symbol);
        const bool bUnread = nGroup == -1 || nGroup == -2 || !pieces.empty();
        // The net finds its own best answer hardly likely, so the glyph is doubted too: a read "o"
        // becomes "*" with "o" kept as the alternative.
        if (fScore < t.fReject) {
            if (nGroup == 1) {
                glyph.Alternative = glyph.Recognized;
                glyph.Recognized = "*";
            }
            glyph.Group = -1;
        } else {
            // For an "e" from the net: an unread glyph whose alternative is "e" takes it above
            // 0.12; with another alternative it needs over 0.82 and a second score below 0.02. A
            // glyph already read gives way above 0.752 with the second below 0.0206.
            const bool bApply =
                nGroup == 4
                || (bUnread
                    && ((nLabel == NetLabelOfText(glyph.Alternative) && fScore > t.fSame)
                        || (fScore > t.fA1 && fSecond < t.fA2)))
                || (nGroup == 1 && fScore > t.fB1 && fSecond < t.fB2);
            if (bApply && ApplyNetLabel(glyph, symbol)) {
                // The net's box covers the whole symbol, so it replaces the rectangle of the first
                // piece. The others are then removed from the back, which keeps the remaining
                // indexes valid.
                glyph.Rect = RectFromXYWH(symbol.box);
                // The pieces lie after the cursor: removing them leaves the glyph in place.
                for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
                    glyphs.RemoveAt(*it);
            }
        }
        work = glyph;
    }
    if (bChanged)
        glyphs.StableSort(CompareSymbolRects);
}

void CTVOcr::RemoveStrayPunctuation()
{
    COcrSymbolList& glyphs = GetSymbolResults();
    int i = 0;
    while (i < glyphs.GetCount()) {
        const COcrSymbolResult& mark = glyphs[i];
        // A mark that is not in group 1 stays, even where it overlaps another glyph.
        if (mark.Group != 1 || (mark.Recognized != "." && mark.Recognized != ",")) {
            ++i;
            continue;
        }
        const CRect& rect = mark.Rect;
        bool bOverlaps = false;
        // Ordered by left edge, a wide glyph can start well before the mark and still cover it, so
        // the walk goes on past near misses. For a mark starting at 500 it ends at the first glyph
        // whose right edge is below 400.
        for (int j = i - 1; j >= 0 && !bOverlaps && glyphs[j].Rect.right + STRAY_PUNCTUATION_REACH >= rect.left; --j)
            bOverlaps = RectsOverlapStrictly(glyphs[j].Rect, rect);
        // Later glyphs start further right, so none can overlap once one starts beyond the mark's
        // right edge.
        for (int j = i + 1; j < glyphs.GetCount() && !bOverlaps && glyphs[j].Rect.left <= rect.right; ++j)
            bOverlaps = glyphs[j].Rect.left != rect.right && RectsOverlapStrictly(glyphs[j].Rect, rect);
        // mark and rect refer into the list and must not be used after the removal. The index then
        // already points at the next glyph.
        if (bOverlaps)
            glyphs.RemoveAt(i);
        else
            ++i;
    }
}

void CTVOcr::CheckUmlauts(const TVPix* pPage)
{
    if (!pPage || !pPage->HasImage())
        return;
    std::unique_ptr<tesseract_ocr::RecognitionAPI> pReader;
    for (COcrSymbolResult& glyph : GetSymbolResults()) {
        if (!IsCheckedUmlaut(glyph.Recognized))
            continue;
        // Made for the first umlaut only: most pages have none.
        if (!pReader) {
            pReader = m_umlautReaderFactory ? m_umlautReaderFactory() : nullptr;
            // Without an engine the remaining umlauts would fail as well, so the whole check ends
            // here.
            if (!pReader || !pReader->HasEngine())
                return;
            pReader->SetMargins(0, 0);
            pReader->SetPageSegMode(tesseract_ocr::TESS_MODE_CHARACTER);
        }
        // A new store for each glyph, so that the count below covers this reading alone.
        COcrResultStore fresh;
        if (!pReader->SetRegionImage(*pPage, glyph.Rect) || !pReader->Recognize(fresh))
            continue;
        // No symbol, or several, means the cut was not read as one letter; the first reading is
        // kept.
        if (fresh.GetSymbols().GetCount() != 1)
            continue;
        const COcrSymbolResult& read = fresh.GetSymbols()[0];
        if (read.Recognized.CompareNoCase(glyph.Recognized.GetString()) == 0)
            continue;
        glyph.Recognized = UmlautReplacement(read.Recognized);
        glyph.Group = read.Group;
        glyph.Alternative = read.Alternative;
    }
}

void CTVOcr::RecognizeRegion(const TOcrPageImages& images, const CRect& rect)
{
    CRect clipped;
    // A rectangle wholly off the page adds no results and leaves the regions as they are.
    if (!ClipToPackedPage(images, rect, clipped))
        return;
    CImage pageImage(images.pPackedDib);
    auto pRegionImage = std::make_unique<CImage>(pageImage.Crop(clipped));
    CImage secondary = pageImage.Crop(clipped);

    const CSize image = PageImageSize(images);
    // In the cut's own pixels, starting at 0,0, which is why the origin passed on below is 0,0 as
    // well.
    m_regions.emplace_back(0, 0, std::min<LONG>(rect.Width(), image.cx), std::min<LONG>(rect.Height(), image.cy));

    InvertInk(secondary);
    m_pRecognizer->SetSecondaryImage(&secondary, clipped.left, clipped.top);
    RecognizeTextLines(std::move(pRegionImage), POINT{0, 0}, INT_MAX, nullptr);
    BuildResults(rect);
    m_pRecognizer->SetSecondaryImage(nullptr, 0, 0);
}

bool CTVOcr::ReadOnPage(const TOcrPageImages& images, const CRect& rect,
                        const std::function<void(CImage& cut, const CRect& clipped)>& read)
{
    CRect clipped;
    if (!ClipToPackedPage(images, rect, clipped))
        return false;
    // The callback runs before this function returns, so it may use the cut and the page image but
    // must not keep pointers to them.
    CImage pageImage(images.pPackedDib);
    CImage cut = pageImage.Crop(clipped);
    InvertInk(cut);
    // The page is the secondary image at its own origin, so the glyphs
    // carry page pixels; its ink is set bits like the cut's, or a retry
    // would read the negative.
    InvertInk(pageImage);
    m_pRecognizer->SetSecondaryImage(&pageImage, 0, 0);
    read(cut, clipped);
    m_pRecognizer->SetSecondaryImage(nullptr, 0, 0);
    return true;
}

void CTVOcr::RecognizeWord(const TOcrPageImages& images, const CRect& rect)
{
    const bool bRead = ReadOnPage(images, rect, [this](CImage& word, const CRect& clipped) {
        COcrSymbolResult result;
        m_pRecognizer->RecognizeBlob(&word, clipped, result, false);
    });
    if (!bRead)
        return;

    COcrSymbolList& glyphs = GetSymbolResults();
    // The net is asked about the rectangle as a whole, and its digit replaces the text of the
    // first glyph. A "1" at 0.95 overrules a read "l"; at 0.8 it does so only if that glyph was
    // not read.
    if (m_pOrdivo) {
        const std::shared_ptr<ordivo::SymbolData> pAnswer = m_pOrdivo->RecognizeCharacter(XYWHFromRect(rect));
        if (pAnswer && !glyphs.IsEmpty() && ordivo::IsDigitLabel(pAnswer->label)
            && (pAnswer->confidence > NET_DIGIT_CONFIDENCE || glyphs[0].Group != 1))
            NetLabelText(glyphs[0].Recognized, pAnswer->label);
    }
    // No line or word stage runs for a single word, so the conversion is called directly instead
    // of through BuildResults. It comes after the net's digit is in place.
    ConvertResultTexts();
}

int CTVOcr::ReadNumber(const TOcrPageImages& images, const CRect& rect)
{
    // The digits are committed where they are on the page.
    COcrSymbolResult result;
    const bool bRead = ReadOnPage(images, rect, [this, &result](CImage& number, const CRect& clipped) {
        m_pRecognizer->ReadDigits(&number, clipped, result);
    });
    // -1 says that nothing of the rectangle lies on the page; for a cut that was read,
    // NumberFromText decides the value.
    return bRead ? NumberFromText(result.Recognized) : -1;
}

void CTVOcr::BuildResults(const CRect& region)
{
    COcrLineBuilder builder(m_pRecognizer.get());
    builder.SetRegion(region);
    builder.Run();
    // Last, because the earlier steps recognise umlauts as single bytes.
    ConvertResultTexts();
}

void CTVOcr::ConvertResultTexts()
{
    // Symbols, words and lines are separate lists with texts of their own, so all three are
    // converted.
    COcrResultStore& store = m_pRecognizer->GetResultStore();
    ConvertTexts(store.GetSymbols());
    ConvertTexts(store.GetWords());
    for (COcrSymbolList& line : store.GetLineResults())
        ConvertTexts(line);
}

} // namespace tv
