#pragma once
// The pages of a recognition request, in order, and the record of the page
// a worker is recognising.

#include "Mac/MacMFC/PtrList.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/ocr/OcrPageImages.h"
#include "Recognition/ocr/TVPix.h"

#include <cstdint>
#include <memory>

namespace tv {

struct DibImage;

// Settings that recognition reads.
constexpr UINT SETTING_FRETBOARD_STRINGS = 513;   // the number of strings; below 1: no fretboards
constexpr UINT SETTING_RECOGNIZE_TEXT = 515;
constexpr UINT SETTING_RECOGNIZE_TUPLETS = 517;
constexpr UINT SETTING_RECOGNIZE_PEDALS = 522;
// Up-bows and down-bows above the notes.
constexpr UINT SETTING_RECOGNIZE_BOWINGS = 523;
// 0: a page's staves align with the part's bottom staves; else with its top.
constexpr UINT SETTING_PART_LINKING = 524;
// Staves of one to six lines (tablature, percussion) and split systems.
constexpr UINT SETTING_NONSTANDARD_STAVES = 531;
constexpr UINT SETTING_SUPPRESS_FINGERINGS = 8391;
// Hymnal fonts: flags are level bars beside the stem.
constexpr UINT SETTING_HYMNAL_FONTS = 520;
// The text interpreter's: lyrics under a system's last staff too, chord
// symbols shown as names only (no diagram), no lyrics, no chord symbols.
constexpr UINT SETTING_LYRICS_OUTSIDE_SYSTEMS = 516;
constexpr UINT SETTING_CHORD_NAMES_ONLY = 532;
constexpr UINT SETTING_SUPPRESS_LYRICS = 534;
constexpr UINT SETTING_SUPPRESS_CHORD_SYMBOLS = 535;
// The language of the word list that corrects recognised text: 0 English,
// 1 German, any other value none.
constexpr UINT SETTING_OCR_DICTIONARY = 526;

// The application's recognition settings, from the set that holds the id
// (the internal set, where the recognition dialog writes, or the visible
// set): false for a bool and -1 for an int when neither holds it, false
// and 0 without settings.
bool RecogSettingBool(UINT nId);
int RecogSettingInt(UINT nId);

class CRecogList;

// One page to recognise: the page in its file's form, at 1 bit (the image
// that is recognised), at 8 bits, and as the text engine reads it.
class CRecogItem {
public:
    // Takes over the sub-list.
    CRecogItem(const CString& strFileName, int nPage, CRecogList* pSubList);
    ~CRecogItem();
    CRecogItem(const CRecogItem&) = delete;
    CRecogItem& operator=(const CRecogItem&) = delete;

    // Makes sure the page, grey and text-engine images are loaded. Without
    // bFull only the file image is read. False when the file or a
    // conversion fails, or the file's depth is 2 to 7 bits.
    bool LoadImages(bool bFull);
    // Whether the page, grey and text-engine images are all present.
    bool HasImages() const;

    CString m_strFileName;
    CGear m_fileImage;
    CGear m_pageImage;
    CGear m_greyImage;
    TVPix m_textPage;
    int m_nPage;   // within the file, from 1
    std::unique_ptr<CRecogList> m_pSubList;
};

// Owns its items. The two largest page sizes are set by the pre-processing
// of the pages, before a job reads them.
class CRecogList : public CTypedPtrList<CPtrList, CRecogItem*> {
public:
    CRecogList() = default;
    ~CRecogList() override;

    // Puts the cursor at the head; true.
    bool Rewind();
    // Rewinds; the first item, or null.
    CRecogItem* GetFirst();
    // The item at the cursor, which then advances; null at the end.
    CRecogItem* GetNext();
    // Items from the head up to the end or the first null entry.
    int CountItems() const;

    double m_dLargestWidth = 0.0;    // inches
    double m_dLargestHeight = 0.0;   // inches

private:
    POSITION m_posNext = nullptr;
    POSITION m_posCurrent = nullptr;
};

// The page being recognised, zeroed before each page is taken.
struct TRecogPageInfo {
    char szFileName[256];
    DWORD nPage;
    BITMAPINFOHEADER* pBitmapHeader;   // the 1-bit page, its bits after the header and palette
    DibImage* pGreyImage;
    TVPix* pTextPage;
    WORD nPaperClass;   // 0..3: up to 11, 11.7, 14 inches and beyond
    int16_t bLandscape;
    double dPageWidth;    // inches
    double dPageHeight;   // inches
    DWORD nKind;          // always 4
    DWORD bRecognizeText;
    DWORD bRecognizeTuplets;
    DWORD bRetryAllowed;
    int nSkew;   // set by the page recogniser when it hands the page back for a deskew retry
    CRecogItem* pItem;
    BYTE bNewPart;
};

// The views of the page that the text engines read: its 1-bit bitmap, the
// item's page image (null for a page without its item) and the text-engine
// page.
TOcrPageImages PageImagesOf(const TRecogPageInfo& page);

} // namespace tv
