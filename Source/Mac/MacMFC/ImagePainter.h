#pragma once
// Painting straight into a caller's pixel buffer.

class QPainter;

namespace tv {

// A painter on the buffer read as width x height pixels of 32-bit
// premultiplied ARGB, rows packed; the buffer stays the caller's and must
// outlive the painter. Null for no buffer or an empty size.
QPainter* BeginImagePainter(unsigned char* pBuffer, int nWidth, int nHeight);
// Ends the painting and deletes the painter and its image; null does
// nothing.
void EndImagePainter(QPainter* pPainter);

} // namespace tv
