#pragma once
// The music of a page in one form, whether it comes from a generated page's
// truth file (Tools/pagegen/pieces.py) or from the score recognition made
// of the page, and how far the two agree. Free of the test framework: the
// page recognition benchmark scores its pages with it.
//
// Staves are counted from the top of the page's systems (0 the top staff),
// measures from the page's first (1), onsets from the measure's start and
// durations in 48ths of a quarter, exact for 32nd notes, dots and triplets.
// Ties and slurs are placed by the notes they join.

#include "Mac/MacMFC/String.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TextChunk.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tv::test {

constexpr int PAGE_TICKS_PER_QUARTER = 48;

// The lines of a recognised part, each with its systems: the measure
// columns split off a line are kept with the one before.
inline std::vector<std::vector<const CSystem*>> RecognisedLines(const CSystemManager& systems)
{
    std::vector<std::vector<const CSystem*>> lines;
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem* pSystem = systems.GetSystem(k);
        if (k == 0 || !pSystem->IsKeptWithPrevious())
            lines.emplace_back();
        lines.back().push_back(pSystem);
    }
    return lines;
}

inline int CountRecognisedLines(const CSystemManager& systems)
{
    return static_cast<int>(RecognisedLines(systems).size());
}

// A note head or a rest.
struct TPageSymbol {
    int nStaff = 0;
    int nMeasure = 0;
    int nOnset = 0;      // ticks from the measure's start
    int nDuration = 0;   // ticks
    bool bRest = false;
    int nStep = -1;      // 0 C .. 6 B; -1 for a rest
    int nOctave = 0;     // 4 holds middle C
    int nAlter = 0;      // -1 flat, 1 sharp
};

inline int PageDiatonic(const TPageSymbol& s)
{
    return s.nOctave * 7 + s.nStep;
}

// What a staff opens the page with, and its measures there.
struct TPageStaff {
    int nClef = 0;   // a CClefChunk kind; 0 none
    int nFifths = 0;   // sharps above 0, flats below
    int nTimeNumerator = 0;   // 0: no time signature
    int nTimeDenominator = 0;
    int nMeasures = 0;
};

// A tie by the head it leaves.
struct TPageTie {
    int nStaff = 0;
    int nMeasure = 0;
    int nOnset = 0;
    int nDiatonic = 0;   // 7 * octave + step

    friend auto operator<=>(const TPageTie&, const TPageTie&) = default;
};

// A slur by the onsets of its first and last notes (on the first one's
// staff).
struct TPageSlur {
    int nStaff = 0;
    int nMeasure = 0;
    int nOnset = 0;
    int nEndMeasure = 0;
    int nEndOnset = 0;

    friend auto operator<=>(const TPageSlur&, const TPageSlur&) = default;
};

struct TPageContent {
    int nSystems = 0;   // lines of the page
    std::vector<TPageStaff> staves;
    std::vector<TPageSymbol> symbols;
    // Whether ties and slurs are known: truth files written before they
    // were recorded give none.
    bool bSpanners = false;
    std::vector<TPageTie> ties;
    std::vector<TPageSlur> slurs;
    // A truth's text items (title, tempo words, lyric syllables); of a
    // recognised page every word its texts, tempo words and lyrics hold.
    std::vector<std::string> texts;
};

// A generated page's truth file.
struct TPageTruth {
    bool bValid = false;
    QString strKind;   // single, piano, four, melody, duo, grand
    QString strEngraver;   // lilypond or verovio; empty on the first kinds' pages
    QString strVariant;
    bool bNoisy = false;
    int nDpi = 0;
    TPageContent content;
};

// A duration in ticks as written: its undotted value and its dots; value 0
// when no note of up to three dots lasts that long.
struct TWrittenValue {
    int nValue = 0;
    int nDots = 0;

    friend bool operator==(const TWrittenValue&, const TWrittenValue&) = default;
};

inline TWrittenValue PageWrittenValue(int nTicks)
{
    // A 64th note lasts 3 ticks; values are powers of two of it.
    constexpr int SHORTEST = PAGE_TICKS_PER_QUARTER / 16;
    for (int nDots = 0; nDots <= 3 && nTicks > 0; ++nDots) {
        const int nWhole = (2 << nDots) - 1;   // the dotted note in lengths of its last dot
        if ((nTicks << nDots) % nWhole != 0)
            continue;
        const int nValue = (nTicks << nDots) / nWhole;
        const int nUnits = nValue / SHORTEST;
        if (nValue % SHORTEST == 0 && (nUnits & (nUnits - 1)) == 0)
            return {nValue, nDots};
    }
    return {};
}

