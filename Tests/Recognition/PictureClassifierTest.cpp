/*
 * Tests the linear picture classifier with weights simple enough to work out by hand, then with
 * the built-in weight sets. In the first test features go in directly and come out as scores less
 * a bias; in the second a drawn picture goes through the whole path. Both check that a class must
 * score above 0 to win and that the default label answers otherwise.
 */
#include "Recognition/PictureClassifier.h"

#include "Recognition/ImageToolkit/Image.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// A set whose scores are the three features 0 .. 2 (unscaled) less the
// biases.
TPictureClassifierWeights DiagonalSet(const char (&labels)[4], char cDefault, double bias)
{
    auto pSet = std::make_unique<TPictureClassifierWeights>();
    TPictureClassifierWeights& set = *pSet;
    set = TPictureClassifierWeights{};
    for (int i = 0; i < PICTURE_FEATURES; ++i)
        set.scales[i] = 1.0;
    for (int j = 0; j < PICTURE_CLASSES; ++j) {
        // The single weight per class ties score j to feature j; the weights left at 0 keep other
        // features out.
        set.weights[j * PICTURE_CLASSES + j] = 1.0;
        set.biases[j] = bias;
        set.labels[j] = labels[j];
    }
    set.defaultLabel = cDefault;
    return set;
}

CVector Features(double a, double b, double c)
{
    CVector features(PICTURE_FEATURES);
    features.SetAt(0, a);
    features.SetAt(1, b);
    features.SetAt(2, c);
    return features;
}

// With the bias of 0.25, features 1, 3, 2 score 0.75, 2.75, 1.75: class 1 wins and class 2 is
// second. Features 0.5, 0, 0 leave one score above 0, so the second class is -1.
TEST(PictureClassifier, BestPositiveScoreWinsElseTheDefault)
{
    struct Case {
        const char* what;
        double a, b, c;
        char want;
        int second;
    };
    const std::vector<Case> cases = {
        {"the second class", 1.0, 3.0, 2.0, '1', 2},
        {"the first of two equal", 2.0, 2.0, 0.5, '0', 1},
        {"one positive score", 0.5, 0.0, 0.0, '0', -1},
        {"all negative", 0.0, 0.0, 0.0, ' ', -1},
    };
    TLinearPictureClassifier classifier(DiagonalSet("012", ' ', 0.25));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(classifier.ClassifyFeatures(Features(c.a, c.b, c.c)), c.want);
        if (c.want != ' ')
            EXPECT_DOUBLE_EQ(classifier.GetBestScore(), std::max({c.a, c.b, c.c}) - 0.25);
        else
            EXPECT_EQ(classifier.GetBestScore(), 0.0);
        EXPECT_EQ(classifier.GetSecondClass(), c.second);
    }
    // The scores of the last case remain readable, here 0 - 0.25, though the best score was
    // reported as 0.
    EXPECT_DOUBLE_EQ(classifier.GetScore(0), -0.25);
}

TEST(PictureClassifier, TrainedSetsAnswerTheirDefaultsWhenNothingScores)
{
    // Biases so large that no picture scores above 0.
    for (const auto& [pSet, cDefault] : {std::pair{&PICTURE_SET_GRACE_NOTES, ' '}, std::pair{&PICTURE_SET_SEGNO_CODA, '0'}}) {
        // Work on a copy, so the shared set keeps its biases.
        TPictureClassifierWeights weights = *pSet;
        for (double& bias : weights.biases)
            bias = 1e9;
        TLinearPictureClassifier classifier(weights);
        CImage image(20, 30);
        image.Fill(0);
        for (int y = 5; y < 25; ++y)
            image.SetPixel(10, y, 1);
        EXPECT_EQ(classifier.Classify(&image), cDefault);
        EXPECT_EQ(classifier.GetSecondClass(), -1);
    }
    // The explicit length compares three labels without relying on a terminator.
    EXPECT_EQ(std::string(PICTURE_SET_GRACE_NOTES.labels, 3), "012");
    EXPECT_EQ(std::string(PICTURE_SET_SEGNO_CODA.labels, 3), "CS0");
}

} // namespace
} // namespace tv
