#pragma once
// The text engine's view of a recognition page: the page as read from its
// file, kept apart from the 1-bit page the staff finders work on.

namespace tv {

struct DibImage;

class TVPix {
public:
    TVPix() = default;
    ~TVPix();
    TVPix(const TVPix&) = delete;
    TVPix& operator=(const TVPix&) = delete;

    // Drops the current page, then reads page nPage (from 0) of a TIFF
    // file, or with a negative nPage the whole image file. A file that
    // cannot be read, or a page it does not have, leaves it empty.
    void LoadTiff(const char* pszPath, int nPage = -1);
    bool HasImage() const { return m_pImage != nullptr; }
    // Null when empty.
    const DibImage* GetImage() const { return m_pImage; }
    void Clear();

private:
    DibImage* m_pImage = nullptr;
};

} // namespace tv
