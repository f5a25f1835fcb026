/*
 * Decides which of three small shapes a piece of the page shows. CutPicture turns the page's runs
 * into a bit image, Classify has the extractor turn such an image into features, and
 * ClassifyFeatures scales them, scores the classes and picks the label. The scores and the
 * second-best class stay in the object until the next picture overwrites them.
 */
#include "Recognition/PictureClassifier.h"

#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/RunLengthImage.h"

#include <algorithm>

namespace tv {

#include "classifiers/PictureClassifierSets.inc"

CImage CutPicture(const CRunLengthImage& runs, const CRect& box)
{
    CImage image(box.Width(), box.Height());
    image.Fill(0);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right;) {
            int start = x;
            int end = 0;
            const int kind = runs.GetRowRunAt(start, end, y);
            // A run may begin left of the box or end right of it, so it is clipped: in a box from
            // 10 to 20 a run from 5 to 13 sets pixels 0 to 2.
            for (int i = std::max(start, int(box.left)); kind == RUN_BLACK && i < std::min(end, int(box.right)); ++i)
                image.SetPixel(i - box.left, y - box.top, 1);
            x = std::max(end, x + 1);
        }
    }
    return image;
}

TLinearPictureClassifier::TLinearPictureClassifier(int nSet)
    : TLinearPictureClassifier(nSet == setSegnoCoda ? PICTURE_SET_SEGNO_CODA : PICTURE_SET_GRACE_NOTES)
{
}

TLinearPictureClassifier::TLinearPictureClassifier(const TPictureClassifierWeights& weights) : m_weights(weights)
{
    m_extractor.SetPicture(this);
}

char TLinearPictureClassifier::Classify(CImage* pImage)
{
    SetImage(pImage);
    SetNormalizedView(true);
    m_extractor.Compute(0);
    int nWidth = 0;
    int nHeight = 0;
    m_extractor.GetFeatures(PICTURE_FEATURES, m_features, &nWidth, &nHeight);
    return ClassifyFeatures(m_features);
}

char TLinearPictureClassifier::ClassifyFeatures(const CVector& features)
{
    for (int i = 0; i < PICTURE_FEATURES; ++i)
        m_scaled.SetAt(i, features.GetAt(i) * m_weights.scales[i] + m_weights.offsets[i]);
    // Starting both at 0 means that a class must score above 0 to count. Scores of 0.2, 0.5 and
    // 0.3 make class 1 the best; class 0 drops to second and then loses that place to class 2.
    double best = 0.0;
    double second = 0.0;
    int nBest = -1;
    m_secondClass = -1;
    for (int j = 0; j < PICTURE_CLASSES; ++j) {
        double sum = 0.0;
        for (int i = 0; i < PICTURE_FEATURES; ++i)
            sum += m_scaled.GetAt(i) * m_weights.weights[i * PICTURE_CLASSES + j];
        const double score = sum - m_weights.biases[j];
        m_scores[j] = score;
        if (score > best) {
            second = best;
            m_secondClass = nBest;
            best = score;
            nBest = j;
        } else if (score > second) {
            second = score;
            m_secondClass = j;
        }
    }
    m_bestScore = best;
    return nBest >= 0 ? m_weights.labels[nBest] : m_weights.defaultLabel;
}

} // namespace tv
