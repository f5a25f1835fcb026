#pragma once
// The ink of one box of the 1-bit page described by the first six of Hu's
// moment invariants, square roots taken, with the coordinates normalised by
// the box's half diagonal (not the shape's), so that the same ink in a
// larger box reads smaller. Made on the stack for one box.

#include "Mac/MacMFC/Rect.h"

namespace tv {

class CRunLengthImage;

class CShapeMoments {
public:
    explicit CShapeMoments(CRunLengthImage* pRunImage) : m_pRunImage(pRunImage) {}

    // Counts the box's black pixels and fills every moment; a box without
    // ink, or less than 2 pixels wide or high, keeps all moments 0.
    void Compute(const CRect& box);
    // The central moment of order (p, q) for (2,0), (0,2), (1,1), (3,0),
    // (0,3), (2,1) and (1,2); 0 for any other.
    double CentralMoment(int p, int q) const;
    int GetCount() const { return m_count; }

    double Phi1() const;
    double Phi2() const;
    double Phi3() const;
    double Phi4() const;
    double Phi5() const;
    double Phi6() const;

private:
    CRunLengthImage* m_pRunImage;
    double m_scale = 0;   // half the box diagonal
    double m_meanX = 0;
    double m_meanY = 0;
    CRect m_box;
    int m_count = 0;
    double m_norm = 1;   // the sums are already means
    double m_m11 = 0, m_m20 = 0, m_m02 = 0, m_m03 = 0, m_m30 = 0, m_m12 = 0, m_m21 = 0;
    double m_mu11 = 0, m_mu20 = 0, m_mu02 = 0, m_mu12 = 0, m_mu21 = 0, m_mu30 = 0, m_mu03 = 0;
};

} // namespace tv
