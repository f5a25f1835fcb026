#pragma once
// Glyph pictures: a rectangle of a 1-bit image seen pixel by pixel, and the
// 64 x 64 views the feature extractor reads, normalised around the ink
// centroid or stretched over the rectangle.

#include "Mac/MacMFC/Rect.h"

namespace tv {

class CImage;

// The engine-wide rounding: halves and below go down, and negative values
// are truncated toward zero (2.5 gives 2, 2.56 gives 3, -2.7 gives -2).
int RoundValue(double dValue);

// A rectangle of an image; right and bottom are inclusive.
struct TPictureRect {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    CImage* pImage = nullptr;

    // Relative to the top-left corner: 1 ink, 0 paper, -1 outside the
    // rectangle or the image, or without an image.
    int GetPixel(int x, int y) const;
    // right - left and bottom - top, at least 1: the last column and row
    // are not counted.
    int GetWidth() const;
    int GetHeight() const;
    void Set(CImage* pImage, int nWidth, int nHeight, int x, int y);
    // The 64 x 64 grid (column-major) sampled evenly over the rectangle;
    // samples off the image count as ink. Answers the last cell filled.
    int FillStretched(int* pGrid) const;
};

constexpr int PICTURE_GRID_SIZE = 64;

class CPictureInterface {
public:
    CPictureInterface() = default;
    virtual ~CPictureInterface() = default;
    // Builds the normalised view.
    virtual bool Normalize() { return true; }
    virtual int GetPixel(int x, int y) { return m_rect.GetPixel(x, y); }
    virtual int GetWidth() { return m_rect.GetWidth(); }
    virtual int GetHeight() { return m_rect.GetHeight(); }

    // The feature extractor reads the plain size through this switch; it
    // reaches only the centroid picture's view (the stretched picture keeps a
    // flag of its own, and its classifiers expect the grid's size).
    void SetNormalizedView(bool bNormalized) { m_bNormalized = bNormalized; }

    int GetLeft() const { return m_rect.left; }
    int GetTop() const { return m_rect.top; }
    int GetRight() const { return m_rect.right; }
    int GetBottom() const { return m_rect.bottom; }

protected:
    TPictureRect m_rect;
    bool m_bNormalized = true;
};

class CNormalizedPictureInterface : public CPictureInterface {
public:
    bool Normalize() override;
    int GetPixel(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    // rect gives the size only; (x, y) places the glyph in the image. Rows
    // of speckle are trimmed off the top and bottom first.
    virtual void SetImage(CImage* pImage, const CRect& rect, int x, int y);
    virtual void SetImageStretched(CImage* pImage, const CRect& rect, int x, int y);

    // Drops the rows at the top and bottom that carry at most
    // min(3, 10 % of the width) ink pixels.
    void TrimRows();
    void NormalizeAroundCentroid();

    double GetInkDensity() const { return m_dInkDensity; }
    double GetScale() const { return m_dScale; }

private:
    int m_grid[PICTURE_GRID_SIZE * PICTURE_GRID_SIZE] = {};
    double m_dScale = 0;
    double m_dInkDensity = 0;
};

// A picture with its own rectangle; the base's stays empty.
class CPictureInterfaceOld : public CPictureInterface {
public:
    int GetPixel(int x, int y) override { return m_own.GetPixel(x, y); }
    int GetWidth() override { return m_own.GetWidth(); }
    int GetHeight() override { return m_own.GetHeight(); }

protected:
    TPictureRect m_own;
};

// A whole image stretched over the grid.
class CNormalizedPictureInterfaceOld : public CPictureInterfaceOld {
public:
    bool Normalize() override;
    int GetPixel(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    // Answers the value of the last grid cell filled.
    virtual int SetImage(CImage* pImage);

    void SetNormalizedView(bool bNormalized) { m_bOwnNormalized = bNormalized; }

private:
    int m_grid[PICTURE_GRID_SIZE * PICTURE_GRID_SIZE] = {};
    bool m_bOwnNormalized = true;
};

} // namespace tv
