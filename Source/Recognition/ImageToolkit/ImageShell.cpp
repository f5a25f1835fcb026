/*
 * Keeps a growing array of pointers to image records. AddImage makes room first, then copies the
 * record and stores it; the pixel block itself is not duplicated, so it passes to the list and
 * goes with it in FreeShell.
 */
#include "Recognition/ImageToolkit/ImageShell.h"

#include "Recognition/ImageToolkit/ToolkitMessages.h"

#include <climits>
#include <cstdlib>

namespace tv {
namespace {

// The list grows by this many entries at a time.
constexpr int SHELL_GROWTH = 128;

int GrowShell(ImageShell* pShell, long long nCapacity)
{
    // The result is held apart from ppItems because a failed realloc leaves the old array valid
    // and still in use.
    void* pItems = nCapacity <= INT_MAX ? std::realloc(pShell->ppItems, size_t(nCapacity) * sizeof(DibImage*)) : nullptr;
    if (!pItems) {
        ToolkitError("AddImage", "Out of memory");
        return -1;
    }
    pShell->ppItems = static_cast<DibImage**>(pItems);
    pShell->nCapacity = static_cast<int>(nCapacity);
    return 0;
}

// The list's own copy of the record.
DibImage* PutInShell(const DibImage* pImage)
{
    DibImage* pCopy = NewImage();
    if (!pCopy) {
        ToolkitError("PutInShell", "Out of memory");
        return nullptr;
    }
    *pCopy = *pImage;
    return pCopy;
}

} // namespace

ImageShell* NewShell()
{
    // Zeroed fields make a valid empty list: count equals capacity, so the first AddImage grows it
    // from a null array.
    return static_cast<ImageShell*>(std::calloc(1, sizeof(ImageShell)));
}

int AddImage(ImageShell* pShell, const DibImage* pImage)
{
    if (!pShell || !pImage)
        return -1;
    if (pShell->nCount == pShell->nCapacity && GrowShell(pShell, static_cast<long long>(pShell->nCount) + SHELL_GROWTH) != 0)
        return -1;
    DibImage* pCopy = PutInShell(pImage);
    if (!pCopy)
        return -1;
    // The count moves last, so a failure above leaves the listed images as they were.
    pShell->ppItems[pShell->nCount++] = pCopy;
    return 0;
}

int GetShellCount(const ImageShell* pShell)
{
    return pShell->nCount;
}

DibImage* GetShellImage(const ImageShell* pShell, int i)
{
    return pShell->ppItems[i];
}

void FreeShell(ImageShell* pShell)
{
    if (!pShell)
        return;
    for (int i = 0; i < pShell->nCount; ++i)
        FreeImage(pShell->ppItems[i]);
    std::free(pShell->ppItems);
    std::free(pShell);
}

} // namespace tv
