#pragma once
// The engine that recognises nothing, so that text recognition switched off
// needs no special case in the callers.

#include "Recognition/ocr/TextOcr.h"

namespace tv {

class DummyOcr : public CTextOcr {
public:
    DummyOcr()
        : CTextOcr(nullptr)
    {
    }

    void RecognizePage(const TRecogPageInfo&, const TStaffTable&, CProgressInterface*) override {}
    void RecognizeRegion(const TOcrPageImages&, const CRect&) override {}
    void RecognizeWord(const TOcrPageImages&, const CRect&) override {}
    int ReadNumber(const TOcrPageImages&, const CRect&) override { return -1; }
    COcrSymbolList& GetSymbolResults() override { return m_store.GetSymbols(); }
    const COcrSymbolList& GetSymbolResults() const override { return m_store.GetSymbols(); }
    COcrLineResults& GetLineResults() override { return m_store.GetLineResults(); }
    const COcrLineResults& GetLineResults() const override { return m_store.GetLineResults(); }
    const COcrLineInfos& GetLineInfos() const override { return m_store.GetLineInfos(); }
    void Interpret(CLocMgrSet*) override {}
    bool ReadsText() const override { return false; }

protected:
    // For engines that script a page's lines over a page's builder.
    explicit DummyOcr(CPageScoreBuilder* pBuilder)
        : CTextOcr(pBuilder)
    {
    }
    COcrResultStore& GetStore() { return m_store; }

private:
    COcrResultStore m_store;
};

} // namespace tv
