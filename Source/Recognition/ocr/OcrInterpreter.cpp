/*
 * Turns the recognised text lines into score objects through the page's builder. Each line is
 * offered in turn as chord symbols, known score phrases, lyrics and finally free text, and
 * bInserted on a word keeps a later stage from placing it again. Phrases that cover the whole
 * line, or lyrics that accept it, end the work on that line. The stages share the builder's first
 * cursor, and each selects the staff it needs before adding anything, so their order matters.
 */
#include "Recognition/ocr/OcrInterpreter.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogList.h"
#include "Recognition/ocr/OcrResultStore.h"
#include "Recognition/ocr/ScoreTextLookup.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/GuitarChunkData.h"
#include "Score/ImageRegion.h"
#include "Score/JumpChunk.h"
#include "Score/Measure.h"
#include "Score/ObjectTags.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

// The interpreter always works through the builder's first cursor.
constexpr int OCR_TEXT_CURSOR = 0;
// Phrases of the score-text table are tried from this many words down.
constexpr int OCR_LONGEST_PHRASE = 5;
// A staff takes at most this many verses.
constexpr int OCR_MOST_VERSES = 8;
// Words holding any of these are no lyric syllables.
constexpr const char* OCR_NON_LYRIC_CHARACTERS = "#&%@^+/\\<>|";

// Only the plain ASCII letters count; the bytes of accented letters do not, whatever the locale.
bool IsOcrLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool IsOcrDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool HasOcrLetter(const CString& text)
{
    return std::any_of(text.GetString(), text.GetString() + text.GetLength(), IsOcrLetter);
}

bool HasOcrLetterOrDigit(const CString& text)
{
    return std::any_of(text.GetString(), text.GetString() + text.GetLength(),
                       [](char ch) { return IsOcrLetter(ch) || IsOcrDigit(ch); });
}

// Counts bytes that are ASCII letters or digits, so "p. 12" gives 3.
int CountOcrLettersAndDigits(const CString& text)
{
    return static_cast<int>(std::count_if(text.GetString(), text.GetString() + text.GetLength(),
                                          [](char ch) { return IsOcrLetter(ch) || IsOcrDigit(ch); }));
}

bool ParsesAsChord(const CString& text, CGuitarChunkData& chord)
{
    // Callers reuse one chord object over many words, so it is emptied before each parse.
    chord = CGuitarChunkData{};
    return ParseChordSymbol(text, chord);
}

// A word that a located chord diagram claims (its chord takes the name) or
// that lies on a located chord grid.
bool IsClaimedByChordDiagram(CLocMgrSet* pLocMgrs, const COcrSymbolResult& word, CPageScoreBuilder& builder)
{
    if (pLocMgrs == nullptr)
        return false;
    // The lookup gets a copy of the name through a non-const pointer, which leaves the recognised
    // word as it is.
    CString name = word.Recognized;
    if (pLocMgrs->LookUpGuitarChord(word.Rect, &name, &builder.GetChordLibrary()))
        return true;
    CRect rect = word.Rect;
    return pLocMgrs->FindGuitarGridAt(rect);
}

// The line's info: its height and anchor row; 0 and -1 without one.
void FindOcrLineMetrics(const CTextOcr& engine, const COcrSymbolList& line, int& nHeight, int& y)
{
    nHeight = 0;
    y = -1;
    // The line must hold at least one word, since the first one supplies the line number.
    const int nLine = line[0].Line;
    for (const COcrLineInfo& info : engine.GetLineInfos()) {
        if (info.nLine == nLine) {
            nHeight = info.lineHeight;
            y = info.GetAnchor().y;
            return;
        }
    }
}

bool OverlapsLyricPiece(const RECT& a, const CRect& b)
{
    // Edges that merely touch do not overlap: 10 to 20 and 20 to 30 are separate.
    return a.left < b.right && b.left < a.right;
}

