#pragma once
// The editing context's symbol property dialogs, installed as its runners:
// tuplet, repeat endings, arpeggio, barline, key and time signature, trill,
// the multiple-measure rest's count, a note's or rest's properties, the
// playback value dialog and the expression's text.

namespace tv {

void InstallSymbolDialogRunners();

} // namespace tv
