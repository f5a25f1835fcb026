#include "Recognition/PageScoreBuilder.h"

#include "Score/ObjectIdCounter.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include <memory>

namespace tv {

CPageScoreBuilder::CPageScoreBuilder(CScore* pPageScore, const CWordDictionary* pDictionary)
    : m_pPageScore(pPageScore), m_counter(pPageScore->GetObjectIdCounter()), m_pDictionary(pDictionary)
{
}

CPageScoreBuilder::~CPageScoreBuilder() = default;

void CPageScoreBuilder::StartPart()
{
    auto pPart = std::make_unique<CPart>(m_counter.Next());
    pPart->InitEmpty(m_pPageScore, &m_counter);
    m_pPart = pPart.get();
    m_pPageScore->AddPart(std::move(pPart));
}

void CPageScoreBuilder::Reset()
{
    m_pPart = nullptr;
}

} // namespace tv