// The event of events[nStart..] under the piece: among the placed, non-grace
// events overlapping it horizontally, the one whose centre is nearest to
// the anchor; the search stops at the first event right of the piece that
// does not overlap it. -1 when none.
int FindLyricEvent(const std::vector<CVerticalEventChunk*>& events, size_t nStart, const CRect& piece, int nAnchor)
{
    int nFound = -1;
    int nBest = INT_MAX;
    for (size_t k = nStart; k < events.size(); ++k) {
        const CVerticalEventChunk* pEvent = events[k];
        tagImageRegion region;
        pEvent->GetImageRegion(region);
        if (!region.IsSet() || pEvent->IsGrace())
            continue;
        if (!OverlapsLyricPiece(region.rect, piece)) {
            // Stopping here relies on the events running from left to right. An event that ends
            // before the piece is only skipped.
            if (region.rect.left > piece.left)
                break;
            continue;
        }
        const int nCentre = region.rect.left + (region.rect.right - region.rect.left) / 2;
        const int nDistance = std::abs(nAnchor - nCentre);
        // With equal distances the earlier event wins: for an anchor at 50, centres 40 and 60 give
        // the one at 40.
        if (nDistance < nBest) {
            nBest = nDistance;
            nFound = static_cast<int>(k);
        }
    }
    return nFound;
}

} // namespace

// The engine is held as a plain pointer and has to outlive every call to Interpret.
COcrInterpreter::COcrInterpreter(CTextOcr* pEngine) : m_pEngine(pEngine) {}

void COcrInterpreter::Interpret(CLocMgrSet* pLocMgrs)
{
    const CPageScoreBuilder* pBuilder = m_pEngine->GetBuilder();
    // Every builder call needs a staff to point a cursor at.
    if (pBuilder == nullptr || pBuilder->GetLineList() == nullptr || pBuilder->GetLineList()->CountStaves() == 0)
        return;
    for (COcrSymbolList& line : m_pEngine->GetLineResults())
        InterpretLine(line, pLocMgrs);
}

// Runs one line through the stages. Words taken as chords are only marked, so the rest of the line
// still goes on to the later stages.
void COcrInterpreter::InterpretLine(COcrSymbolList& line, CLocMgrSet* pLocMgrs)
{
    if (line.IsEmpty())
        return;
    CPageScoreBuilder& builder = *m_pEngine->GetBuilder();
    const bool bItalic = line.IsMostlyItalic();
    int nHeight = 0;
    int y = -1;
    FindOcrLineMetrics(*m_pEngine, line, nHeight, y);
    // The font size follows from the line height alone; a line without info gets 0.
    const int nFontSize = 2 * nHeight;

    // Chord symbols, when most words read as chords.
    if (!RecogSettingBool(SETTING_SUPPRESS_CHORD_SYMBOLS) && builder.SelectStaffBelowY(OCR_TEXT_CURSOR, y)) {
        CGuitarChunkData chord;
        const int nChords = static_cast<int>(
            std::count_if(line.begin(), line.end(),
                          [&chord](const COcrSymbolResult& word) { return ParsesAsChord(word.Recognized, chord); }));
        // More than half, rounded down, is required: 3 of 5 words, 3 of 4, and a single word is
        // enough by itself.
        if (nChords > line.GetCount() / 2) {
            const int nMode = RecogSettingBool(SETTING_CHORD_NAMES_ONLY) ? 3 : 0;
            for (COcrSymbolResult& word : line) {
                // Parsing again is needed for its result as well, because the count above left
                // chord holding the last word it looked at. Words claimed by a diagram stay
                // unmarked here and are tested again in AddFreeText.
                if (IsClaimedByChordDiagram(pLocMgrs, word, builder) || !ParsesAsChord(word.Recognized, chord))
                    continue;
                // A chord that no measure takes stays free for the free text.
                if (builder.AddGuitarChord(OCR_TEXT_CURSOR, word.Rect, chord, TRUE, nMode) != nullptr)
                    word.bInserted = true;
            }
        }
    }

    // True only when phrases took every word; otherwise the unmarked words move on.
    if (AddScoreTextPhrases(line, y, pLocMgrs))
        return;
    if (!RecogSettingBool(SETTING_SUPPRESS_LYRICS) && AddLyrics(line, y, pLocMgrs))
        return;
    AddFreeText(line, y, nFontSize, bItalic, pLocMgrs);
}

