#pragma once
// A scanned page image a part was recognised from: the file, the page in
// it, and once loaded the page as a 1-bit bitmap. Entry i of a part's list
// belongs to the part's layout page i.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <string>
#include <vector>

namespace tv {

class CBitmap;
class CPart;

// A view's bitmaps of a part's page images, one slot per image slot.
using PageBitmapCache = std::vector<std::unique_ptr<CBitmap>>;

// A view's page list of one part for display: the part it was made for,
// and the bitmaps of the part's page images, each made at the view's zoom
// when its page is first drawn and kept.
struct tagPartPageList {
    const CPart* pPart = nullptr;
    PageBitmapCache bitmaps;
};

// One page of an image file as the image toolkit gives it: 1-bit, ink set.
struct PageImageBitmap {
    int width = 0;             // pixels
    int height = 0;
    std::vector<BYTE> bits;    // rows as the toolkit lays them out
};

// The image toolkit's share of loading a page image. The toolkit lives in a
// layer above the score model, which installs its decoder at start-up.
class IPageImageDecoder {
public:
    virtual ~IPageImageDecoder() = default;
    // Opens the image file and answers its page count through nPageCount
    // (left alone when the file cannot be opened as an image). When nPage is
    // below the count, answers the page's resolution in dots per inch and
    // fills the bitmap with the page made 1-bit, ink set. false on any file
    // error and when the page is not in the file.
    virtual bool DecodePage(const CString& strPath, int nPage, int& nPageCount, double& dResolution,
                            PageImageBitmap& bitmap) = 0;
};

// The decoder in use, or null; the caller keeps it alive while installed.
IPageImageDecoder* GetPageImageDecoder();
void SetPageImageDecoder(IPageImageDecoder* pDecoder);

struct tagPageImage {
    tagPageImage(std::string strPath, int nPage);

    // Finds the file and decodes the page. The path tried first is the
    // entry's own; when it does not open and strFolder (the document's
    // folder) is given, the same file name in that folder, then the first
    // file of that folder with the document's title and an image extension.
    // A file found elsewhere becomes the entry's path. false when no file
    // opens, no decoder is installed or the decoder fails; the page count is
    // then -1 or what the decoder counted.
    bool Load(const CString& strFolder, const CString& strDocumentPath);

    std::string path;   // UTF-8
    int page;           // in the file, from 0
    int pageCount = -1;   // -1 until loaded
    double resolution = 300.0;
    PageImageBitmap bitmap;
    bool loaded = false;

private:
    // The path of the file to decode, empty when none opens.
    CString FindFile(const CString& strFolder, const CString& strDocumentPath) const;
};

// Score units per image pixel for an image of the resolution (dots per
// inch) and size shown on a page of pageSize units. An image below 200 dpi
// is stretched to fit the page. A resolution that is not positive (a file
// that gives none) counts as 300 dpi.
double GetImageScale(SIZE pageSize, double dResolution, SIZE imageSize);

} // namespace tv
