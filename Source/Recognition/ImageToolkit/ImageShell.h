#pragma once
// The image toolkit's page list: toolkit images in order, each record and
// its block owned by the list.

#include "Recognition/ImageToolkit/DibImage.h"

namespace tv {

struct ImageShell {
    int nCount;
    int nCapacity;
    DibImage** ppItems;
};

// An empty list, or null.
ImageShell* NewShell();
// Appends the image: the list keeps a copy of the record that shares its
// block, and the caller must not free that block afterwards. -1 for a null
// list or image, or when the list cannot grow (logged); the list is then
// unchanged and the block still the caller's.
int AddImage(ImageShell* pShell, const DibImage* pImage);
int GetShellCount(const ImageShell* pShell);
// No bounds check: callers keep i below the count.
DibImage* GetShellImage(const ImageShell* pShell, int i);
// Frees every image, the array and the list.
void FreeShell(ImageShell* pShell);

} // namespace tv
