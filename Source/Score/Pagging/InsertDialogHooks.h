#pragma once
// The dialogs that palette insertion asks, made above the score library and
// reached through these hooks, which the program's start installs. An
// empty runner answers Cancel. The dynamics notice has a runner of its own
// that shows the notice's message box until one is set.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/GuitarChordChunk.h"
#include "Score/TempoMarkChunk.h"

#include <functional>

namespace tv {

class IPropertiesOwner;

// A metronome mark: beat unit as a duration code (3 half, 4 quarter, 5
// eighth), its dots and beats per minute.
using TempoMarkDialogRunner = std::function<int(tagTempoMarkValues& values)>;
void SetTempoMarkDialogRunner(TempoMarkDialogRunner runner);
int RunTempoMarkDialog(tagTempoMarkValues& values);

// The ending numbers of a barline (bit n - 1 for ending n).
using EndingDialogRunner = std::function<int(DWORD& dwEndings)>;
void SetEndingDialogRunner(EndingDialogRunner runner);
int RunEndingDialog(DWORD& dwEndings);

// The chord dialog over a chord in the document's settings (a chord
// without a root starts from the one last used); on OK it holds the answer.
using GuitarChordDialogRunner = std::function<int(GuitarChordState& chord, IPropertiesOwner* pDocument)>;
void SetGuitarChordDialogRunner(GuitarChordDialogRunner runner);
int RunGuitarChordDialog(GuitarChordState& chord, IPropertiesOwner* pDocument);

// The expression text; on OK it holds the answer.
using ExpressionDialogRunner = std::function<int(CString& strText)>;
void SetExpressionDialogRunner(ExpressionDialogRunner runner);
int RunExpressionDialog(CString& strText);

// The dynamics notice for grand staves.
using DynamicsNoticeRunner = std::function<void()>;
void SetDynamicsNoticeRunner(DynamicsNoticeRunner runner);
void RunDynamicsNotice();

} // namespace tv