// Looks for known phrases among the words not yet placed and marks those it finds. The result is
// true only if this call itself placed the whole line; words already taken as chords do not count
// towards it.
bool COcrInterpreter::AddScoreTextPhrases(COcrSymbolList& line, int y, CLocMgrSet* pLocMgrs)
{
    m_pEngine->GetBuilder()->SelectStaffNotAboveY(OCR_TEXT_CURSOR, y);
    const int nCount = line.GetCount();
    int nSum = 0;
    // Longer phrases go first, so that a phrase of three words is not broken up by one of its
    // words matching alone.
    for (int n = OCR_LONGEST_PHRASE; n >= 1; --n) {
        for (int k = 0; k < nCount; ++k) {
            // A word of pure punctuation cannot start a phrase but can still be joined to one that
            // began before it.
            if (line[k].bInserted || !HasOcrLetterOrDigit(line[k].Recognized))
                continue;
            CString phrase = line[k].Recognized;
            CRect rect = line[k].Rect;
            int nJoined = 1;
            while (nJoined < n && k + nJoined < nCount && !line[k + nJoined].bInserted) {
                phrase += " ";
                phrase += line[k + nJoined].Recognized;
                rect.UnionRect(rect, line[k + nJoined].Rect);
                ++nJoined;
            }
            // Near the line's end or before a placed word fewer than n words may join; such a
            // short phrase is left for its own pass with a smaller n.
            if (nJoined != n || !AddScoreText(phrase, rect, pLocMgrs))
                continue;
            // Marking the words at once keeps the following positions and the shorter passes from
            // using them again.
            for (int j = k; j < k + n; ++j)
                line[j].bInserted = true;
            nSum += n;
        }
    }
    return nSum == nCount;
}

