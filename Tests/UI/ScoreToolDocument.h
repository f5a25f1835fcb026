#pragma once
// The score document the score tool dialogs' tests work on: the editing
// tests' document over a small fixture of many pages.

#include "../Score/View/EditingTestDocument.h"

namespace tv {

class ScoreToolDocument : public viewtest::EditingTestDocument {
public:
    ScoreToolDocument() : EditingTestDocument("many_pages.zuz", 100, false) {}
};

} // namespace tv