// How the truth's notes were read (see CompareNoteFigures); counts add up.
struct TNoteFigures {
    int nNotes = 0;
    int nMatched = 0;
    int nHeadsRight = 0;
    int nDotsRight = 0;
    int nValuesRight = 0;
    int nNotesRight = 0;
    int nDotted = 0;   // matched notes with dots
    int nDottedRight = 0;

    TNoteFigures& operator+=(const TNoteFigures& other)
    {
        nNotes += other.nNotes;
        nMatched += other.nMatched;
        nHeadsRight += other.nHeadsRight;
        nDotsRight += other.nDotsRight;
        nValuesRight += other.nValuesRight;
        nNotesRight += other.nNotesRight;
        nDotted += other.nDotted;
        nDottedRight += other.nDottedRight;
        return *this;
    }
};

// Matched and unmatched counts of one comparison; they add up over pages.
struct TPageAgreement {
    int nMatched = 0, nTruth = 0, nFound = 0;   // on staff, measure, onset, pitch and duration
    int nPitchMatched = 0;                      // on staff, measure, onset and pitch
    int nRhythmMatched = 0;                     // on staff, measure, onset and duration
    int nStaves = 0, nClefsRight = 0, nKeysRight = 0, nTimesRight = 0, nMeasureCountsRight = 0;
    int nPages = 0, nStaffCountsRight = 0, nSystemCountsRight = 0;
    int nTexts = 0, nTextsRead = 0;   // true text items, and those whose words were all read
    int nWordsFound = 0, nWordsTrue = 0;   // recognised words, and those that are a word of a true item
    // Of the pages whose ties and slurs are known (nSpannerPages): true,
    // recognised and matched ones.
    int nSpannerPages = 0;
    int nTies = 0, nTiesFound = 0, nTiesMatched = 0;
    int nSlurs = 0, nSlursFound = 0, nSlursMatched = 0;
    TNoteFigures notes;

    TPageAgreement& operator+=(const TPageAgreement& other)
    {
        nMatched += other.nMatched;
        nTruth += other.nTruth;
        nFound += other.nFound;
        nPitchMatched += other.nPitchMatched;
        nRhythmMatched += other.nRhythmMatched;
        nStaves += other.nStaves;
        nClefsRight += other.nClefsRight;
        nKeysRight += other.nKeysRight;
        nTimesRight += other.nTimesRight;
        nMeasureCountsRight += other.nMeasureCountsRight;
        nPages += other.nPages;
        nStaffCountsRight += other.nStaffCountsRight;
        nSystemCountsRight += other.nSystemCountsRight;
        nTexts += other.nTexts;
        nTextsRead += other.nTextsRead;
        nWordsFound += other.nWordsFound;
        nWordsTrue += other.nWordsTrue;
        nSpannerPages += other.nSpannerPages;
        nTies += other.nTies;
        nTiesFound += other.nTiesFound;
        nTiesMatched += other.nTiesMatched;
        nSlurs += other.nSlurs;
        nSlursFound += other.nSlursFound;
        nSlursMatched += other.nSlursMatched;
        notes += other.notes;
        return *this;
    }
};

inline double PageRatio(int nPart, int nWhole)
{
    return nWhole > 0 ? static_cast<double>(nPart) / nWhole : 0.0;
}

// F1 of nMatched symbols among nTruth true and nFound recognised ones; 1
// when both are empty.
inline double PageF1(int nMatched, int nTruth, int nFound)
{
    if (nTruth + nFound == 0)
        return 1.0;
    return 2.0 * nMatched / (nTruth + nFound);
}

inline int PageClefKind(const QString& strClef)
{
    if (strClef == QLatin1String("treble"))
        return CClefChunk::kindTreble;
    if (strClef == QLatin1String("bass"))
        return CClefChunk::kindBass;
    if (strClef == QLatin1String("alto"))
        return CClefChunk::kindAlto;
    return 0;
}

inline int PageTicks(double dQuarters)
{
    return static_cast<int>(std::lround(dQuarters * PAGE_TICKS_PER_QUARTER));
}