// Looks the phrase up and adds the object its kind calls for. True means that the phrase is dealt
// with, which includes symbols already located on the page, where nothing is added. False leaves
// the words for lyrics or free text.
bool COcrInterpreter::AddScoreText(const CString& strPhrase, const CRect& rect, CLocMgrSet* pLocMgrs)
{
    LONG nKind = 0;
    int v = 0;
    CString strDisplay;
    if (!LookupScoreText(strPhrase, &nKind, &v, &strDisplay))
        return false;
    CPageScoreBuilder& builder = *m_pEngine->GetBuilder();
    const int nCentreY = (rect.top + rect.bottom) / 2;
    // The located-symbol tests take the rectangle by reference.
    CRect probe = rect;
    // The kinds placed in the staff nearest to the phrase keep cursor 0.
    auto inNearestStaff = [&](auto add) {
        // The caller's staff choice is saved and restored around the addition, so the next phrase
        // starts from the same staff. The callback returns its outcome instead of leaving early,
        // which keeps the push and pop paired.
        builder.PushCursors();
        builder.SelectStaffNearestY(OCR_TEXT_CURSOR, nCentreY);
        const bool bMade = add();
        builder.PopCursors();
        return bMade;
    };

    switch (nKind) {
    case CAccelerandoChunkData::TAG: {
        CAccelerandoChunkData* pLine = builder.AddAccelerando(OCR_TEXT_CURSOR, rect, v);
        if (pLine != nullptr)
            pLine->ChangeUncommonName(builder.GetRecorder(), strDisplay);
        return pLine != nullptr;
    }
    case CAll8ChunkData::TAG:
        // The sign has already been located as a symbol, so the words are used up without adding a
        // second one.
        if (pLocMgrs != nullptr && pLocMgrs->IsInOttava(rect))
            return true;
        return inNearestStaff([&] {
            CAll8ChunkData* pOttava = builder.AddOttava(OCR_TEXT_CURSOR, rect);
            // A value of 0 leaves the kind that AddOttava chose.
            if (pOttava != nullptr && v != 0)
                pOttava->SetKind(v);
            return pOttava != nullptr;
        });
    case CCrescendoChunkData::TAG:
        return inNearestStaff([&] {
            CCrescendoChunkData* pLine = builder.AddCrescendoLine(OCR_TEXT_CURSOR, rect, v);
            if (pLine != nullptr)
                pLine->ChangeUncommonName(builder.GetRecorder(), strDisplay);
            return pLine != nullptr;
        });
    case TAG_DYNAMICS:
        if (pLocMgrs != nullptr && pLocMgrs->IsDynamicOrPedal(probe))
            return true;
        return inNearestStaff([&] { return builder.AddDynamic(OCR_TEXT_CURSOR, rect, v) != nullptr; });
    case CJumpChunk::TAG: {
        if (builder.AddJump(OCR_TEXT_CURSOR, rect, v) != nullptr)
            return true;
        // With a measure there, its barline holds the jump already.
        int nOffset = 0;
        // Without a measure at this position the result is false, and the phrase can still become
        // text.
        return builder.LocateMeasure(OCR_TEXT_CURSOR, builder.ToUnits(rect.CenterPoint().x), nOffset) != nullptr;
    }
    case TAG_TEMPO_SYMBOL:
        return builder.AddTempoSymbol(OCR_TEXT_CURSOR, rect, v) != nullptr;
    case TAG_TRILL:
        if (pLocMgrs != nullptr && pLocMgrs->m_trill.Intersects(rect))
            return true;
        return builder.AddTrillLine(OCR_TEXT_CURSOR, rect) != nullptr;
    // A kind found in the table but not handled above stays ordinary text.
    default:
        return false;
    }
}

