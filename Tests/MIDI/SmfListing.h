#pragma once
// The listing Tools/smfcheck/smfcheck.py prints of a Standard MIDI File
// (the normal form described in SmfCheckFiles.h), made from the bytes, so
// that a test compares a file it wrote with a fixture's committed listing
// without python. Expects a well-formed file.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace tv::midi_test {

inline std::string SmfHex(const BYTE* p, int n)
{
    std::string text;
    char sz[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(sz, sizeof sz, "%02X", p[i]);
        text += sz;
    }
    return text;
}

inline std::string SmfListing(const BYTE* p, int nLength)
{
    const auto number = [p](int i, int nBytes) {
        int n = 0;
        for (int k = 0; k < nBytes; ++k)
            n = n << 8 | p[i + k];
        return n;
    };
    const auto varLen = [p](int& i) {
        int n = 0;
        while (p[i] & 0x80)
            n = n << 7 | (p[i++] & 0x7F);
        return n << 7 | p[i++];
    };
    std::ostringstream out;
    const int nTracks = number(10, 2);
    out << "format " << number(8, 2) << " division " << number(12, 2) << " tracks " << nTracks << "\n";
    int nChunk = 8 + number(4, 4);
    for (int nTrack = 0; nTrack < nTracks && nChunk + 8 <= nLength; ++nTrack) {
        out << "track " << nTrack << "\n";
        const int nEnd = nChunk + 8 + number(nChunk + 4, 4);
        struct Note {
            int nChannel, nKey, nStart, nLength, nVelocity;
        };
        std::vector<Note> notes;
        std::vector<std::variant<size_t, std::string>> lines;
        std::map<int, std::vector<size_t>> sounding;
        int i = nChunk + 8;
        int nTick = 0;
        BYTE nRunning = 0;
        while (i < nEnd) {
            nTick += varLen(i);
            BYTE nStatus = p[i];
            if (nStatus & 0x80)
                ++i;
            else
                nStatus = nRunning;
            if (nStatus == 0xFF) {
                const int nType = p[i++];
                const int nSize = varLen(i);
                const BYTE type = static_cast<BYTE>(nType);
                lines.emplace_back(std::to_string(nTick) + " FF " + SmfHex(&type, 1) + SmfHex(p + i, nSize));
                i += nSize;
                continue;
            }
            if (nStatus == 0xF0 || nStatus == 0xF7) {
                const int nSize = varLen(i);
                const int nData = nSize > 0 && p[i + nSize - 1] == 0xF7 ? nSize - 1 : nSize;
                lines.emplace_back(std::to_string(nTick) + " F0 " + SmfHex(p + i, nData));
                i += nSize;
                continue;
            }
            nRunning = nStatus;
            const int nKind = nStatus & 0xF0;
            const int nData = nKind == 0xC0 || nKind == 0xD0 ? 1 : 2;
            const int nChannel = nStatus & 0x0F;
            if (nKind == 0x90 && p[i + 1] > 0) {
                sounding[nChannel << 7 | p[i]].push_back(notes.size());
                lines.emplace_back(notes.size());
                notes.push_back({nChannel, p[i], nTick, -1, p[i + 1]});
            } else if ((nKind == 0x80 || nKind == 0x90) && !sounding[nChannel << 7 | p[i]].empty()) {
                std::vector<size_t>& stack = sounding[nChannel << 7 | p[i]];
                notes[stack.back()].nLength = nTick - notes[stack.back()].nStart;
                stack.pop_back();
            } else {
                char sz[3];
                std::snprintf(sz, sizeof sz, "%02X", nStatus);
                lines.emplace_back(std::to_string(nTick) + " " + sz + " " + SmfHex(p + i, nData));
            }
            i += nData;
        }
        for (const auto& line : lines) {
            if (const size_t* pIndex = std::get_if<size_t>(&line)) {
                const Note& note = notes[*pIndex];
                out << "note " << note.nChannel << " " << note.nKey << " " << note.nStart << " "
                    << (note.nLength < 0 ? std::string("open") : std::to_string(note.nLength)) << " "
                    << note.nVelocity << "\n";
            } else {
                std::string text = std::get<std::string>(line);
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                out << text << "\n";
            }
        }
        nChunk = nEnd;
    }
    return out.str();
}

// The division, the tempo map and the chunks of a listing, each chunk's
// lines sorted and the chunks sorted: what a read and a write keep,
// whatever the order of events at one tick, the chunk the tempo map sits in
// and the order of the chunks. Channel prefixes are left out: the writer
// puts one before every instrument name.
inline std::string NormalListing(const std::string& strListing)
{
    std::istringstream in(strListing);
    std::string strLine;
    std::string strDivision;
    std::vector<std::vector<std::string>> chunks;
    // Tempo and meter, which a format-1 document keeps in its first track.
    std::vector<std::string> tempoMap;
    while (std::getline(in, strLine)) {
        if (strLine.rfind("format ", 0) == 0)
            strDivision = strLine.substr(strLine.find(" division "), strLine.find(" tracks ") - strLine.find(" division "));
        else if (strLine.rfind("track ", 0) == 0)
            chunks.emplace_back();
        else if (strLine.find(" FF 51") != std::string::npos || strLine.find(" FF 58") != std::string::npos)
            tempoMap.push_back(strLine);
        else if (!chunks.empty() && strLine.find(" FF 20") == std::string::npos)
            chunks.back().push_back(strLine);
    }
    std::sort(tempoMap.begin(), tempoMap.end());
    for (const std::string& line : tempoMap)
        strDivision += "\n" + line;
    std::vector<std::string> texts;
    for (auto& chunk : chunks) {
        std::sort(chunk.begin(), chunk.end());
        std::string strText;
        for (const std::string& line : chunk)
            strText += line + "\n";
        texts.push_back(strText);
    }
    std::sort(texts.begin(), texts.end());
    std::string strNormal = strDivision + "\n";
    for (const std::string& text : texts)
        strNormal += "--\n" + text;
    return strNormal;
}

} // namespace tv::midi_test
