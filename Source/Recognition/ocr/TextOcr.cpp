/*
 * Chooses and makes the text engine, and holds what the engines share: the data path, the text
 * dump and the reading of a number. Create asks the test factory first, and only when none is set
 * does it read the engine setting. Dump works through the virtual result getters, so it prints
 * whatever store the derived engine keeps.
 */
#include "Recognition/ocr/TextOcr.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Recognition/RecogList.h"
#include "Recognition/ocr/DummyOcr.h"
#include "Recognition/ocr/TVOcr.h"
#include "Recognition/ocr/TesseractOcr.h"

#include <cstdlib>
#include <sstream>

namespace tv {

namespace {

TextOcrFactory& TextOcrFactorySlot()
{
    // Built on first use, so a factory can be set from code that runs at any point of start-up.
    static TextOcrFactory factory;
    return factory;
}

} // namespace

void SetTextOcrFactory(TextOcrFactory factory)
{
    TextOcrFactorySlot() = std::move(factory);
}

std::unique_ptr<CTextOcr> CTextOcr::Create(ordivo::Ordivo* pOrdivo, CPageScoreBuilder* pBuilder)
{
    // The factory's answer goes back as it is, null included.
    if (const TextOcrFactory& factory = TextOcrFactorySlot())
        return factory(pOrdivo, pBuilder);
    // A missing item (-1) is the default choice.
    const int nChoice = RecogSettingInt(PROPERTY_OCR_ENGINE);
    if (nChoice == 1 || nChoice == 2)
        return std::make_unique<CTesseractOcr>(TesseractDataPath(), nChoice == 2, pBuilder);
    if (nChoice == 3)
        return std::make_unique<DummyOcr>();
    if (nChoice < -1 || nChoice > 3)
        LOG(WARNING) << "unknown OCR engine option: " << nChoice;
    return std::make_unique<CTVOcr>(pOrdivo, pBuilder);
}

CString CTextOcr::TesseractDataPath()
{
    return GetResourcesDir() + "/tesseract";
}

CString CTextOcr::Dump() const
{
    std::ostringstream os;
    const COcrLineInfos& lineInfos = GetLineInfos();
    os << "Lines info[" << lineInfos.size() << "]:\n";
    for (const COcrLineInfo& info : lineInfos) {
        os << "  linfo: ";
        info.Dump(os, 0, false);
        os << '\n';
    }
    const COcrLineResults& lineResults = GetLineResults();
    os << "Lines results[" << lineResults.size() << "]:\n";
    for (size_t i = 0; i < lineResults.size(); ++i) {
        os << "  " << i << " lres: ";
        lineResults[i].Dump(os, 0, false);
        os << '\n';
    }
    const COcrSymbolList& symbols = GetSymbolResults();
    os << "Symbols results[" << symbols.GetCount() << "]:\n";
    for (const COcrSymbolResult& symbol : symbols) {
        os << "  symb: ";
        symbol.Dump(os, 0, false);
        os << '\n';
    }
    os << '\n';
    const std::string text = os.str();
    return CString(text.data(), static_cast<int>(text.size()));
}

int CTextOcr::NumberFromText(const CString& text)
{
    const int nValue = std::atoi(text.GetString());
    // atoi gives 0 both for a zero and for no number, so the first character decides: "07" gives
    // 7, "0" gives 0, "x" and an empty text give -1.
    return nValue != 0 || text.GetString()[0] == '0' ? nValue : -1;
}

} // namespace tv
