#pragma once
// A linear classifier over the 183 normalised picture features of the text
// engine's old picture interface, deciding between three small shapes with
// one of two fixed weight sets: the grace notes of the notes pass, and the
// segno and coda signs of the measure-repeat pass.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ocr/OcrFeatureExtractor.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

namespace tv {

class CImage;
class CRunLengthImage;

constexpr int PICTURE_FEATURES = COcrFeatureExtractor::FEATURE_COUNT;
constexpr int PICTURE_CLASSES = 3;

// Min-max scaling of each feature (scale = 1 / (max - min), offset =
// -min × scale over the training data), the class biases, the class
// weights feature by feature, the labels and the answer when no class
// scores above 0.
struct TPictureClassifierWeights {
    double scales[PICTURE_FEATURES];
    double offsets[PICTURE_FEATURES];
    double biases[PICTURE_CLASSES];
    double weights[PICTURE_FEATURES * PICTURE_CLASSES];
    char labels[PICTURE_CLASSES];
    char defaultLabel;
};

// The trained sets (Resources/classifiers): grace notes '1' with a slash,
// '2' without, '0' other small ink, else ' '; and 'C' coda, 'S' segno, '0'
// other.
extern const TPictureClassifierWeights PICTURE_SET_GRACE_NOTES;
extern const TPictureClassifierWeights PICTURE_SET_SEGNO_CODA;

// The page's ink in the box (right and bottom exclusive) as the picture
// the classifiers read: a 1-bit image whose set bits are ink.
CImage CutPicture(const CRunLengthImage& runs, const CRect& box);

// Made on the stack of the pass that needs it, one per call.
class TLinearPictureClassifier : public CNormalizedPictureInterfaceOld {
public:
    enum { setGraceNotes = 1, setSegnoCoda = 2 };

    explicit TLinearPictureClassifier(int nSet);
    explicit TLinearPictureClassifier(const TPictureClassifierWeights& weights);

    // The label of the best class of the image's whole picture, or the
    // set's default when no class scores above 0.
    char Classify(CImage* pImage);
    // The three scores of the last picture.
    double GetScore(int j) const { return m_scores[j]; }
    double GetBestScore() const { return m_bestScore; }
    // -1 when no second class scored above 0.
    int GetSecondClass() const { return m_secondClass; }
    // The scores of scaled features, the best and second-best classes
    // settled; the label.
    char ClassifyFeatures(const CVector& features);

private:
    COcrFeatureExtractor m_extractor;
    CVector m_features{PICTURE_FEATURES};
    CVector m_scaled{PICTURE_FEATURES};
    TPictureClassifierWeights m_weights;
    double m_scores[PICTURE_CLASSES] = {};
    double m_bestScore = 0.0;
    int m_secondClass = -1;
};

} // namespace tv
