/*
 * Corrects lyrics and other text against word lists, where a word may hold marks standing for
 * unclear letters. Load splits a list into words, and AddWord enters each in two indexes, by
 * syllable count and by length, byte and position, as lists of ascending ids. FindWord intersects
 * those lists; MatchWord calls it for shortened and respelled forms and hands a form with open
 * marks to ExpandWildcards, which settles the letters. CorrectLyricLine and CorrectText walk a
 * text word by word and write the results back. A list must be loaded before lookups can match;
 * OcrDictionarySet does that on first request.
 */
#include "Recognition/ocr/OcrWordDictionary.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/ocr/LyricText.h"
#include "Resources/StartupTables.h"
#include "Score/Measure.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitDictionaryResources()
{
    Q_INIT_RESOURCE(Dictionaries);
}

namespace tv {

const char* const OcrWordDictionary::RESOURCE_FOLDER = ":/dictionaries/";
const char* const OcrWordDictionary::ENGLISH_FILE = "en.dic";
const char* const OcrWordDictionary::GERMAN_FILE = "ger.dic";

namespace {

// The marks a lookup may drop or leave open, and the wider set that the
// expansion fills, '~' included.
constexpr std::string_view DICTIONARY_SHAPE_MARKS = "$*@^";
constexpr const char* DICTIONARY_WIDER_MARKS = "*@^$~";
// The progress steps of one verse line.
constexpr int LYRIC_LINE_STEPS = 1000;

// The letters tried for a mark, in order, with capitals and without.
struct MarkAlphabet {
    char chMark;
    const char* lpszCapitals;
    const char* lpszSmall;
};
// ExpandWildcards stops at the first word found, so the order of the letters decides between words
// that fit equally: '$' tries g, p and q before a. Lookups ignore ASCII case, so where a list
// holds a letter in both cases the earlier one is what gets written: with capitals, '^' writes B
// but '@' still writes a.
constexpr MarkAlphabet MARK_ALPHABETS[] = {
    {'@', "'acemnosuvwxrzibdfghjklpqtyABCDEFGHIJKLMNOPQRSTUVWXYZ", "'acemnosuvwxrzibdfghjklpqty"},
    {'^', "ABCDEFGHIJKLMNOPQRSTUVWXYZbdfhkltij'acegmnopqrsuvwxyz", "bdfhkltij'acegmnopqrsuvwxyz"},
    {'$', "gpqjyf'abcdehiklmnortsuvwxzABCDEFGHIJKLMNOPQRSTUVWXYZ", "gpqjyf'abcdehiklmnortsuvwxz"},
    {'*', "'abcdefghijklmnopqrtsuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", "'abcdefghijklmnopqrtsuvwxyz"},
    {'~', "'abcdefghijklmnopqrtsuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
     "'abcdefghijklmnopqrtsuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
};

const char* AlphabetOfMark(char chMark, BOOL bCapitals)
{
    for (const MarkAlphabet& alphabet : MARK_ALPHABETS) {
        if (alphabet.chMark == chMark)
            return bCapitals ? alphabet.lpszCapitals : alphabet.lpszSmall;
    }
    return "";
}

bool IsShapeMark(char ch)
{
    return ch != '\0' && DICTIONARY_SHAPE_MARKS.find(ch) != std::string_view::npos;
}

// The C locale's tolower, whatever locale the program runs in, so that the
// index and the lookups agree on every machine and thread.
BYTE LowerByte(char ch)
{
    const BYTE b = static_cast<BYTE>(ch);
    return b >= 'A' && b <= 'Z' ? static_cast<BYTE>(b - 'A' + 'a') : b;
}

int CountShapeMarks(const CString& str)
{
    const char* p = str.GetString();
    return static_cast<int>(std::count_if(p, p + str.GetLength(), IsShapeMark));
}

// The first of the wider marks at or after nFrom, or -1.
int FindWiderMark(const CString& str, int nFrom)
{
    for (int i = std::max(nFrom, 0); i < str.GetLength(); ++i) {
        // strchr also finds the terminating zero of the mark list, hence the second test.
        if (std::strchr(DICTIONARY_WIDER_MARKS, str[i]) != nullptr && str[i] != '\0')
            return i;
    }
    return -1;
}

CString WithoutBars(const CString& str)
{
    CString strPlain = str;
    strPlain.Replace("|", "");
    return strPlain;
}

// The ids in both ascending lists, into the first.
void IntersectSorted(std::vector<int>& candidates, const std::vector<int>& other)
{
    std::vector<int> both;
    // Both lists must be ascending; AddWord ensures this by appending growing ids.
    std::set_intersection(candidates.begin(), candidates.end(), other.begin(), other.end(),
                          std::back_inserter(both));
    candidates = std::move(both);
}

// Appends each form of str that lacks one or more of the marks from nFrom on. At each mark one
// call keeps it and goes on behind it, the other drops it and goes on at i, where the next
// character has moved. For a*b@ the caller's list becomes a*b@, a*b, ab@, ab, so the form without
// marks comes last.
void CollectMarkVariants(const CString& str, int nFrom, std::vector<CString>& variants)
{
    int i = nFrom;
    while (i < str.GetLength() && !IsShapeMark(str[i]))
        ++i;
    if (i >= str.GetLength())
        return;
    CollectMarkVariants(str, i + 1, variants);
    CString strShorter = str;
    strShorter.Delete(i);
    variants.push_back(strShorter);
    CollectMarkVariants(strShorter, i, variants);
}

bool IsDigitsOnly(const CString& str)
{
    const char* p = str.GetString();
    return std::all_of(p, p + str.GetLength(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

BOOL OcrWordDictionary::Load(const CString& strPath)
{
    static const bool bResourcesRegistered = (InitDictionaryResources(), true);
    (void)bResourcesRegistered;
    // A loaded object ignores strPath, so a second list is never added to it.
    if (m_bLoaded)
        return TRUE;
    QFile file(QString::fromUtf8(strPath.GetString()));
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(WARNING) << "Word list " << strPath.GetString() << " not read: " << file.errorString().toStdString();
        return FALSE;
    }
    const QByteArray bytes = file.readAll();
    const char* p = bytes.constData();
    const char* pEnd = p + bytes.size();
    auto isBlank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; };
    while (p < pEnd) {
        p = std::find_if_not(p, pEnd, isBlank);
        const char* pTokenEnd = std::find_if(p, pEnd, isBlank);
        if (pTokenEnd > p)
            AddWord(CString(p, static_cast<int>(pTokenEnd - p)));
        p = pTokenEnd;
    }
    if (m_words.empty()) {
        LOG(WARNING) << "Word list " << strPath.GetString() << " holds no word";
        return FALSE;
    }
    m_bLoaded = TRUE;
    return TRUE;
}

void OcrWordDictionary::AddWord(const CString& strToken)
{
    if (strToken.IsEmpty())
        return;
    const CString strPlain = WithoutBars(strToken);
    const int nLength = strPlain.GetLength();
    // Each bar separates two syllables, so the length lost with the bars is the count less one:
    // hap|py has 6 characters and 5 without the bar, hence 2 syllables.
    const int nSyllables = strToken.GetLength() - nLength + 1;
    // The id is the word's index in m_words and m_plainWords, so it is taken before the word is
    // appended to them.
    const int nId = GetWordCount();
    if (static_cast<int>(m_lengthIndex.size()) < nLength + 1)
        m_lengthIndex.resize(nLength + 1);
    if (static_cast<int>(m_syllableIndex.size()) < nSyllables + 1)
        m_syllableIndex.resize(nSyllables + 1);
    m_syllableIndex[nSyllables].push_back(nId);
    ByteIndex& bytes = m_lengthIndex[nLength];
    for (int j = 0; j < nLength; ++j) {
        // For hap|py the id is filed under length 5 as h at 0, a at 1, p at 2 and 3, y at 4. A
        // byte's vector reaches just to the last position where it was seen, so a lookup must
        // check its size.
        std::vector<std::vector<int>>& positions = bytes[LowerByte(strPlain[j])];
        if (static_cast<int>(positions.size()) < j + 1)
            positions.resize(j + 1);
        positions[j].push_back(nId);
    }
    m_words.push_back(strToken);
    m_plainWords.push_back(strPlain);
}

// Answers the lowest fitting id, -1 for no fit, -2 when words fit but the pattern still holds
// shape marks, and for an empty pattern the word count, which is no valid index. A shape mark puts
// no condition on its place. An nSyllables of 0 or less means the count is unknown. pCandidates is
// written only when a word fits.
int OcrWordDictionary::FindWord(const CString& strPattern, int nSyllables, BOOL bMarksAllowed,
                                std::vector<int>* pCandidates) const
{
    const int nLength = strPattern.GetLength();
    if (nLength == 0)
        return GetWordCount();
    if (!bMarksAllowed && FindWiderMark(strPattern, 0) >= 0)
        return -1;
    if (nLength >= static_cast<int>(m_lengthIndex.size()))
        return -1;
    const ByteIndex& bytes = m_lengthIndex[nLength];
    auto positionList = [&bytes](char ch, int nPosition) -> const std::vector<int>* {
        const auto it = bytes.find(LowerByte(ch));
        if (it == bytes.end() || nPosition >= static_cast<int>(it->second.size()))
            return nullptr;
        return &it->second[nPosition];
    };
    bool bMarkSeen = false;
    std::vector<int> candidates;
    int i = 0;
    if (nSyllables > 0) {
        if (nSyllables >= static_cast<int>(m_syllableIndex.size()))
            return -1;
        // These words may have any length; intersecting with a position list of the nLength index
        // cuts them down to the right one.
        candidates = m_syllableIndex[nSyllables];
    } else {
        while (i < nLength && IsShapeMark(strPattern[i])) {
            bMarkSeen = true;
            ++i;
        }
        if (i == nLength)
            return -1;
        const std::vector<int>* pList = positionList(strPattern[i], i);
        if (pList == nullptr)
            return -1;
        candidates = *pList;
        ++i;
    }
    for (; i < nLength; ++i) {
        if (IsShapeMark(strPattern[i])) {
            bMarkSeen = true;
            continue;
        }
        const std::vector<int>* pList = positionList(strPattern[i], i);
        if (pList == nullptr)
            return -1;
        IntersectSorted(candidates, *pList);
        if (candidates.empty())
            return -1;
    }
    // A syllable count with nothing but marks leaves no word to answer.
    if (candidates.empty())
        return -1;
    const int nFirst = candidates.front();
    if (pCandidates != nullptr)
        *pCandidates = std::move(candidates);
    return bMarkSeen ? -2 : nFirst;
}

std::vector<CString> OcrWordDictionary::DropWildcardVariants(const CString& strPattern)
{
    std::vector<CString> variants{strPattern};
    CollectMarkVariants(strPattern, 0, variants);
    return variants;
}

int OcrWordDictionary::MatchWord(CString& strPattern, int nSyllables) const
{
    const CString strEntry = strPattern;
    const int nMarks = CountShapeMarks(strPattern);
    // Too many marks would fit almost anything. Four characters allow one mark, since the limit is
    // 2, and six or more allow two; a single character is always refused, as its limit is 0.
    if (nMarks >= std::min(strPattern.GetLength() / 2, 3))
        return -1;
    const std::vector<CString> variants = DropWildcardVariants(strEntry);
    // Going backwards tries the form without marks first, so a mark is taken as stray before it is
    // taken as a letter.
    for (auto itVariant = variants.rbegin(); itVariant != variants.rend(); ++itVariant) {
        const CString& strVariant = *itVariant;
        strPattern = strVariant;
        int r = FindWord(strPattern, nSyllables, TRUE);
        for (const OcrConfusion& confusion : OcrConfusions()) {
            if (r != -1)
                break;
            const int nKeyLength = static_cast<int>(std::strlen(confusion.lpszGroup));
            // One group is replaced at one place at a time, each attempt starting from strVariant
            // and not from the previous attempt. strPattern keeps the spelling that fitted.
            for (int at = strVariant.Find(confusion.lpszGroup); at >= 0 && r == -1;
                 at = strVariant.Find(confusion.lpszGroup, at + 1)) {
                for (const char* lpszReplacement : confusion.confusedWith) {
                    strPattern = strVariant.Left(at) + lpszReplacement + strVariant.Mid(at + nKeyLength);
                    r = FindWord(strPattern, nSyllables, TRUE);
                    if (r != -1)
                        break;
                }
            }
        }
        if (r >= 0)
            return r;
        if (r == -2) {
            int nSmall = 0;
            int nCapitals = 0;
            for (int i = 0; i < strPattern.GetLength(); ++i) {
                nSmall += strPattern[i] >= 'a' && strPattern[i] <= 'z';
                nCapitals += strPattern[i] >= 'A' && strPattern[i] <= 'Z';
            }
            // Capitals are assumed when no small letter is left or capitals outnumber them: HE*P
            // counts as capitals, He*p does not.
            const BOOL bCapitals = nSmall == 0 || nCapitals > nSmall;
            // This variant is final: if its expansion fails, the remaining ones are not tried.
            r = ExpandWildcards(strPattern, FindWiderMark(strPattern, 0), nSyllables, bCapitals);
            if (r == -1)
                strPattern = strEntry;
            return r;
        }
    }
    strPattern = strEntry;
    return -1;
}

// Settles the mark at nPosition and, by recursion, the others. On success strPattern holds the
// spelling found; on -1 it is back as it came in, which the letter loop of the calling level
// relies on. For h*t in small letters, ht is looked up first; if hat and hot both fit, h't and
// then hat are tried, and hat wins.
int OcrWordDictionary::ExpandWildcards(CString& strPattern, int nPosition, int nSyllables, BOOL bCapitals) const
{
    if (nPosition < 0 || FindWiderMark(strPattern, 0) < 0)
        return -1;
    const CString strSaved = strPattern;
    const char chMark = strPattern[nPosition];
    const char* lpszAlphabet = AlphabetOfMark(chMark, bCapitals);

    // The mark may be spurious.
    strPattern.Delete(nPosition);
    const int nNextMark = FindWiderMark(strPattern, 0);
    int r = nNextMark >= 0 ? ExpandWildcards(strPattern, nNextMark, nSyllables, bCapitals)
                           : FindWord(strPattern, nSyllables, FALSE);
    if (r != -1)
        return r;
    strPattern = strSaved;

    // With the last mark, one fitting word decides every mark at once.
    if (FindWiderMark(strPattern, nPosition + 1) < 0) {
        std::vector<int> candidates;
        // If no word fits with the mark left open, no letter can make one fit, so the alphabet is
        // skipped.
        if (FindWord(strPattern, nSyllables, TRUE, &candidates) != -2)
            return -1;
        if (candidates.size() == 1) {
            const int nWord = candidates.front();
            const CString& strWord = m_plainWords[nWord];
            for (int i = 0; i < strPattern.GetLength() && i < strWord.GetLength(); ++i) {
                const char chAt = strPattern[i];
                if (!IsShapeMark(chAt))
                    continue;
                char chLetter = strWord[i];
                if (bCapitals && (chAt == '*' || chAt == '^') && chLetter >= 'a' && chLetter <= 'z')
                    chLetter = static_cast<char>(chLetter - 'a' + 'A');
                strPattern.SetAt(i, chLetter);
            }
            return nWord;
        }
    }

    // Otherwise each letter of the mark's alphabet in turn.
    strPattern.SetAt(nPosition, 'X');
    const int nOtherMark = FindWiderMark(strPattern, 0);
    for (const char* pLetter = lpszAlphabet; *pLetter != '\0'; ++pLetter) {
        strPattern.SetAt(nPosition, *pLetter);
        r = nOtherMark >= 0 ? ExpandWildcards(strPattern, nOtherMark, nSyllables, bCapitals)
                            : FindWord(strPattern, nSyllables, FALSE);
        if (r != -1)
            return r;
    }
    strPattern = strSaved;
    return -1;
}

void OcrWordDictionary::CorrectLyricLine(tagLyricLineText& line, CProgressInterface* pProgress) const
{
    if (pProgress != nullptr)
        pProgress->BeginSubRange(LYRIC_LINE_STEPS);
    CString& strText = line.strText;
    int n = 0;
    while (n < strText.GetLength()) {
        int e = NextWordEnd(strText, n);
        const int b = (e < 0 ? strText.GetLength() : e) - n;
        CString strWord = WithoutBars(strText.Mid(n, b));
        const int nSyllables = b - strWord.GetLength() + 1;
        // A word spelled right but divided into another number of syllables than in the list is
        // not found here either, and goes on to MatchWord.
        if (!strWord.IsEmpty() &&
            (CountShapeMarks(strWord) > 0 || FindWord(strWord, nSyllables, FALSE) == -1)) {
            const int k = MatchWord(strWord, nSyllables);
            // The upper bound keeps out FindWord's answer for an empty pattern.
            if (k >= 0 && k < GetWordCount()) {
                // The list's entry goes in with its own bars and case; the spelling left in
                // strWord is not used.
                strText = strText.Left(n) + m_words[k] + strText.Mid(n + b);
                // e must stay on the same separator when the length changes: with n at 4 and a new
                // word of 6 characters it becomes 10. A negative e still means the end of the
                // text.
                if (e > 0)
                    e = n + m_words[k].GetLength();
            }
        }
        if (e < 0)
            break;
        n = e + 1;
        if (pProgress != nullptr && strText.GetLength() > 0)
            pProgress->SetStep(static_cast<int>(static_cast<long long>(n) * LYRIC_LINE_STEPS / strText.GetLength()));
    }
    if (pProgress != nullptr)
        pProgress->EndSubRange();
}

void OcrWordDictionary::CorrectText(CString& strText) const
{
    // This shortens the text, so it has to happen before positions are taken.
    strText.Replace("''", "\"");
    int n = 0;
    while (n < strText.GetLength()) {
        int e = NextWordEnd(strText, n);
        const int b = (e < 0 ? strText.GetLength() : e) - n;
        CString strPiece = strText.Mid(n, b);
        const bool bKeep = strPiece.IsEmpty() || IsDigitsOnly(strPiece) ||
                           (CountShapeMarks(strPiece) == 0 && FindWord(strPiece, -1, FALSE) >= 0);
        if (!bKeep && MatchWord(strPiece, -1) != -1) {
            // Unlike in CorrectLyricLine, the matched spelling goes back and not the list's entry,
            // so no syllable bars enter the text.
            strText = strText.Left(n) + strPiece + strText.Mid(n + b);
            if (e > 0)
                e = n + strPiece.GetLength();
        }
        if (e < 0)
            break;
        n = e + 1;
    }
}

const OcrWordDictionary* OcrDictionarySet::GetDictionary(int nLanguage)
{
    if (nLanguage != LANGUAGE_ENGLISH && nLanguage != LANGUAGE_GERMAN)
        return nullptr;
    std::unique_ptr<OcrWordDictionary>& pDictionary = m_dictionaries[nLanguage];
    if (!pDictionary) {
        // Loaded once: a list that cannot be read leaves an empty
        // dictionary, which matches nothing.
        pDictionary = std::make_unique<OcrWordDictionary>();
        const char* lpszFile =
            nLanguage == LANGUAGE_ENGLISH ? OcrWordDictionary::ENGLISH_FILE : OcrWordDictionary::GERMAN_FILE;
        pDictionary->Load(CString(OcrWordDictionary::RESOURCE_FOLDER) + lpszFile);
    }
    // The set keeps ownership, so the pointer must not be deleted or outlive the set.
    return pDictionary.get();
}

} // namespace tv
