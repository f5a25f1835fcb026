#pragma once
// The word list of a page's language that corrects recognised text.
//
// The text engines write a character they could judge only by its shape as
// a shape mark: '*' wide or any, '@' of x-height, '^' as tall as capitals,
// '$' descending; '~' narrow is expanded like them but never dropped. A
// lookup matches such a pattern against the words, allowing spurious marks
// and the common letter confusions. Positions and lengths count bytes, so a
// UTF-8 letter takes two; lower-casing is byte-wise over A to Z.
//
// Filled once by Load on one thread, then only read: the recognition
// workers share one dictionary without locks, so every lookup is const.

#include "Mac/MacMFC/String.h"
#include "Score/LyricCorrection.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace tv {

class OcrWordDictionary : public ILyricDictionary {
public:
    // Where the built-in lists are: ":/dictionaries/" + "en.dic" or "ger.dic".
    static const char* const RESOURCE_FOLDER;
    static const char* const ENGLISH_FILE;
    static const char* const GERMAN_FILE;

    // Adds the white-space separated words of a Qt resource or file, whose
    // syllables are apart by '|'. A missing, unreadable or empty file adds
    // nothing, logs why and returns FALSE, leaving the dictionary unloaded,
    // so that the caller may try again. Once loaded, a second call reads
    // nothing and returns TRUE.
    BOOL Load(const CString& strPath);
    BOOL IsLoaded() const { return m_bLoaded; }

    // Indexes one word as its id, the number of words before it; an empty
    // token is ignored.
    void AddWord(const CString& strToken);

    int GetWordCount() const { return static_cast<int>(m_words.size()); }
    // The word with its '|' marks, and without them.
    const CString& GetWord(int nId) const { return m_words[nId]; }
    const CString& GetPlainWord(int nId) const { return m_plainWords[nId]; }

    // The smallest id of a word of the pattern's length (nSyllables <= 0)
    // or syllable count that agrees with the pattern at every byte but the
    // shape marks, case aside. -1: none, or marks in the pattern while
    // bMarksAllowed is FALSE; -2: matches exist but the pattern holds marks
    // (pCandidates then receives them). An empty pattern answers the word
    // count, an id no caller accepts.
    int FindWord(const CString& strPattern, int nSyllables, BOOL bMarksAllowed,
                 std::vector<int>* pCandidates = nullptr) const;

    // A word for the pattern, dropping spurious marks, trying the letter
    // confusions and filling the remaining marks; on success the pattern
    // holds the matching text, else it is unchanged and the result -1.
    int MatchWord(CString& strPattern, int nSyllables) const;

    // Corrects a verse line in place word by word; a corrected word takes
    // the dictionary's syllable division.
    void CorrectLyricLine(tagLyricLineText& line, CProgressInterface* pProgress) const override;

    // Corrects a text in place, piece by piece between word ends. Two
    // apostrophes become a double quote; numbers stay as they are.
    void CorrectText(CString& strText) const;

    // The pattern itself, then every text made from it by deleting some of
    // its shape marks; the last one holds none.
    static std::vector<CString> DropWildcardVariants(const CString& strPattern);

private:
    // Fills the marks of the pattern from its first one at nPosition, depth
    // first over each mark's alphabet; on success the pattern holds the
    // word's text.
    int ExpandWildcards(CString& strPattern, int nPosition, int nSyllables, BOOL bCapitals) const;

    // For each lower-cased byte: for each position, the ids (ascending) of
    // the words of one length with that byte there.
    using ByteIndex = std::map<BYTE, std::vector<std::vector<int>>>;

    std::vector<CString> m_words;
    std::vector<CString> m_plainWords;
    std::vector<ByteIndex> m_lengthIndex;          // by plain length
    std::vector<std::vector<int>> m_syllableIndex;   // by syllable count
    BOOL m_bLoaded = FALSE;
};

// The word lists of the recognition languages, which the application keeps
// for its lifetime. Requested on one thread before a recognition job
// starts; the job's workers only read what it hands out.
class OcrDictionarySet {
public:
    static constexpr int LANGUAGE_ENGLISH = 0;
    static constexpr int LANGUAGE_GERMAN = 1;

    // The dictionary of the language index, made and loaded from the
    // built-in list on its first request; null for any other index.
    const OcrWordDictionary* GetDictionary(int nLanguage);

private:
    std::array<std::unique_ptr<OcrWordDictionary>, 2> m_dictionaries;
};

} // namespace tv
