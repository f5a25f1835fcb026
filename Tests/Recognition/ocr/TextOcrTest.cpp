/*
 * Covers what the text engines share: the factory that picks one by the settings, the result
 * lists, their text dump and the parsing of a number. DummyOcr stands for an engine that reads
 * nothing, which lets the tests fill the lists by hand and compare the dump exactly. The factory
 * tests capture stderr around the creation, as an unknown setting shows itself only in a warning
 * there.
 */
#include "Recognition/ocr/TextOcr.h"

#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/DummyOcr.h"
#include "Recognition/ocr/OcrPageImages.h"
#include "Recognition/ocr/TVOcr.h"
#include "Recognition/ocr/TesseractOcr.h"
#include "../../Score/ScorePageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tv {
namespace {

// An engine whose store the test fills, to see the base's text form.
class OcrStoreEngine : public DummyOcr {
public:
    // Gives the test a list it can write to. The dump reaches it through the overridden
    // GetLineInfos, so what is added here appears under the line headings.
    COcrLineInfos& LineInfos() { return m_lineInfos; }
    const COcrLineInfos& GetLineInfos() const override { return m_lineInfos; }

private:
    COcrLineInfos m_lineInfos;
};

TEST(TextOcrTest, FactoryFollowsTheEngineSetting)
{
    // At most one of bTesseract and bOwn is set; with neither, the engine must be a DummyOcr.
    struct Case {
        int nSetting;
        bool bTesseract;
        bool bOwn;
        bool bWarning;
    };
    // 1 and 2 read with Tesseract, 3 reads no text; 0, a missing setting
    // (it reads -1) and any value outside 0..3 give the own engine, only the
    // last reported.
    const Case cases[] = {{0, false, true, false},  {1, true, false, false}, {2, true, false, false},
                          {3, false, false, false}, {7, false, true, true},  {-2, false, true, true},
                          {-1, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSetting);
        page_test::SettingsScope settings;
        settings.SetInternalInt(PROPERTY_OCR_ENGINE, c.nSetting);
        ::testing::internal::CaptureStderr();
        std::unique_ptr<CTextOcr> pEngine = CTextOcr::Create(nullptr, nullptr);
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(pEngine, nullptr);
        // The factory returns the base type, so the casts are what tells the engines apart.
        EXPECT_EQ(dynamic_cast<CTesseractOcr*>(pEngine.get()) != nullptr, c.bTesseract);
        EXPECT_EQ(dynamic_cast<CTVOcr*>(pEngine.get()) != nullptr, c.bOwn);
        EXPECT_EQ(dynamic_cast<DummyOcr*>(pEngine.get()) != nullptr, !c.bTesseract && !c.bOwn);
        EXPECT_EQ(pEngine->GetBuilder(), nullptr);
        // Setting 1 may warn that the legacy engine could not be loaded, so the log of a Tesseract
        // engine is no evidence for the check below.
        if (c.bTesseract)
            continue;
        // The message names the rejected value, as in "unknown OCR engine option: 7". For -1 it
        // must be absent, as that is also how a missing setting reads.
        const std::string warning = "unknown OCR engine option: " + std::to_string(c.nSetting);
        EXPECT_EQ(log.find(warning) != std::string::npos, c.bWarning) << log;
        EXPECT_EQ(log.find("WARNING") != std::string::npos, c.bWarning) << log;
    }

    // Without settings the default choice is made, silently.
    IPropertiesOwner* pPrevious = GetSettings();
    SetSettings(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(dynamic_cast<CTVOcr*>(CTextOcr::Create(nullptr, nullptr).get()), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    SetSettings(pPrevious);
}

TEST(TextOcrTest, DummyReadsNothing)
{
    DummyOcr engine;
    const TOcrPageImages noPage;
    engine.RecognizeRegion(noPage, CRect(0, 0, 100, 50));
    engine.RecognizeWord(noPage, CRect(0, 0, 100, 50));
    const TRecogPageInfo page{};
    // Zeroed page data and a new staff table are enough, since this engine has no use for either.
    const auto pStaves = std::make_unique<TStaffTable>();
    engine.RecognizePage(page, *pStaves, nullptr);
    engine.Interpret(nullptr);
    // An empty and an ordinary rectangle both give -1, the answer for no number.
    for (const CRect& rect : {CRect(), CRect(10, 10, 40, 30)})
        EXPECT_EQ(engine.ReadNumber(noPage, rect), -1);
    EXPECT_TRUE(engine.GetSymbolResults().IsEmpty());
    EXPECT_TRUE(engine.GetLineResults().empty());
    EXPECT_TRUE(engine.GetLineInfos().empty());
    // There is no heading for rectangles here, unlike in the dump of CTesseractOcr.
    EXPECT_EQ(engine.Dump(), "Lines info[0]:\nLines results[0]:\nSymbols results[0]:\n\n");
    EXPECT_FALSE(engine.ReadsText());
}

TEST(TextOcrTest, ListsAreHandedOutInPlace)
{
    DummyOcr engine;
    // Reading through a const reference selects the const getters. Equal addresses prove that both
    // kinds hand out the same list and not a copy.
    const CTextOcr& reader = engine;
    engine.GetSymbolResults().Append(COcrSymbolResult());
    engine.GetLineResults().emplace_back();
    EXPECT_EQ(&reader.GetSymbolResults(), &engine.GetSymbolResults());
    EXPECT_EQ(&reader.GetLineResults(), &engine.GetLineResults());
    // A caller's change stays with the engine, and lists only grow.
    engine.GetSymbolResults()[0].Recognized = "3";
    // The second append must leave the first entry with its changed text.
    engine.GetSymbolResults().Append(COcrSymbolResult());
    EXPECT_EQ(reader.GetSymbolResults().GetCount(), 2);
    EXPECT_EQ(reader.GetSymbolResults()[0].Recognized, "3");
}

TEST(TextOcrTest, DumpWritesEachListUnderItsHeader)
{
    OcrStoreEngine engine;
    COcrLineInfo info;
    info.nLine = 1;
    // Rectangles are dumped as left, top, width and height, so this one is expected as [10 20 50
    // 20].
    info.rcLine = CRect(10, 20, 60, 40);
    engine.LineInfos().push_back(info);
    COcrSymbolResult word;
    word.Rect = CRect(10, 20, 30, 40);
    word.Recognized = "Hi";
    word.Group = 1;
    word.Line = 1;
    COcrSymbolList line;
    line.Append(word);
    engine.GetLineResults().push_back(line);
    // An empty line still gets its own numbered entry, with a box of zeros.
    engine.GetLineResults().push_back(COcrSymbolList());
    engine.GetSymbolResults().Append(word);

    // The fields left unset show their starting values here, such as -1 for countBlack and Umlaut.
    // In the symbol list they are parted by spaces, in the line results by tabs.
    const char* fields = "Alternative:  Group: 1 Line: 1 sLine: 0 iItalic: 0 countBlack: -1 Umlaut: -1 bInserted: false ";
    const std::string expected = std::string("Lines info[1]:\n")
        + "  linfo: nLine: 1 rcLine: [10 20 50 20] nChar: 0 group: -1 lineHeight: 0 AnchorPoint: [-1 -1] \n"
        + "Lines results[2]:\n"
        + "  0 lres: Rect: [10 20 20 20]\n\tRect: [10 20 20 20] \tRecognized: Hi \tAlternative:  \tGroup: 1 "
        + "\tLine: 1 \tsLine: 0 \tiItalic: 0 \tcountBlack: -1 \tUmlaut: -1 \tbInserted: false \n"
        + "  1 lres: Rect: [0 0 0 0]\n\n"
        + "Symbols results[1]:\n"
        + "  symb: Rect: [10 20 20 20] Recognized: Hi " + fields + "\n"
        + "\n";
    EXPECT_EQ(std::string(engine.Dump().GetString()), expected);
}

TEST(TextOcrTest, NumberFromText)
{
    struct Case {
        const char* text;
        int nNumber;
    };
    // Digits are read from the start up to the first other character, so "7a" gives 7 and "a7"
    // gives -1. "0a" is 0 while the empty text is -1, which keeps a real zero apart from no
    // number. "12" gives 12 here; it is ReadNumber that looks at one symbol alone.
    const Case cases[] = {
        {"0", 0}, {"00", 0}, {"0a", 0}, {"12", 12}, {"7a", 7}, {"a7", -1}, {"l", -1}, {"", -1}, {"*", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CTextOcr::NumberFromText(c.text), c.nNumber);
    }
}

} // namespace
} // namespace tv