// Reads a truth file; bValid stays false when it is not one (a staff
// facts file of Tests/data/pages, say, or no JSON at all).
inline TPageTruth ReadPageTruth(const QString& path)
{
    TPageTruth truth;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return truth;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (!root.contains(QLatin1String("notes")) || !root.contains(QLatin1String("staves")))
        return truth;
    truth.strKind = root[QLatin1String("kind")].toString();
    truth.strEngraver = root[QLatin1String("engraver")].toString();
    truth.strVariant = root[QLatin1String("variant")].toString();
    truth.bNoisy = root[QLatin1String("noisy")].toBool();
    truth.nDpi = root[QLatin1String("dpi")].toInt();
    TPageContent& content = truth.content;
    content.nSystems = static_cast<int>(root[QLatin1String("systems")].toArray().size());
    for (const QJsonValue& value : root[QLatin1String("staves")].toArray()) {
        const QJsonObject staff = value.toObject();
        TPageStaff entry;
        entry.nClef = PageClefKind(staff[QLatin1String("clef")].toString());
        entry.nFifths = staff[QLatin1String("key")].toInt();
        const QStringList time = staff[QLatin1String("time")].toString().split(QLatin1Char('/'));
        if (time.size() == 2) {
            entry.nTimeNumerator = time[0].toInt();
            entry.nTimeDenominator = time[1].toInt();
        }
        entry.nMeasures = staff[QLatin1String("measures")].toInt();
        content.staves.push_back(entry);
    }
    for (const QJsonValue& value : root[QLatin1String("notes")].toArray()) {
        const QJsonObject note = value.toObject();
        TPageSymbol symbol;
        symbol.nStaff = note[QLatin1String("staff")].toInt();
        symbol.nMeasure = note[QLatin1String("measure")].toInt();
        symbol.nOnset = PageTicks(note[QLatin1String("onset")].toDouble());
        symbol.nDuration = PageTicks(note[QLatin1String("duration")].toDouble());
        symbol.bRest = note[QLatin1String("rest")].toBool();
        if (!symbol.bRest) {
            const QString strStep = note[QLatin1String("step")].toString();
            symbol.nStep = strStep.isEmpty() ? -1 : static_cast<int>(std::string("CDEFGAB").find(strStep.at(0).toLatin1()));
            symbol.nOctave = note[QLatin1String("octave")].toInt();
            symbol.nAlter = note[QLatin1String("alter")].toInt();
            if (note[QLatin1String("tie")].toBool())
                content.ties.push_back({symbol.nStaff, symbol.nMeasure, symbol.nOnset, PageDiatonic(symbol)});
        }
        content.symbols.push_back(symbol);
    }
    content.bSpanners = root.contains(QLatin1String("slurs"));
    for (const QJsonValue& value : root[QLatin1String("slurs")].toArray()) {
        const QJsonObject slur = value.toObject();
        content.slurs.push_back({slur[QLatin1String("staff")].toInt(), slur[QLatin1String("measure")].toInt(),
                                 PageTicks(slur[QLatin1String("onset")].toDouble()),
                                 slur[QLatin1String("end_measure")].toInt(),
                                 PageTicks(slur[QLatin1String("end_onset")].toDouble())});
    }
    for (const QJsonValue& value : root[QLatin1String("texts")].toArray())
        content.texts.push_back(value.toObject()[QLatin1String("text")].toString().toStdString());
    truth.bValid = true;
    return truth;
}

// The key signature as a count of fifths; 0 without one.
inline int PageFifths(const CKeySignatureChunk* pKey)
{
    if (pKey == nullptr)
        return 0;
    return (pKey->GetKind() & CKeySignatureChunk::KIND_FLATS) != 0 ? -pKey->GetCount() : pKey->GetCount();
}

// Where the slurs of a recognised page start and end, as their anchors
// are met.
using TPageSlurEnds = std::map<const CSlurChunkData*, TPageSlur>;

