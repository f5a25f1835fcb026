#pragma once
// The editing context's symbol property dialogs, installed as its runners:
// tuplet, repeat endings, arpeggio, barline, key and time signature, trill
// and the multiple-measure rest's count.

namespace tv {

void InstallSymbolDialogRunners();

} // namespace tv
