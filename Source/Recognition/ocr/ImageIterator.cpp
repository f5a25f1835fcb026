/*
 * Walks a 1-bit image pixel by pixel through a byte pointer, a one-bit mask and the start of the
 * current row. Stepping only adjusts these; the image itself is asked for an address in SetY
 * alone. Reads and writes act directly on the image's bytes.
 */
#include "Recognition/ocr/ImageIterator.h"

#include "Recognition/ImageToolkit/Image.h"

namespace tv {

CBilevelImageIterator::CBilevelImageIterator(CImage& image)
    : m_image(image), m_nStride(image.GetRowStep())
{
    SetXY(0, 0);
}

void CBilevelImageIterator::SetX(int x)
{
    m_x = x;
    m_pByte = m_pRow + x / 8;
    // The highest bit is the leftmost pixel: x = 10 gives byte 1 and mask 128 >> 2 = 32.
    m_mask = static_cast<BYTE>(128 >> (x % 8));
}

void CBilevelImageIterator::SetY(int y)
{
    m_y = y;
    m_pRow = m_image.GetRow(y);
    m_pByte = m_pRow + m_x / 8;
}

void CBilevelImageIterator::SetXY(int x, int y)
{
    // The row comes first because SetX builds the byte pointer from m_pRow.
    SetY(y);
    SetX(x);
}

void CBilevelImageIterator::NextColumn()
{
    ++m_x;
    m_mask >>= 1;
    if (m_mask == 0) {
        m_mask = 128;
        ++m_pByte;
    }
}

void CBilevelImageIterator::PreviousColumn()
{
    --m_x;
    if (m_mask == 128) {
        m_mask = 1;
        --m_pByte;
    } else {
        m_mask <<= 1;
    }
}

void CBilevelImageIterator::NextRow()
{
    ++m_y;
    m_pByte += m_nStride;
    m_pRow += m_nStride;
}

void CBilevelImageIterator::PreviousRow()
{
    --m_y;
    m_pByte -= m_nStride;
    m_pRow -= m_nStride;
}

int CBilevelImageIterator::GetValue() const
{
    return (*m_pByte & m_mask) ? 0 : 255;
}

void CBilevelImageIterator::SetValue(int nValue)
{
    if (nValue < 127)
        *m_pByte |= m_mask;
    else
        *m_pByte &= static_cast<BYTE>(~m_mask);
}

float CBilevelImageIterator::GetFloatValue() const
{
    return static_cast<float>(GetValue());
}

void CBilevelImageIterator::GetRgbValue(float* pRed, float* pGreen, float* pBlue) const
{
    *pRed = *pGreen = *pBlue = GetFloatValue();
}

} // namespace tv
