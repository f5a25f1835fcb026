#pragma once
// The 183 features of a glyph picture that the classifiers read. The order
// of the components, the band sizes and the rounding are fixed: the
// classifiers' trained tables are indexed by component.

#include <cstddef>
#include <vector>

namespace tv {

class CPictureInterface;
class CVector;

// The pixels of a picture read once: 1 ink, anything else paper.
struct TFeatureInk {
    int width = 0;
    int height = 0;
    std::vector<int> ink; // row-major

    void Read(CPictureInterface& picture);
    int At(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
};

// Ink per band of 4 columns (or rows), divided by 4; a last, partial band
// is not counted.
class CBandProjection {
public:
    explicit CBandProjection(bool bColumns) : m_bColumns(bColumns) {}
    void Compute(const TFeatureInk& picture);
    // 0 past the last band.
    int GetValue(int nBand) const;

private:
    bool m_bColumns;
    std::vector<int> m_values;
};

// Per band of 8 lines, the shortest paper run from one edge to the first
// ink.
class CEdgeProfile {
public:
    enum class Edge { Top, Bottom, Left, Right };
    explicit CEdgeProfile(Edge edge) : m_edge(edge) {}
    void Compute(const TFeatureInk& picture);
    int GetValue(int nBand) const;

private:
    Edge m_edge;
    std::vector<int> m_values;
};

// For every ink pixel the length of the ink run through it vertically,
// horizontally and along both diagonals, and the direction of the longest.
class CStrokeDirectionMap {
public:
    static constexpr int DIRECTIONS = 4;

    void Compute(const TFeatureInk& picture, int nFlag);
    // Run-length sums over a zone, per direction, divided by its area.
    void ZoneRunAverages(int nColumnBand, int nRowBand, int nBands, double* pOut) const;
    // Share of the band's ink pixels of each class (1 vertical, 2 horizontal,
    // 3 falling diagonal, 4 rising diagonal).
    void RowBandClassFractions(int nBand, int nBands, double* pOut) const;
    void ColumnBandClassFractions(int nBand, int nBands, double* pOut) const;
    void MaximalRuns(int* pOut) const;
    // 0 paper, else the class of the ink pixel.
    int GetClass(int x, int y) const { return m_classes[Index(x, y)]; }
    int GetRun(int nDirection, int x, int y) const { return m_runs[size_t(nDirection)][Index(x, y)]; }

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(m_nWidth) + size_t(x); }
    void ClassFractions(int x0, int x1, int y0, int y1, double* pOut) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<int> m_runs[DIRECTIONS];
    std::vector<int> m_classes;
    double m_classCounts[DIRECTIONS] = {};
    int m_maxRuns[DIRECTIONS] = {};
};

// Ink runs per row (or column) and their total.
class CRunCounter {
public:
    explicit CRunCounter(bool bColumns) : m_bColumns(bColumns) {}
    void Compute(const TFeatureInk& picture);
    int GetTotal() const { return m_nTotal; }

private:
    bool m_bColumns;
    std::vector<int> m_counts;
    int m_nTotal = 0;
};

// Ink density of a 4 x 4 grid of zones.
class CZoneDensity {
public:
    static constexpr int ZONES_PER_SIDE = 4;
    void Compute(const TFeatureInk& picture);
    // Zone = column zone + 4 * row zone.
    double GetValue(int nZone) const { return m_values[nZone]; }

private:
    double m_values[ZONES_PER_SIDE * ZONES_PER_SIDE] = {};
};

class COcrFeatureExtractor {
public:
    static constexpr int FEATURE_COUNT = 183;

    void SetPicture(CPictureInterface* pPicture) { m_pPicture = pPicture; }
    CPictureInterface* GetPicture() const { return m_pPicture; }
    // Measures the picture's current view, normally its 64 x 64 grid.
    void Compute(int nFlag);
    // Stores the first nLimit features into out, and the plain view's width
    // and height.
    void GetFeatures(int nLimit, CVector& out, int* pWidth, int* pHeight);

private:
    CPictureInterface* m_pPicture = nullptr;
    TFeatureInk m_ink;
    CBandProjection m_columnProjection{true};
    CBandProjection m_rowProjection{false};
    CEdgeProfile m_topProfile{CEdgeProfile::Edge::Top};
    CEdgeProfile m_bottomProfile{CEdgeProfile::Edge::Bottom};
    CEdgeProfile m_leftProfile{CEdgeProfile::Edge::Left};
    CEdgeProfile m_rightProfile{CEdgeProfile::Edge::Right};
    CStrokeDirectionMap m_directions;
    CRunCounter m_columnRuns{true};
    CRunCounter m_rowRuns{false};
    CZoneDensity m_zoneDensity;
};

} // namespace tv