// The notes and rests of one staff's measure, added to the page with the
// ties that leave its heads; slurs note the ends anchored on its stems.
inline void AddMeasureSymbols(const CMeasure& measure, int nStaff, int nMeasure, TPageContent& page,
                              TPageSlurEnds* pSlurs = nullptr)
{
    constexpr double TIME_PER_TICK = static_cast<double>(WHOLE_NOTE_DURATION) / (4 * PAGE_TICKS_PER_QUARTER);
    for (const auto& pChunk : measure.GetChunks()) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
        if (pEvent == nullptr || pEvent->IsGrace())
            continue;
        const int nOnset = static_cast<int>(std::lround(pEvent->GetTime() / TIME_PER_TICK));
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice == nullptr)
                continue;
            TPageSymbol symbol;
            symbol.nStaff = nStaff;
            symbol.nMeasure = nMeasure;
            symbol.nOnset = nOnset;
            symbol.nDuration = static_cast<int>(std::lround(pVoice->GetDuration(FALSE) / TIME_PER_TICK));
            if (IsA<CRestChunk>(pVoice)) {
                symbol.bRest = true;
                page.symbols.push_back(symbol);
            } else if (const auto* pStem = TagCast<CStemChunk>(pVoice)) {
                for (const CNoteChunk* pHead : pStem->GetHeads()) {
                    symbol.nStep = pHead->GetDiatonic() % 7;
                    symbol.nOctave = pHead->GetDiatonic() / 7 - 1;
                    symbol.nAlter = pHead->GetAlteration();
                    page.symbols.push_back(symbol);
                    if (pHead->GetTie(CNoteChunk::TIE_OUTGOING) != nullptr)
                        page.ties.push_back({nStaff, nMeasure, nOnset, PageDiatonic(symbol)});
                }
                for (int i = 0; pSlurs != nullptr && pStem->GetSlur(i) != nullptr; ++i) {
                    const CSlurChunkData* pSlur = pStem->GetSlur(i);
                    TPageSlur& slur = (*pSlurs)[pSlur];
                    if (pSlur->GetAnchors().front() == pStem)
                        slur = {nStaff, nMeasure, nOnset, slur.nEndMeasure, slur.nEndOnset};
                    if (pSlur->GetAnchors().back() == pStem) {
                        slur.nEndMeasure = nMeasure;
                        slur.nEndOnset = nOnset;
                    }
                }
            }
        }
    }
}

// The words of one measure's texts, tempo words and lyrics, added to the
// page.
inline void AddMeasureWords(const CMeasure& measure, TPageContent& page)
{
    const auto addWords = [&page](const std::string& text) {
        const QStringList words = QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words)
            page.texts.push_back(word.toStdString());
    };
    for (const auto& pChunk : measure.GetChunks()) {
        if (const auto* pText = TagCast<CTextChunk>(pChunk.get())) {
            for (int i = 0; i < pText->GetText().GetCount(); ++i)
                addWords(QString::fromStdU32String(pText->GetText().GetItem(i)).toStdString());
        } else if (const auto* pTempo = TagCast<CTempoSymbolChunk>(pChunk.get())) {
            addWords(pTempo->HasText() ? std::string(pTempo->GetUncommonName().GetString())
                                       : std::string(CTempoSymbolChunk::GetWord(pTempo->GetKind())));
        } else if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get())) {
            for (int i = 0; i < pEvent->GetLyricCount(); ++i) {
                const tagLyric lyric = pEvent->GetLyric(i);
                if (!lyric.empty)
                    addWords(lyric.text.GetString());
            }
        }
    }
}

// What recognition made of each page of a score, by page image path. A
// system of the score is one measure; one whose left barline does not keep
// it with the one before starts a line of its page. Each system belongs to
// the page its first shown measure was found on; a slur, to the page of
// its first note when its last is on the same page.
inline std::map<std::string, TPageContent> SummarizeRecognizedPages(const CScore& score)
{
    std::map<std::string, TPageContent> pages;
    std::map<std::string, TPageSlurEnds> slurs;
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CPart& part = *score.GetPart(p);
        const CSystemManager& systems = *part.GetSystemManager();
        std::map<std::string, int> measuresOnPage;
        std::string strPage;
        for (int k = 0; k < systems.GetSystemCount(); ++k) {
            const CSystem& system = *systems.GetSystem(k);
            const CMeasure* pFirst = system.GetFirstShownMeasure();
            CString strPath;
            int nPage = 0;
            const std::string strBefore = strPage;
            if (pFirst != nullptr && pFirst->GetImageRegion().IsSet()
                && part.GetPageImageInfo(pFirst->GetImageRegion().page, strPath, nPage))
                strPage = strPath.GetString();
            TPageContent& page = pages[strPage];
            if (k == 0 || strPage != strBefore || !system.IsKeptWithPrevious())
                ++page.nSystems;
            const int nMeasure = ++measuresOnPage[strPage];
            int nStaff = 0;
            for (int s = 0; s < system.GetMeasureCount(); ++s) {
                const CMeasure* pMeasure = system.GetMeasure(s);
                if (pMeasure == nullptr || !pMeasure->IsShown() || pMeasure->GetStaff() == nullptr
                    || pMeasure->GetStaff()->IsOssia())
                    continue;
                if (static_cast<int>(page.staves.size()) <= nStaff)
                    page.staves.resize(static_cast<size_t>(nStaff) + 1);
                TPageStaff& staff = page.staves[static_cast<size_t>(nStaff)];
                if (staff.nMeasures++ == 0) {
                    const CClefChunk* pClef = pMeasure->GetStartClef();
                    staff.nClef = pClef != nullptr ? pClef->GetKind() : 0;
                    staff.nFifths = PageFifths(pMeasure->GetKeySignature());
                    // A common or cut time symbol counts as its meter, as the truth lists it.
                    if (const CTimeSignatureChunk* pTime = pMeasure->GetTimeSignature())
                        std::tie(staff.nTimeNumerator, staff.nTimeDenominator) = pTime->GetMeter();
                }
                AddMeasureSymbols(*pMeasure, nStaff, nMeasure, page, &slurs[strPage]);
                AddMeasureWords(*pMeasure, page);
                ++nStaff;
            }
        }
    }
    for (auto& [strPage, page] : pages) {
        page.bSpanners = true;
        for (const auto& [pSlur, slur] : slurs[strPage]) {
            if (slur.nMeasure > 0 && slur.nEndMeasure > 0)
                page.slurs.push_back(slur);
        }
        std::sort(page.slurs.begin(), page.slurs.end());
    }
    return pages;
}

