#pragma once
// The own text engine's glyph recogniser: blob by blob it normalises the
// glyph, takes its features, asks the character tree or the digit
// classifier, applies the dot, dash and size rules, retries on the region's
// unfiltered image, cuts too-wide unknown glyphs in two and commits the
// results to the page's symbol list. Text is single bytes: ASCII and the
// Mac OS Roman letters 0x80 0x85 0x86 0x8A 0x9A 0x9F 0xA7.
//
// One recogniser per engine and thread: classifying writes the tree's
// scratch space.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/ocr/OcrFeatureExtractor.h"
#include "Recognition/ocr/OcrResultStore.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/SVM.h"
#include "Recognition/ocr/Vector.h"

#include <memory>

namespace tv {

class CImage;
struct TOcrClassifierTables;

class COcrRecognizer {
public:
    // The trained tree and tables.
    COcrRecognizer();
    // Another tree and other tables (they must outlive the recogniser): a
    // classifier whose answers are known in advance.
    COcrRecognizer(std::unique_ptr<CSVM> pTree, const TOcrClassifierTables& tables);
    ~COcrRecognizer();
    COcrRecognizer(const COcrRecognizer&) = delete;
    COcrRecognizer& operator=(const COcrRecognizer&) = delete;

    // Builds the trained tree (root CSVM66) and sets the mark-rejects flag.
    void InitCharacterTree();
    // The tree's label for the features; "gs" becomes the byte 0xA7.
    CString ClassifyCharacter(const CVector& features);
    // The features lie too far outside the bounds of the character: kind 0
    // for a one-character label, else its first character ('_', 's', 'g');
    // letter its last. An unknown letter is checked against "1".
    bool IsImplausibleCharacter(const CVector& features, char kind, char letter) const;
    static bool IsImplausibleCharacter(const TOcrPlausibilityTable& table, const CVector& features, char kind, char letter);
    // "_A" -> "A", "sd" -> "." and the other punctuation labels; any other
    // label stays.
    static CString LabelToText(const CString& label);
    // 1 for italic, else 0.
    int IsItalic(const CVector& features) const;
    static int IsItalic(const TOcrItalicTables& tables, const CVector& features);

    // The region's unfiltered image and its origin on the page.
    void SetSecondaryImage(CImage* pImage, int dx, int dy);
    CImage* GetSecondaryImage() const { return m_pRegionImage; }
    CPoint GetSecondaryOrigin() const { return CPoint(m_nRegionX, m_nRegionY); }
    // image is the blob's own (origin at its top-left corner), rect the blob
    // in region coordinates; result brings the blob's ink count and umlaut
    // mark and receives the outcome. -1 for a blob marked to be skipped.
    double RecognizeBlob(CImage* pImage, const CRect& rect, COcrSymbolResult& result, bool bAllowSplit);
    // The same for a glyph that can only be digits.
    double ReadDigits(CImage* pImage, const CRect& rect, COcrSymbolResult& result);
    // Classifies the extractor's computed picture; the current result.
    COcrSymbolResult& ClassifyGlyph(COcrFeatureExtractor& extractor, const CRect& rect);
    // One glyph at (x, y) of image; rect is trimmed to the surviving rows.
    // count counts the glyphs recognised for the current blob.
    double RecognizeGlyph(CImage* pImage, CRect& rect, COcrSymbolResult& result, bool bAllowSplit, bool bCommit, int& count,
                          int x, int y);
    // Set pixels of image at (x0 + i, y0 + j) over rect's size; pixels off
    // the image count as paper.
    static int CountInk(CImage* pImage, const CRect& rect, int x0, int y0);

    const COcrResultStore& GetResultStore() const { return m_store; }
    COcrResultStore& GetResultStore() { return m_store; }
    const COcrSymbolList& GetPendingGlyphs() const { return m_pending; }
    // The features of the last classified glyph.
    const CVector& GetGlyphFeatures() const { return m_features; }
    // The plain width and height of the last classified glyph.
    int GetLastWidth() const { return m_nLastWidth; }
    int GetLastHeight() const { return m_nLastHeight; }

    // A solid, roundish glyph (rect trimmed, at (x, y) of image): 1, else
    // -1.
    int TestDot(const CRect& rect, CImage* pImage, int x, int y);
    // A solid, flat glyph in the glyph picture: 45, else -1.
    int TestDash(const CRect& rect);
    // The glyph picture's column (relative to its rectangle) with the
    // deepest paper reach from the top or the bottom, near the middle.
    static int FindCutColumn(CNormalizedPictureInterface& picture);
    CNormalizedPictureInterface& GetGlyphPicture() { return m_picture; }

private:
    double SplitGlyph(const CRect& rect, CImage* pImage, COcrSymbolResult& result, int& count, int x, int yTop);
    double ReadDigitGlyph(CImage* pImage, CRect& rect, COcrSymbolResult& result, int& count, int x, int y);
    // Step 2 of reading a glyph: the picture set and trimmed, rect moved to
    // its surviving rows; the image row of the trimmed top.
    int SetGlyphPicture(CImage* pImage, CRect& rect, int x, int y);
    // The dot, dash and speck rules for a glyph under 12 rows: true when
    // they decided, with the score; a dot or dash is appended to the pending
    // glyphs when committing.
    bool ApplySmallGlyphRules(CImage* pImage, const CRect& rect, COcrSymbolResult& result, bool bCommit, int& count, int x,
                              int y, double& dScore);
    void CommitPending(bool bCommit, COcrSymbolResult& result);

    std::unique_ptr<CSVM> m_pTree;
    bool m_bMarkRejects = false;
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;
    CVector m_features;
    COcrSymbolResult m_current;
    COcrSymbolList m_pending;
    CImage* m_pRegionImage = nullptr;
    int m_nRegionX = 0;
    int m_nRegionY = 0;
    COcrResultStore m_store;
    CNormalizedPictureInterface m_picture;
    COcrFeatureExtractor m_extractor;
    const TOcrClassifierTables* m_pTables;
};

} // namespace tv
