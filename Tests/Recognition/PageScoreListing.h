#pragma once
// The location test kit: a page's music as lines of text, for exact
// comparison on small pages (figures over many pages are the benchmark's).
// The same listing comes from a truth file (ListPageTruth) and from the
// score recognition made (ListRecognizedPages):
//
//   staff 0: clef 1 key -2 time 2/2
//   m1 s0: 0:2 Eb4 C5 | 96:4. r | 168:8 F#4
//
// one line per staff with what it opens with, then per measure and staff
// each event at its onset (48ths of a quarter) with its value (1 whole ..
// 32, dots after it, tN for other lengths) and its heads as step, accidental
// and octave, or r for a rest; a chord's heads lowest first.

#include "PageTruth.h"

#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tv::test {

// The value of a length in ticks: "4" a quarter, "8." a dotted eighth.
inline std::string ListedValue(int nTicks)
{
    for (const auto& [nBase, pszName] : std::initializer_list<std::pair<int, const char*>>{
             {4 * PAGE_TICKS_PER_QUARTER, "1"}, {2 * PAGE_TICKS_PER_QUARTER, "2"}, {PAGE_TICKS_PER_QUARTER, "4"},
             {PAGE_TICKS_PER_QUARTER / 2, "8"}, {PAGE_TICKS_PER_QUARTER / 4, "16"}, {PAGE_TICKS_PER_QUARTER / 8, "32"}}) {
        if (nTicks == nBase)
            return pszName;
        if (nTicks * 2 == nBase * 3)
            return std::string(pszName) + ".";
        if (nTicks * 4 == nBase * 7)
            return std::string(pszName) + "..";
    }
    return "t" + std::to_string(nTicks);
}

inline std::vector<std::string> ListPageContent(const TPageContent& page)
{
    std::vector<std::string> lines;
    for (size_t s = 0; s < page.staves.size(); ++s) {
        const TPageStaff& staff = page.staves[s];
        std::ostringstream line;
        line << "staff " << s << ": clef " << staff.nClef << " key " << staff.nFifths << " time "
             << staff.nTimeNumerator << "/" << staff.nTimeDenominator;
        lines.push_back(line.str());
    }
    // measure, staff -> onset, length -> heads (pitch order) or a rest
    std::map<std::pair<int, int>, std::map<std::pair<int, int>, std::vector<std::tuple<int, int, int>>>> measures;
    for (const TPageSymbol& symbol : page.symbols) {
        auto& heads = measures[{symbol.nMeasure, symbol.nStaff}][{symbol.nOnset, symbol.nDuration}];
        if (!symbol.bRest)
            heads.emplace_back(symbol.nOctave, symbol.nStep, symbol.nAlter);
    }
    for (auto& [where, events] : measures) {
        std::ostringstream line;
        line << "m" << where.first << " s" << where.second << ":";
        const char* pszSeparator = " ";
        for (auto& [when, heads] : events) {
            line << pszSeparator << when.first << ":" << ListedValue(when.second);
            pszSeparator = " | ";
            if (heads.empty())
                line << " r";
            std::sort(heads.begin(), heads.end());
            for (const auto& [nOctave, nStep, nAlter] : heads)
                line << " " << "CDEFGAB"[std::clamp(nStep, 0, 6)] << (nAlter > 0 ? "#" : nAlter < 0 ? "b" : "")
                     << nOctave;
        }
        lines.push_back(line.str());
    }
    return lines;
}

inline std::vector<std::string> ListPageTruth(const QString& path)
{
    return ListPageContent(ReadPageTruth(path).content);
}

// Each recognised page of the score, by page image path.
inline std::map<std::string, std::vector<std::string>> ListRecognizedPages(const CScore& score)
{
    std::map<std::string, std::vector<std::string>> listings;
    for (const auto& [strPage, content] : SummarizeRecognizedPages(score))
        listings[strPage] = ListPageContent(content);
    return listings;
}

} // namespace tv::test
