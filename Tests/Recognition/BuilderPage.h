#pragma once
// A page score built in code: a document of its own, setting 524
// installed, a staff table to fill and the builder that makes the page's
// systems from it.

#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "../Score/GridTestSupport.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "../Score/ScorePageTestSupport.h"
#include "Score/SystemManager.h"
#include "StaffTestRecords.h"

#include <cstdio>
#include <memory>

namespace tv::test {

constexpr int BUILDER_PAGE_DPI = 300;

class BuilderPage {
public:
    explicit BuilderPage(int nPartLinking = 1) : m_document(1), m_pTable(std::make_unique<TStaffTable>())
    {
        m_settings.SetInternalInt(PROPERTY_RECOGNITION_PART_LINKING, nPartLinking);
        m_score.SetDocument(&m_document);
        *m_pTable = TStaffTable{};
        m_pageRecord.SetSizeFromPixels(2550, 3300, BUILDER_PAGE_DPI);
        m_pBuilder = std::make_unique<CPageScoreBuilder>(&m_score, nullptr);
    }

    // A straight staff of nLines lines at top (pixels), spacing s; bJoins
    // sets the left-edge flag that continues the line to the next staff.
    TStaffRecord& AddStaff(int left, int right, int top, bool bJoins = false, int s = 20, int nLines = 5)
    {
        TStaffRecord& record = m_pTable->records[m_pTable->staffCount()++];
        FillStraightStaff(record, left, right, top, 0, s);
        for (int k = 0; k < record.knotCount(); ++k)
            record.knots[k].lineCount() = nLines;
        if (bJoins)
            record.leftEdgeFlags() |= STAFF_JOINS_BELOW;
        return record;
    }

    void ClearTable()
    {
        *m_pTable = TStaffTable{};
    }

    // One page of the current table: the part started on the first call.
    void BuildPage(const char* pszFile = nullptr, bool bFinish = true)
    {
        if (m_pBuilder->GetPart() == nullptr)
            m_pBuilder->StartPart();
        TRecogPageInfo info{};
        if (pszFile != nullptr)
            std::snprintf(info.szFileName, sizeof info.szFileName, "%s", pszFile);
        m_pBuilder->BeginPage(pszFile != nullptr ? &info : nullptr, 1, m_pageRecord, BUILDER_PAGE_DPI);
        m_pBuilder->AddSystems(*m_pTable);
        if (bFinish)
            m_pBuilder->FinishPage();
    }

    CPageScoreBuilder& Builder() { return *m_pBuilder; }
    CScore& Score() { return m_score; }
    CSystemManager& Systems() { return *m_pBuilder->GetPart()->GetSystemManager(); }
    scoretest::FirstBarDocument& Document() { return m_document; }

private:
    page_test::SettingsScope m_settings;
    scoretest::FirstBarDocument m_document;
    CScore m_score;
    std::unique_ptr<TStaffTable> m_pTable;
    tagScorePage m_pageRecord;
    std::unique_ptr<CPageScoreBuilder> m_pBuilder;
};

} // namespace tv::test