// How many items of two lists agree on the key, each item matched once.
template <typename Item, typename Key>
int CountPageMatches(const std::vector<Item>& truth, const std::vector<Item>& found, Key key)
{
    std::map<decltype(key(Item{})), int> counts;
    for (const Item& symbol : truth)
        ++counts[key(symbol)];
    int nMatched = 0;
    for (const Item& symbol : found) {
        auto it = counts.find(key(symbol));
        if (it != counts.end() && it->second > 0) {
            --it->second;
            ++nMatched;
        }
    }
    return nMatched;
}

// The truth's notes (rests aside) against the recognised heads: a note is
// matched by a head at its staff, measure and onset, each head used once,
// a head of the note's pitch and duration first, then one of its staff
// position, then the rest of the onset's heads in pitch order. Over the
// matched notes: heads at the right staff position, the right dot count
// (also counted over the dotted notes alone), the right written value
// (flags or beams) and the notes whose duration, dots, staff position and
// alteration are all right.
inline TNoteFigures CompareNoteFigures(const TPageContent& truth, const TPageContent& found)
{
    using TOnset = std::tuple<int, int, int>;
    const auto onsetOf = [](const TPageSymbol& s) { return TOnset{s.nStaff, s.nMeasure, s.nOnset}; };
    // Each onset's heads, highest first.
    std::map<TOnset, std::vector<const TPageSymbol*>> truthHeads, foundHeads;
    for (const TPageSymbol& s : truth.symbols)
        if (!s.bRest)
            truthHeads[onsetOf(s)].push_back(&s);
    for (const TPageSymbol& s : found.symbols)
        if (!s.bRest)
            foundHeads[onsetOf(s)].push_back(&s);
    TNoteFigures figures;
    for (auto& [onset, notes] : truthHeads) {
        figures.nNotes += static_cast<int>(notes.size());
        auto it = foundHeads.find(onset);
        if (it == foundHeads.end())
            continue;
        std::vector<const TPageSymbol*>& heads = it->second;
        const auto higher = [](const TPageSymbol* a, const TPageSymbol* b) { return PageDiatonic(*a) > PageDiatonic(*b); };
        std::stable_sort(notes.begin(), notes.end(), higher);
        std::stable_sort(heads.begin(), heads.end(), higher);
        std::vector<const TPageSymbol*> pairedWith(notes.size(), nullptr);
        std::vector<bool> used(heads.size(), false);
        const auto pair = [&](const auto& fits) {
            for (size_t n = 0; n < notes.size(); ++n)
                for (size_t h = 0; h < heads.size() && pairedWith[n] == nullptr; ++h)
                    if (!used[h] && fits(*notes[n], *heads[h])) {
                        pairedWith[n] = heads[h];
                        used[h] = true;
                    }
        };
        pair([](const TPageSymbol& t, const TPageSymbol& f) {
            return PageDiatonic(t) == PageDiatonic(f) && t.nDuration == f.nDuration;
        });
        pair([](const TPageSymbol& t, const TPageSymbol& f) { return PageDiatonic(t) == PageDiatonic(f); });
        pair([](const TPageSymbol&, const TPageSymbol&) { return true; });
        for (size_t n = 0; n < notes.size(); ++n) {
            const TPageSymbol* pHead = pairedWith[n];
            if (pHead == nullptr)
                continue;
            const TPageSymbol& note = *notes[n];
            const TWrittenValue written = PageWrittenValue(note.nDuration);
            const TWrittenValue read = PageWrittenValue(pHead->nDuration);
            const bool bHead = PageDiatonic(note) == PageDiatonic(*pHead);
            const bool bDots = read.nValue != 0 && read.nDots == written.nDots;
            ++figures.nMatched;
            figures.nHeadsRight += bHead ? 1 : 0;
            figures.nDotsRight += bDots ? 1 : 0;
            figures.nValuesRight += read.nValue != 0 && read.nValue == written.nValue ? 1 : 0;
            figures.nNotesRight +=
                bHead && bDots && note.nDuration == pHead->nDuration && note.nAlter == pHead->nAlter ? 1 : 0;
            figures.nDotted += written.nDots > 0 ? 1 : 0;
            figures.nDottedRight += written.nDots > 0 && bDots ? 1 : 0;
        }
    }
    return figures;
}