// Places the line as one verse under the notes of the staff above it. False hands the line on to
// the free text; true ends it, even where nothing was placed.
bool COcrInterpreter::AddLyrics(COcrSymbolList& line, int y, CLocMgrSet* pLocMgrs)
{
    CPageScoreBuilder& builder = *m_pEngine->GetBuilder();
    if (!builder.SelectStaffAboveY(OCR_TEXT_CURSOR, y))
        return false;
    TBuilderStaff& staff = *builder.GetCursorStaff(OCR_TEXT_CURSOR);
    const int nStaffHeight = staff.box.bottom - staff.box.top;
    if (!RecogSettingBool(SETTING_LYRICS_OUTSIDE_SYSTEMS) && staff.IsLastOfLine())
        return false;
    // The first verse is measured from the staff, the later ones from the verse before. With a
    // staff 40 high, the first may lie up to 120 below it and each next one up to 80 below the
    // last.
    if (staff.nVerseCount == 0) {
        if (y - staff.box.bottom > 3 * nStaffHeight)
            return false;
    } else if (y - staff.nLastVerseY > 2 * nStaffHeight || staff.nVerseCount >= OCR_MOST_VERSES) {
        return false;
    }
    const CString joined = line.JoinedText();
    // Very short lines need a hyphen or an extender to pass as lyrics: five characters without
    // either go to the free text.
    if (joined.GetLength() < 6 && joined.FindOneOf("-_") < 0)
        return false;
    // A line without a single letter ends here and does not become free text.
    if (std::none_of(line.begin(), line.end(),
                     [](const COcrSymbolResult& word) { return HasOcrLetter(word.Recognized); }))
        return true;

    // The syllable pieces: each word split at hyphens, extenders and blanks.
    std::vector<COcrSymbolResult> pieces;
    CGuitarChunkData chord;
    for (const COcrSymbolResult& word : line) {
        if (word.bInserted)
            continue;
        CRect probe = word.Rect;
        if (pLocMgrs != nullptr && pLocMgrs->IsDynamicOrPedalText(probe, word.Recognized))
            continue;
        if (word.Recognized.FindOneOf(OCR_NON_LYRIC_CHARACTERS) >= 0)
            continue;
        // Words of one or two characters skip the chord test, so a short syllable that also reads
        // as a chord name is kept.
        if (word.Recognized.GetLength() > 2 && ParsesAsChord(word.Recognized, chord))
            continue;
        COcrSymbolResult clean = word;
        clean.Recognized.Replace("~", "");
        for (const COcrSymbolResult& piece : clean.SplitAtCharacters("-_ "))
            pieces.push_back(piece);
    }
    // Every word was filtered out above, so the line is finished with no verse used.
    if (pieces.empty())
        return true;
    // A lone piece is not taken as a verse and goes to the free text.
    if (pieces.size() == 1)
        return false;

    // The verse is claimed only after all the refusals above, so a rejected line uses up no number
    // and does not move the height that the next verse is measured from.
    const int nVerse = staff.nVerseCount;
    ++staff.nVerseCount;
    staff.nLastVerseY = y;

    const std::vector<CVerticalEventChunk*> events = builder.CollectVerticalEvents(OCR_TEXT_CURSOR);
    size_t nStart = 0;
    CVerticalEventChunk* pPrevious = nullptr;
    CVerticalEventChunk* pFirstPlaced = nullptr;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const COcrSymbolResult& piece = pieces[i];
        char chSeparator = ' ';
        // A hyphen belongs to the piece before it: "la", "-", "lu" stores "la" with the separator
        // '-', and the loop goes on with "lu".
        if (i + 1 < pieces.size() && pieces[i + 1].Recognized == "-") {
            chSeparator = '-';
            ++i;
        }
        const bool bExtender = piece.Recognized == "_";
        // An extender is matched by its right end, where the held syllable stops, and a syllable
        // by its centre.
        const int nAnchor = bExtender ? piece.Rect.right : piece.Rect.left + piece.Rect.Width() / 2;
        const int nFound = FindLyricEvent(events, nStart, piece.Rect, nAnchor);
        if (nFound >= 0) {
            CVerticalEventChunk* pEvent = events[static_cast<size_t>(nFound)];
            if (pEvent == pPrevious) {
                // Two pieces under one note make one syllable.
                const tagLyric old = pEvent->GetLyric(nVerse);
                // The old separator goes between the two parts: "la" with '-' followed by "lu"
                // becomes "la-lu", and the new separator then applies to the whole.
                pEvent->StoreLyric(tagLyric(old.text + old.separator + piece.Recognized, chSeparator, nVerse),
                                   nVerse);
            } else {
                pEvent->StoreLyric(tagLyric(piece.Recognized, chSeparator, nVerse), nVerse);
            }
            if (pFirstPlaced == nullptr)
                pFirstPlaced = pEvent;
            // The next search starts at this same event, not after it, which is what allows two
            // pieces to meet under one note.
            nStart = static_cast<size_t>(nFound);
            pPrevious = pEvent;
            continue;
        }
        // A miss moves the start back by one event, so the next piece may also reach the event
        // before the last one found.
        if (nStart > 0)
            --nStart;
        // A syllable under no note is dropped; an extender is followed up only once some syllable
        // has been placed.
        if (!bExtender || pPrevious == nullptr)
            continue;
        // An extender under no note runs on to the next note, or at the
        // staff's end marks the last syllable.
        if (CVerticalEventChunk* pNext = pPrevious->GetNextEvent(FALSE, FALSE)) {
            pNext->StoreLyric(tagLyric("_", ' ', nVerse), nVerse);
            // Moving on to this event lets a further extender continue from here.
            pPrevious = pNext;
        } else {
            tagLyric last = pPrevious->GetLyric(nVerse);
            last.separator = '_';
            pPrevious->StoreLyric(last, nVerse);
        }
    }

    // The first verse's height, once per staff and page, in the first of
    // its measures that lies on this page.
    if (nVerse == 0 && pFirstPlaced != nullptr) {
        CMeasure* pMeasure = pFirstPlaced->GetMeasure();
        CMeasure* pOnPage = pMeasure;
        while (pOnPage != nullptr && !builder.IsPageSystem(pOnPage))
            pOnPage = pOnPage->GetPreviousInStaff();
        // If no earlier measure lies on this page, the first syllable's own measure takes the
        // value.
        if (pOnPage != nullptr)
            pMeasure = pOnPage;
        pMeasure->SetParamRecorded(builder.GetRecorder(), CMeasure::paramLayoutWord, staff.VerticalPosition(y));
    }
    return true;
}

