#pragma once
// The score files of the built-in system templates: each preset that names
// a file under ":/templates/" is built through the score model the way a new
// score is built from the settings, and written with the program's writer.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"

#include <vector>

namespace tv {

class CScore;
struct CSystemTemplate;

// A document without settings of its own: the file carries empty setting
// lists, so that loading a template keeps the new document's settings.
class CPresetDocument : public CScoreDocument {
public:
    CPresetDocument();
    ~CPresetDocument() override;
    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
};

// Fills the score, whose document is set, with one part of the preset's
// staves (instrument template, brackets, clef and key) with systems per
// page (for any paper but A4) times measures per system bars in common
// time. A tablature preset has the tablature clef on its bottom staff, a
// percussion preset the percussion clef on every staff.
void BuildPresetScore(CScore& score, const CSystemTemplate& preset, int nIndex);

// The file of preset nIndex, as BuildPresetScore makes it. Empty when the
// writer failed.
std::vector<BYTE> MakePresetFile(const CSystemTemplate& preset, int nIndex);

} // namespace tv
