#pragma once
// Pixel cursors: a position in an image that steps by columns and rows and
// reads or writes the grey level there.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CImage;

class CImageIterator {
public:
    virtual ~CImageIterator() = default;
    virtual void SetX(int x) = 0;
    virtual void SetY(int y) = 0;
    virtual void SetXY(int x, int y) = 0;
    virtual void NextColumn() = 0;
    virtual void PreviousColumn() = 0;
    virtual void NextRow() = 0;
    virtual void PreviousRow() = 0;
    // Grey level 0 (black) to 255 (white).
    virtual int GetValue() const = 0;
    virtual void SetValue(int nValue) = 0;
    virtual float GetFloatValue() const = 0;
    virtual void GetRgbValue(float* pRed, float* pGreen, float* pBlue) const = 0;
};

// A cursor over a 1-bit image whose set bits are ink. Positions are not
// checked: the caller keeps the cursor inside the image.
class CBilevelImageIterator : public CImageIterator {
public:
    explicit CBilevelImageIterator(CImage& image);

    void SetX(int x) override;
    void SetY(int y) override;
    void SetXY(int x, int y) override;
    void NextColumn() override;
    void PreviousColumn() override;
    void NextRow() override;
    void PreviousRow() override;
    // 0 for a set bit, 255 for a clear one.
    int GetValue() const override;
    // Levels below 127 set the bit, all others clear it.
    void SetValue(int nValue) override;
    float GetFloatValue() const override;
    void GetRgbValue(float* pRed, float* pGreen, float* pBlue) const override;

private:
    CImage& m_image;
    int m_x = 0;
    int m_y = 0;
    BYTE m_mask = 128;
    // Signed distance to the next row down (rows are stored bottom-up).
    int m_nStride;
    BYTE* m_pByte = nullptr;
    BYTE* m_pRow = nullptr;
};

} // namespace tv
