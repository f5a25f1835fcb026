#pragma once
// The editing context's symbol property dialogs, installed as its runners:
// tuplet, repeat endings, arpeggio, barline, key and time signature, trill,
// the multiple-measure rest's count and a note's or rest's properties.

namespace tv {

void InstallSymbolDialogRunners();

} // namespace tv
