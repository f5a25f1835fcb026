#include "GeneratedPages.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/InkComponentFinder.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/TimeSignatureReader.h"
#include "RecognitionWorkerPage.h"
#include "../TestData.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// The rendered key pages (60 staves): every staff a one-staff system whose
// 4/4 the engraver printed as common time right after the clef and key.
constexpr const char* TIME_SIGN_KEY_PAGES[] = {"keys-treble-sharps", "keys-treble-flats", "keys-bass-sharps",
                                               "keys-bass-flats",    "keys-alto-sharps",   "keys-alto-flats",
                                               "keys-tenor-sharps",  "keys-tenor-flats"};

struct TimeSignCounts {
    int found = 0;
    int missed = 0;
    int wrong = 0;
};

// A key page loaded as the job loads it, its staves from the facts.
class TimeSignKeyPage {
public:
    explicit TimeSignKeyPage(const char* name) : m_pTable(std::make_unique<TStaffTable>())
    {
        const QString base = QStringLiteral("pages/keys/") + QString::fromLatin1(name);
        loaded.facts = test::ReadPageFacts(TestDataPath(base + QStringLiteral(".json")));
        loaded.LoadImage(
            TestDataPath(QStringLiteral("pages/keys/") + loaded.facts[QStringLiteral("image")].toString()));
        const BITMAPINFOHEADER& header = *loaded.info.pBitmapHeader;
        recognizer.SetResolution(loaded.facts[QStringLiteral("dpi")].toInt());
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        recognizer.FindStaves(PageBitsOf(header));
        int i = 0;
        for (const QJsonValue value : loaded.facts[QStringLiteral("staves")].toArray()) {
            const QJsonObject staff = value.toObject();
            TStaffRecord& r = m_pTable->records[i++];
            r = test::FactsStaffRecord(staff);
            r.columnInk() = test::FactsColumnInk(staff);
            // Where the key ends, or the clef without one.
            const QJsonValue key = staff[QStringLiteral("key_range")];
            const QJsonArray range =
                key.isArray() ? key.toArray() : staff[QStringLiteral("clef_range")].toArray();
            const int top = r.knots[0].lineY(0) - r.lineSpacing();
            const int bottom = r.knots[0].lineY(4) + r.lineSpacing();
            keyEnds.push_back(TShortRect{static_cast<int16_t>(range[0].toInt()), static_cast<int16_t>(top),
                                         static_cast<int16_t>(range[1].toInt() + 1), static_cast<int16_t>(bottom)});
        }
        m_pTable->staffCount() = i;
        m_pTableRef = m_pTable.get();
    }

    // Each staff read by its profiles after its key, the symbol's shape
    // checked as the vote checks it.
    TimeSignCounts ReadByProfiles()
    {
        TimeSignCounts counts;
        CTimeSignatureReader reader(recognizer, &m_pTableRef);
        for (int i = 0; i < m_pTable->staffCount(); ++i) {
            m_pTable->SetCurrent(i);
            TShortRect box = keyEnds[i];
            const int code = reader.ReadTimeSignatureAt(box, m_pTable->records[i]);
            if (code == 0)
                ++counts.missed;
            else if (code == 4 && reader.IsCommonTimeShape(box))
                ++counts.found;
            else
                ++counts.wrong;
        }
        return counts;
    }

    // The net search with the program's nets over every staff.
    TimeSignCounts ReadByNets()
    {
        CLocMgrSet& set = recognizer.GetLocMgrs();
        for (int i = 0; i < m_pTable->staffCount(); ++i) {
            const TStaffRecord& r = m_pTable->records[i];
            set.InitStaveParams(i, &r, &recognizer.GetBitmap(), 10, 12, r.columnInk());
        }
        auto pEngine = std::make_unique<ordivo::Ordivo>();
        std::shared_ptr<ordivo::Image> pImage;
        if (ToNetImage(&pImage, loaded.info.pGreyImage) == 0) {
            if (pImage->IsMostlyDark())
                pImage->Invert();
            pEngine->SetImage(std::move(pImage));
        }
        pEngine->LoadNets();
        const std::unique_ptr<ordivo::Image> pCopy =
            MakeEightBitPageCopy(recognizer.GetBitmap(), PageBitsOf(*loaded.info.pBitmapHeader));
        CInkComponentFinder finder(pCopy.get());
        set.SetNetEngine(pEngine.get());
        set.SetComponentFinder(&finder);
        set.m_timeSign.LocateTimeSignatures();
        set.SetNetEngine(nullptr);
        set.SetComponentFinder(nullptr);
        // Without a builder the staves share one system and a time
        // signature's parts stand on several: each part counts for the
        // staff it lies on.
        TimeSignCounts counts;
        std::vector<bool> seen(m_pTable->staffCount(), false);
        for (int e = 0; e < set.m_timeSign.GetCount(); ++e) {
            const TTimeSignData& entry = set.m_timeSign.GetEntry(e);
            for (const TTimeSignPart& part : entry.m_parts) {
                const int centre = (part.m_rc.top + part.m_rc.bottom) / 2;
                int i = 0;
                while (i + 1 < m_pTable->staffCount() && keyEnds[i].bottom < centre)
                    ++i;
                // At the staff's start, within five spacings after its key.
                const bool bAtStart = part.m_rc.left >= keyEnds[i].left && part.m_rc.left < keyEnds[i].right + 100;
                if (bAtStart && entry.m_numerator == 0 && entry.m_denominator == 4 && !seen[i]) {
                    seen[i] = true;
                    ++counts.found;
                } else {
                    ++counts.wrong;
                }
            }
        }
        for (const bool bSeen : seen)
            counts.missed += bSeen ? 0 : 1;
        return counts;
    }

    test::LoadedGeneratedPage loaded;
    CPageRecognizer recognizer;
    std::vector<TShortRect> keyEnds;

private:
    std::unique_ptr<TStaffTable> m_pTable;
    TStaffTable* m_pTableRef = nullptr;
};

// The common time after the keys of the rendered pages, by the profiles
// and by the nets: found, missed and wrong, each staff once.
TEST(TimeSignPages, CommonTimeAfterTheKeysOfRenderedPages)
{
    TimeSignCounts profiles;
    TimeSignCounts nets;
    for (const char* name : TIME_SIGN_KEY_PAGES) {
        SCOPED_TRACE(name);
        TimeSignKeyPage page(name);
        const TimeSignCounts p = page.ReadByProfiles();
        TimeSignKeyPage again(name);
        const TimeSignCounts n = again.ReadByNets();
        profiles.found += p.found;
        profiles.missed += p.missed;
        profiles.wrong += p.wrong;
        nets.found += n.found;
        nets.missed += n.missed;
        nets.wrong += n.wrong;
    }
    std::printf("profiles: found %d missed %d wrong %d; nets: found %d missed %d wrong %d\n", profiles.found,
                profiles.missed, profiles.wrong, nets.found, nets.missed, nets.wrong);
    // Every staff of the eight pages reads its common time by profiles.
    EXPECT_EQ(profiles.found, 60);
    EXPECT_EQ(profiles.missed + profiles.wrong, 0);
    EXPECT_EQ(nets.found + nets.missed, 60);
    EXPECT_EQ(nets.wrong, 0);
    EXPECT_GE(nets.found, 54);
}

} // namespace
} // namespace tv
