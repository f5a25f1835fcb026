#pragma once
// A recognition worker's page as the tests hold it: a page score with its
// builder and worker context, a generated page loaded as the job loads it,
// a block allocator that counts and refuses, and the check that a
// recogniser holds nothing of a page.

#include "GeneratedPages.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"
#include "Score/Score.h"
#include "Score/ScorePage.h"
#include "StaffTestRecords.h"
#include "../Score/GridTestSupport.h"
#include "../Score/ScorePageTestSupport.h"
#include "../TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tv::test {

// A page score with its builder and the worker context over them, as a
// worker holds them while it recognises a page; ossias off.
class RecognitionWorkerPage {
public:
    RecognitionWorkerPage() : m_document(1)
    {
        m_settings.SetInternalInt(PROPERTY_RECOGNITION_PART_LINKING, 1);
        m_settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, false);
        m_score.SetDocument(&m_document);
        m_pBuilder = std::make_unique<CPageScoreBuilder>(&m_score, nullptr);
        m_pBuilder->StartPart();
        m_context.pPageScore = &m_score;
        m_context.pBuilder = m_pBuilder.get();
    }

    page_test::SettingsScope m_settings;
    scoretest::FirstBarDocument m_document;
    CScore m_score;
    std::unique_ptr<CPageScoreBuilder> m_pBuilder;
    TRecogWorkerContext m_context;
};

// A generated page loaded as the job loads it, with its page info.
struct LoadedGeneratedPage {
    explicit LoadedGeneratedPage(const QString& name)
    {
        const QString factsPath = TestDataPath(QStringLiteral("pages/") + name + QStringLiteral(".json"));
        facts = test::ReadPageFacts(factsPath);
        LoadImage(TestDataPath(QStringLiteral("pages/") + facts[QStringLiteral("image")].toString()));
    }
    // A page without facts.
    LoadedGeneratedPage() = default;

    void LoadImage(const QString& image)
    {
        item = std::make_unique<CRecogItem>(CString(image.toUtf8().constData()), 1, nullptr);
        item->LoadImages(true);
        DibImage* pPage = item->m_pageImage.m_pImage;
        EXPECT_NE(pPage, nullptr) << image.toStdString();
        if (pPage == nullptr)
            return;
        std::snprintf(info.szFileName, sizeof info.szFileName, "%s", image.toUtf8().constData());
        info.nPage = 1;
        info.pBitmapHeader = &pPage->pInfo->bmiHeader;
        info.pGreyImage = item->m_greyImage.m_pImage;
        info.pTextPage = &item->m_textPage;
        info.pItem = item.get();
        info.bRetryAllowed = 1;
        // The recogniser finds the rows right after the header and palette.
        EXPECT_EQ(pPage->pBits,
                  reinterpret_cast<BYTE*>(info.pBitmapHeader) + info.pBitmapHeader->biSize + 2 * sizeof(RGBQUAD));
    }

    QJsonObject facts;
    std::unique_ptr<CRecogItem> item;
    TRecogPageInfo info{};
};

// Counts the blocks a recogniser makes and refuses those the test names.
struct CountingBlockAllocator {
    int nMade = 0;
    int nRefuseIndex = -1;   // the n-th request from 0
    size_t nRefuseBytes = 0;

    void InstallOn(CPageRecognizer& recognizer)
    {
        recognizer.SetBlockAllocator([this](UINT nFlags, size_t nBytes) -> HGLOBAL {
            const int n = nRequests++;
            if (n == nRefuseIndex || (nRefuseBytes != 0 && nBytes == nRefuseBytes))
                return nullptr;
            ++nMade;
            return GlobalAlloc(nFlags, nBytes);
        });
    }

    int nRequests = 0;
};

// Every page block of the recogniser is gone.
inline void ExpectNoPageBlocks(const CPageRecognizer& recognizer)
{
    EXPECT_EQ(recognizer.GetHeldBlockCount(), 0);
    EXPECT_EQ(recognizer.GetHeldBlockBytes(), 0u);
    EXPECT_EQ(recognizer.GetRuns().m_pRowData, nullptr);
    EXPECT_EQ(recognizer.GetRuns().m_pColumnData, nullptr);
    EXPECT_EQ(recognizer.GetStaffTable(), nullptr);
    EXPECT_EQ(recognizer.GetBarlineTable(), nullptr);
    EXPECT_EQ(recognizer.GetSpaceBarlineTable(), nullptr);
    EXPECT_EQ(recognizer.GetLocMgrs().m_barline.GetCount(), 0);
}

// A recogniser past the staff-level passes of a 300-dpi page of two
// one-staff lines from x 200 to 2300 at rows 600 and 1200: the first
// staff's barline block opens the staff and has one barline more, the
// second's is empty.
class TwoStaffLinesPage {
public:
    TwoStaffLinesPage() : m_recognizer(&m_worker.m_context), m_table(std::make_unique<TStaffTable>())
    {
        m_recognizer.SetResolution(300);
        m_recognizer.SetPageSize(2550, 3300);
        FillStraightStaff(m_table->records[0], 200, 2300, 600, 0);
        FillStraightStaff(m_table->records[1], 200, 2300, 1200, 0);
        m_table->staffCount() = 2;
        m_worker.m_pBuilder->BeginPage(nullptr, 1, tagScorePage{}, 300);
        m_worker.m_pBuilder->AddSystems(*m_table);
        TBarlineEntry* pBlock = GetBarlineBlock(m_barlines.data(), 0);
        pBlock[0].left() = 3;
        pBlock[1] = TBarlineEntry{{205, 600, 208, 680, 8}};
        pBlock[2] = TBarlineEntry{{1200, 600, 1203, 680, 2}};
    }

    RecognitionWorkerPage m_worker;
    CPageRecognizer m_recognizer;
    std::unique_ptr<TStaffTable> m_table;
    std::vector<BYTE> m_barlines = std::vector<BYTE>(STAFF_BARLINE_TABLE_BYTES);
};

} // namespace tv::test
