// Thin and thick barlines: the widths of a system's barlines gathered into
// classes, and every barline slot of the system marked by the class most
// of its staves show.

#include "Recognition/PageRecognizer.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

constexpr int BARLINE_WIDTH_CLASSES = 10;

struct TBarlineWidthClass {
    int mean = 0;
    int count = 0;
};

// The classes of one system, in the order they were opened.
struct TBarlineWidthClasses {
    TBarlineWidthClass classes[BARLINE_WIDTH_CLASSES];
    int n = 0;

    void Remove(int i)
    {
        std::copy(classes + i + 1, classes + n, classes + i);
        --n;
    }

    void Add(int width, int tolerance)
    {
        for (int i = 0; i < n; ++i) {
            TBarlineWidthClass& c = classes[i];
            if (std::abs(c.mean - width) < tolerance) {
                c.mean = (width + c.mean * c.count + ((c.count + 1) >> 1)) / (c.count + 1);
                ++c.count;
                return;
            }
        }
        if (n == BARLINE_WIDTH_CLASSES) {
            // The least used class goes, the latest of equals.
            int least = 0;
            for (int i = 1; i < n; ++i)
                if (classes[i].count <= classes[least].count)
                    least = i;
            Remove(least);
        }
        classes[n++] = TBarlineWidthClass{width, 1};
    }

    // The class with the most widths, the first of equals, other than skip.
    int Largest(int skip) const
    {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (i != skip && (best < 0 || classes[i].count > classes[best].count))
                best = i;
        return best;
    }

    // Merges into class *pInto every other class whose mean lies within w
    // of its mean; whether any was merged. *pInto follows its class.
    bool MergeInto(int* pInto, int w)
    {
        bool bMerged = false;
        for (int i = 0; i < n;) {
            if (i != *pInto && std::abs(classes[i].mean - classes[*pInto].mean) < w) {
                classes[*pInto].count += classes[i].count;
                Remove(i);
                if (i < *pInto)
                    --*pInto;
                bMerged = true;
            } else {
                ++i;
            }
        }
        return bMerged;
    }
};

} // namespace

void CPageRecognizer::ClassifyBarlineWidths(int first, int end)
{
    first = std::max(first, 0);
    end = std::min(end, STAFF_TABLE_MAX_STAVES);
    const int n = end - first;
    if (n <= 0)
        return;
    const int u = unit;
    TBarlineWidthClasses classes;
    const int tolerance = u < 3 ? std::max((u + 1) >> 1, 1) : 2;
    int N = 0;
    for (int s = first; s < end; ++s) {
        TBarlineEntry* pBlock = GetBarlineBlock(pBarlines, s);
        N = std::max(N, pBlock[0].SlotCount());
        for (int e = 1; e < pBlock[0].SlotCount(); ++e)
            if (pBlock[e].kind() != 0)
                classes.Add(pBlock[e].right() - pBlock[e].left(), tolerance);
    }
    const int w = std::clamp(u - ((u + 2) >> 2), 2, 3);

    int a = -1;
    int b = -1;
    for (;;) {
        a = classes.Largest(-1);
        b = a < 0 ? -1 : classes.Largest(a);
        if (b < 0 || classes.classes[b].count < 1)
            break;
        if (classes.MergeInto(&a, w))
            continue;
        if (classes.MergeInto(&b, w))
            continue;
        break;
    }

    // The kind of slot i on every staff, unless every staff has none there.
    auto markSlot = [&](int i, auto kindOf) {
        int nNone = 0;
        for (int s = first; s < end; ++s)
            nNone += GetBarlineBlock(pBarlines, s)[i].kind() == 0 ? 1 : 0;
        if (nNone >= n)
            return;
        const int16_t kind = static_cast<int16_t>(kindOf());
        for (int s = first; s < end; ++s)
            GetBarlineBlock(pBarlines, s)[i].kind() = kind;
    };
    if (b >= 0 && classes.classes[b].count >= 1) {
        const int W1 = classes.classes[a].mean;
        const int W2 = classes.classes[b].mean;
        const int B = 3 * std::min(W1, W2) / 4;
        if (std::abs(W1 - W2) >= (B < 4 ? 3 : B)) {
            const int C = (W1 + W2 + 1) >> 1;
            for (int i = 1; i < N; ++i) {
                markSlot(i, [&]() {
                    int nWide = 0;
                    for (int s = first; s < end; ++s) {
                        const TBarlineEntry& slot = GetBarlineBlock(pBarlines, s)[i];
                        nWide += slot.right() - slot.left() > C ? 1 : 0;
                    }
                    return nWide >= (n >> 1) + 1 ? BARLINE_THICK : BARLINE_THIN;
                });
            }
            return;
        }
    }
    const int nFirstCount = GetBarlineBlock(pBarlines, first)[0].SlotCount();
    for (int i = 1; i < nFirstCount; ++i)
        markSlot(i, []() { return BARLINE_THIN; });
}

} // namespace tv