inline TPageAgreement ComparePage(const TPageContent& truth, const TPageContent& found)
{
    const auto pitch = [](const TPageSymbol& s) {
        return std::make_tuple(s.bRest, s.nStep, s.nOctave, s.bRest ? 0 : s.nAlter);
    };
    TPageAgreement a;
    a.nTruth = static_cast<int>(truth.symbols.size());
    a.nFound = static_cast<int>(found.symbols.size());
    a.nMatched = CountPageMatches(truth.symbols, found.symbols, [&pitch](const TPageSymbol& s) {
        return std::tuple_cat(std::make_tuple(s.nStaff, s.nMeasure, s.nOnset, s.nDuration), pitch(s));
    });
    a.nPitchMatched = CountPageMatches(truth.symbols, found.symbols, [&pitch](const TPageSymbol& s) {
        return std::tuple_cat(std::make_tuple(s.nStaff, s.nMeasure, s.nOnset), pitch(s));
    });
    a.nRhythmMatched = CountPageMatches(truth.symbols, found.symbols, [](const TPageSymbol& s) {
        return std::make_tuple(s.nStaff, s.nMeasure, s.nOnset, s.nDuration);
    });
    a.nStaves = static_cast<int>(truth.staves.size());
    for (size_t i = 0; i < truth.staves.size() && i < found.staves.size(); ++i) {
        const TPageStaff& t = truth.staves[i];
        const TPageStaff& f = found.staves[i];
        a.nClefsRight += t.nClef == f.nClef ? 1 : 0;
        a.nKeysRight += t.nFifths == f.nFifths ? 1 : 0;
        a.nTimesRight += t.nTimeNumerator == f.nTimeNumerator && t.nTimeDenominator == f.nTimeDenominator ? 1 : 0;
        a.nMeasureCountsRight += t.nMeasures == f.nMeasures ? 1 : 0;
    }
    a.nPages = 1;
    a.nStaffCountsRight = truth.staves.size() == found.staves.size() ? 1 : 0;
    a.nSystemCountsRight = truth.nSystems == found.nSystems ? 1 : 0;
    a.notes = CompareNoteFigures(truth, found);
    a.nTexts = static_cast<int>(truth.texts.size());
    std::vector<std::string> truthWords;
    for (const std::string& text : truth.texts) {
        const QStringList words = QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        a.nTextsRead += std::all_of(words.begin(), words.end(), [&found](const QString& word) {
            return std::find(found.texts.begin(), found.texts.end(), word.toStdString()) != found.texts.end();
        }) ? 1 : 0;
        for (const QString& word : words)
            truthWords.push_back(word.toStdString());
    }
    const auto same = [](const auto& item) { return item; };
    a.nWordsFound = static_cast<int>(found.texts.size());
    a.nWordsTrue = CountPageMatches(truthWords, found.texts, same);
    if (truth.bSpanners) {
        a.nSpannerPages = 1;
        a.nTies = static_cast<int>(truth.ties.size());
        a.nTiesFound = static_cast<int>(found.ties.size());
        a.nTiesMatched = CountPageMatches(truth.ties, found.ties, same);
        a.nSlurs = static_cast<int>(truth.slurs.size());
        a.nSlursFound = static_cast<int>(found.slurs.size());
        a.nSlursMatched = CountPageMatches(truth.slurs, found.slurs, same);
    }
    return a;
}

} // namespace tv::test
