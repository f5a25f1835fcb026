#pragma once
// The dynamics marks of a page, one manager per mark, and the classifier
// that offers each candidate box to all of them. A box is fitted to its
// ink, described by six moment invariants, and scored by every kind
// against its reference vector after size tests against the staff's line
// spacing and shape tests of its own (the letters of the mark, read from
// the run lists); the best score under the common limit takes the box.
// pppp, ppp, fff and ffff have no recogniser and never match.

#include "Recognition/LocMgr.h"

#include <array>
#include <cstdint>

namespace tv {

class CDynamicsClassifier;
class CRunLengthImage;
struct TStaffTable;

// A profile's least and greatest count and the columns or rows profiled.
struct TSymbolProfile {
    int nMin = 0;
    int nMax = 0;
    int nCount = 0;
};

// A manager that recognises its own symbols: its kind's tool id, the
// reference vector of the six shape features and the largest distance from
// it that the kind accepts, with the profile and run reads its shape tests
// make over the page's run lists.
class CSymbol : public CLocMgr {
public:
    explicit CSymbol(CLocMgrSet* pSet) : CLocMgr(pSet) {}

    // The box's score against this kind (0 or more, lower is better), or
    // -1 for no match; the base matches nothing.
    virtual int Recognize(const CRect& box, int nStaff, CDynamicsClassifier* pClassifier);

    // The page's staff table and the profile buffer (of nBufferValues
    // shorts) that the tests write into.
    void AttachPage(const TStaffTable* pStaffTable, int16_t* pBuffer, int nBufferValues);
    int GetLimit() const { return m_nLimit; }
    int GetKind() const { return m_nKind; }
    // The Euclidean distance between the features and a reference vector.
    static double FeatureDistance(const int* pFeatures, const std::array<int, 6>& reference);

protected:
    void SetKind(int nKind, const std::array<int, 6>& reference, int nLimit);
    // The line spacing of the staff; 0 for an index outside the table.
    int Spacing(int nStaff) const;
    // The first and last line of a staff of the table at column x and its
    // spacing; false without them.
    bool StaffLinesAt(int nStaff, int x, int& nTop, int& nBottom, int& nSpacing) const;

    // Per-column (per-row) black counts of [left, right) × [top, bottom)
    // into the buffer. A profile of a rectangle that leaves the page reads
    // as empty, and one longer than the buffer reads as nothing at all
    // (false).
    bool ColumnProfile(int left, int top, int right, int bottom, TSymbolProfile& profile);
    bool RowProfile(int left, int top, int right, int bottom, TSymbolProfile& profile);
    // The run [start, end) of row y holding x (of column x holding y);
    // whether it is white. Outside the page: white.
    bool RowRun(int x, int y, int& start, int& end) const;
    bool ColumnRun(int x, int y, int& start, int& end) const;

    const TStaffTable* m_pStaffTable = nullptr;
    int16_t* m_pBuffer = nullptr;
    int m_nBufferValues = 0;
    int m_nKind = 0;
    std::array<int, 6> m_reference{};
    int m_nLimit = 20;

private:
    CRunLengthImage* RunImage() const;
    bool Profile(bool bColumns, int left, int top, int right, int bottom, TSymbolProfile& profile);
};

class CDynamicSymbol : public CSymbol {
public:
    explicit CDynamicSymbol(CLocMgrSet* pSet) : CSymbol(pSet) {}

    int Recognize(const CRect& box, int nStaff, CDynamicsClassifier* pClassifier) override;
    // Adds the entry as a dynamic symbol of the kind's type code.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

    // The builder's dynamic type code of a kind id; 5 (p) for an unknown.
    static int TypeCodeOfKind(int nKind);

    // The shape tests; each reads a copy of the box, IsLetterP alone may
    // narrow its right edge.
    bool HasThreeStems(const CRect& box, int nStaff);
    bool IsLetterP(CRect& box, int nStaff);
    bool HasTrailingF(const CRect& box, int nStaff);
    bool IsLetterPOnRightHalf(const CRect& box, int nStaff);
    bool PassesPPTest(const CRect& box, int nStaff);
    bool PassesFPTest(const CRect& box, int nStaff);
    bool PassesFTest(const CRect& box, int nStaff, int nInk);
    bool PassesFFTest(const CRect& box, int nStaff, int nInk);
    bool PassesSFTest(const CRect& box, int nStaff);

protected:
    // The kind's size tests against the staff's spacing s, given the
    // features for the tests that read them.
    virtual bool FitsSize(const CRect&, int, const int*) const { return true; }
    virtual bool HasShape(const CRect&, int, int) { return true; }
    virtual double Distance(const int* pFeatures) const { return FeatureDistance(pFeatures, m_reference); }
};

class CDynamicPPPP : public CDynamicSymbol {
public:
    using CDynamicSymbol::CDynamicSymbol;
};

class CDynamicPPP : public CDynamicSymbol {
public:
    using CDynamicSymbol::CDynamicSymbol;
};

class CDynamicFFF : public CDynamicSymbol {
public:
    using CDynamicSymbol::CDynamicSymbol;
};

class CDynamicFFFF : public CDynamicSymbol {
public:
    using CDynamicSymbol::CDynamicSymbol;
};

class CDynamicPP : public CDynamicSymbol {
public:
    explicit CDynamicPP(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
};

class CDynamicP : public CDynamicSymbol {
public:
    explicit CDynamicP(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
};

class CDynamicMP : public CDynamicSymbol {
public:
    explicit CDynamicMP(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
};

class CDynamicFP : public CDynamicSymbol {
public:
    explicit CDynamicFP(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
};

class CDynamicMF : public CDynamicSymbol {
public:
    explicit CDynamicMF(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
};

class CDynamicF : public CDynamicSymbol {
public:
    explicit CDynamicF(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
};

class CDynamicFF : public CDynamicSymbol {
public:
    explicit CDynamicFF(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
    // The nearer of the mark's two reference vectors.
    double Distance(const int* pFeatures) const override;
};

class CDynamicSF : public CDynamicSymbol {
public:
    explicit CDynamicSF(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
    bool HasShape(const CRect& box, int nStaff, int nInk) override;
};

class CDynamicSFZ : public CDynamicSymbol {
public:
    explicit CDynamicSFZ(CLocMgrSet* pSet);

protected:
    bool FitsSize(const CRect& box, int s, const int* pFeatures) const override;
};

} // namespace tv
