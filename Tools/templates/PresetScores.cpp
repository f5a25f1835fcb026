/*
 * Turns one system template into the bytes of a score file: the preset is copied into new-score
 * settings, the score builds itself from them, and the bytes in the writer's buffer are returned.
 */
#include "PresetScores.h"

#include "IO/ZuzWriter.h"
#include "Score/ClefChunk.h"
#include "Score/NewRirSettings.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ScorePageList.h"
#include "Score/SystemTemplateList.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

CPresetDocument::CPresetDocument()
{
    m_properties.CreateVisibleSet(false);
    m_properties.CreateInternalSet(false);
}

CPresetDocument::~CPresetDocument() = default;

void BuildPresetScore(CScore& score, const CSystemTemplate& preset, int nIndex)
{
    CNewRirSettings settings;
    settings.systemType = nIndex;
    settings.systems = preset.systems[0];
    settings.measures = preset.measures;
    // Staves beyond MAX_STAVES are dropped, and the tablature clef below goes by this capped count
    // too.
    const int nStaves = std::min(preset.staffCount, CSystemTemplate::MAX_STAVES);
    for (int j = 0; j < nStaves; ++j) {
        const size_t n = static_cast<size_t>(j);
        settings.staffClefs[n] = preset.staves[n].clef;
        settings.staffKeys[n] = preset.staves[n].keyOffset;
        if (preset.percussion)
            settings.staffClefs[n] = CClefChunk::kindPercussion;
    }
    // Comes after the loop so that it replaces the bottom staff's clef, even a percussion one:
    // with 3 staves, index 2. With no staves the index would be -1, hence the check.
    if (preset.tablature && nStaves > 0)
        settings.staffClefs[static_cast<size_t>(nStaves - 1)] = CClefChunk::kindTablature;
    score.BuildFromSettings(0, nullptr, settings, preset, CScorePageList());
}

std::vector<BYTE> MakePresetFile(const CSystemTemplate& preset, int nIndex)
{
    // Declared before the score, so it outlives the score that points to it.
    CPresetDocument document;
    CScore score;
    score.SetDocument(&document);
    BuildPresetScore(score, preset, nIndex);
    CZuzWriter writer{CString()};
    if (!score.Write(writer, FALSE))
        return {};
    return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
}

} // namespace tv
