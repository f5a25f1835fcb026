/*
 * Works on the first two panes of a Qt splitter, treating their sizes as shares of one length.
 */
#include "Mac/MacMFC/SplitterHelpers.h"

#include <QSplitter>

namespace tv {

void SetSplitOrientation(QSplitter* pSplitter, int nMode)
{
    const Qt::Orientation orientation = nMode == 1 ? Qt::Vertical : Qt::Horizontal;
    if (pSplitter->orientation() == orientation)
        return;
    pSplitter->setOrientation(orientation);
    // insertWidget moves a widget the splitter already holds, so this swaps the two panes.
    if (pSplitter->count() >= 2)
        pSplitter->insertWidget(0, pSplitter->widget(1));
}

float GetSplitRatio(const QSplitter* pSplitter)
{
    const QList<int> sizes = pSplitter->sizes();
    const int nFirst = sizes.value(0);
    const int nSum = nFirst + sizes.value(1);
    return nSum == 0 ? 1.0f : static_cast<float>(nFirst) / static_cast<float>(nSum);
}

void SetSplitRatio(QSplitter* pSplitter, float fRatio)
{
    const int nLength = pSplitter->orientation() == Qt::Horizontal ? pSplitter->width() : pSplitter->height();
    // Length 200 and ratio 0.25 give {50, 150}; the rest absorbs the rounding.
    const int nFirst = static_cast<int>(static_cast<float>(nLength) * fRatio);
    pSplitter->setSizes({nFirst, nLength - nFirst});
}

} // namespace tv
