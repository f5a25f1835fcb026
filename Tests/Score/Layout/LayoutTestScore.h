#pragma once
// A score for the pagination tests: one part of a few staves and systems of
// known widths, laid out on pages of a known size, and its layout written
// as text ("0 1 2|3 4/5": systems by index, lines split by '|', pages by
// '/').

#include "Score/BarlineChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <memory>
#include <string>
#include <vector>

namespace tv::layouttest {

// A page of nUsableWidth x nUsableHeight inside margins of 1000.
inline tagScorePage PageRecord(int nUsableWidth, int nUsableHeight, const char* pszName = "")
{
    tagScorePage page;
    page.width = nUsableWidth + 2000;
    page.height = nUsableHeight + 2000;
    page.topMargin = page.bottomMargin = page.leftMargin = page.rightMargin = 1000;
    page.name = pszName;
    return page;
}

class LayoutTestScore {
public:
    // Every system without indents; pages 30000 wide, tall enough for any
    // line, in Loose Leaf mode. Nothing is laid out yet.
    LayoutTestScore(int nStaves, const std::vector<int>& widths, int nPartId = 1)
    {
        AddPart(nStaves, widths, nPartId);
    }

    CPart* AddPart(int nStaves, const std::vector<int>& widths, int nPartId)
    {
        auto pNew = std::make_unique<CPart>(nPartId);
        pNew->InitEmpty(&score, &score.GetObjectIdCounter());
        CSystemManager* pManager = pNew->GetSystemManager();
        for (int s = 0; s < nStaves; ++s)
            pManager->CreateStaff(0, 0, s);
        for (size_t k = 0; k < widths.size(); ++k)
            pManager->CreateSystemWithMeasures(static_cast<int>(k), widths[k], CBarlineChunk::kindSingle);
        pNew->GetPageList().SetDefault(PAGE_ROLE_REGULAR, PageRecord(30000, 1000000));
        pPart = pNew.get();
        score.AddPart(std::move(pNew));
        return pPart;
    }

    CSystemManager& Manager() const { return *pPart->GetSystemManager(); }
    CSystem* System(int k) const { return Manager().GetSystem(k); }
    CScorePageList& Pages() const { return pPart->GetPageList(); }

    // The page layout of the barline left of system k (1 forces a break,
    // 2 keeps the system with the one before).
    void SetBreak(int k, int nPageLayout) const
    {
        System(k)->GetLeftBarline()->SetParam(nullptr, CBarlineChunk::paramPageLayout, nPageLayout);
    }

    void Paginate() { score.InvalidateLayout(pPart); }

    // Height of one line of the part, as laid out on a page tall enough.
    int LineHeight()
    {
        const tagScorePage saved = Pages().GetDefault(PAGE_ROLE_REGULAR);
        Pages().SetDefault(PAGE_ROLE_REGULAR, PageRecord(saved.width - 2000, 1000000));
        Paginate();
        const int nHeight = pPart->GetFirstLayoutPage()->GetFirstLine()->GetHeight();
        Pages().SetDefault(PAGE_ROLE_REGULAR, saved);
        return nHeight;
    }

    CScore score;
    CPart* pPart = nullptr;
};

inline std::string LayoutText(const CPart& part)
{
    std::string text;
    for (const auto& pPage : part.GetLayoutPages()) {
        if (!text.empty())
            text += '/';
        bool bFirstLine = true;
        for (const auto& pLine : pPage->GetLines()) {
            if (!bFirstLine)
                text += '|';
            bFirstLine = false;
            bool bFirstSystem = true;
            for (const tagLayoutColumn& column : pLine->GetColumns()) {
                if (!bFirstSystem)
                    text += ' ';
                bFirstSystem = false;
                text += std::to_string(column.pSystem->GetIndex());
            }
        }
    }
    return text;
}

// Lays the part's pages out on the context over the DC and draws them, as
// the view does.
inline void DrawPartPages(CPaintContext& context, CDC& dc, CPart& part)
{
    context.BeginPaint(&dc, FALSE, FALSE);
    context.ResetPages(CPaintContext::ARRANGE_HORIZONTAL);
    part.RegisterPageGeometry(context);
    context.ComputeTextSpacing();
    part.LayoutPageRows(context);
    part.DrawPages(context, nullptr, nullptr);
}

} // namespace tv::layouttest
