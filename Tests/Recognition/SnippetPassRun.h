#pragma once
// A rendered snippet of Tests/data/pages recognised with the trained nets,
// its location-manager set looked at when one pass of the pipeline starts.

#include "RecognitionWorkerPage.h"
#include "ScriptedTextOcr.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tv::test {

// piece: the snippet's path below Tests/data without ".tif" / ".json".
inline void ObserveSnippetPass(const QString& piece, const char* pszPass,
                               const std::function<void(CLocMgrSet&)>& observe)
{
    ScriptedTextOcrScope text;
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page;
    page.facts = ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
    page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
    EXPECT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    recognizer.GetLocMgrs().SetPassObserver([&](const char* pszStarting) {
        if (std::string(pszStarting) == pszPass)
            observe(recognizer.GetLocMgrs());
    });
    EXPECT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
}

} // namespace tv::test