// Gathers the words still unplaced into blocks and hands each to CloseTextBlock. A skipped word
// does not close the block, so its neighbours still join if the distance between them is small
// enough.
void COcrInterpreter::AddFreeText(COcrSymbolList& line, int y, int nFontSize, bool bItalic, CLocMgrSet* pLocMgrs)
{
    CPageScoreBuilder& builder = *m_pEngine->GetBuilder();
    int nTallest = 0;
    for (const COcrSymbolResult& word : line)
        nTallest = std::max(nTallest, static_cast<int>(word.Rect.Height()));
    // Words already placed count for the tallest too. With a tallest word of 12, a space of more
    // than 24 starts a new block.
    const int nGap = 2 * nTallest;
    // The staff is chosen anew because AddLyrics may have left the cursor on another one.
    builder.SelectStaffNotAboveY(OCR_TEXT_CURSOR, y);
    const bool bChordTests = !RecogSettingBool(SETTING_SUPPRESS_CHORD_SYMBOLS);

    CString strBlock;
    CRect rcBlock;
    for (const COcrSymbolResult& word : line) {
        if (word.bInserted)
            continue;
        if (pLocMgrs != nullptr && pLocMgrs->m_fingering.CoversEntry(word.Rect))
            continue;
        if (bChordTests && IsClaimedByChordDiagram(pLocMgrs, word, builder))
            continue;
        if (!strBlock.IsEmpty() && word.Rect.left > rcBlock.right + nGap)
            CloseTextBlock(strBlock, rcBlock, false, nFontSize, bItalic, pLocMgrs);
        CString text = word.Recognized;
        text.Replace("~", "");
        strBlock += text;
        strBlock += " ";
        // While the block is still empty, the union is simply the first word's rectangle.
        rcBlock.UnionRect(rcBlock, word.Rect);
    }
    // The last block is still open after the loop; an empty one adds nothing.
    CloseTextBlock(strBlock, rcBlock, true, nFontSize, bItalic, pLocMgrs);
}

// Ends a block: tries it as a known phrase first, since joined words may match now, and otherwise
// adds it as text if it is long enough. Both references are cleared in every case, ready for the
// next block.
void COcrInterpreter::CloseTextBlock(CString& strBlock, CRect& rcBlock, bool bFinal, int nFontSize, bool bItalic,
                                     CLocMgrSet* pLocMgrs)
{
    strBlock.TrimLeft();
    strBlock.TrimRight();
    if (!strBlock.IsEmpty() && !AddScoreText(strBlock, rcBlock, pLocMgrs)) {
        // A block cut off at a gap needs two characters; the line's last
        // block two letters or digits.
        const bool bText = HasOcrLetter(strBlock) &&
                           (bFinal ? CountOcrLettersAndDigits(strBlock) >= 2 : strBlock.GetLength() >= 2);
        if (bText)
            m_pEngine->GetBuilder()->AddText(OCR_TEXT_CURSOR, rcBlock, strBlock, nFontSize, bItalic ? 1 : 0);
    }
    strBlock.Empty();
    rcBlock.SetRectEmpty();
}

} // namespace tv
