#include "Mac/MacMFC/StartupRegistration.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DockState.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/ObList.h"
#include "Mac/MacMFC/StringArray.h"
#include "Resources/BitmapResourceTables.h"
#include "Resources/StartupTables.h"

#include <malloc.h>

namespace tv {

namespace {

// A heap that malloc makes for a thread other than the first (the score
// load's progress thread, the recognition workers) is made writable one
// page per mprotect call as it grows, each call a flush of every core's
// address cache: opening a 200-page score made some 20,000 of them. With
// this pad a new heap is made writable whole (64 MB, the most glibc gives
// one heap), and every heap grows by it. The system backs a page only when
// it is first written, so the pad is address space; what is freed stays
// with its heap up to the pad, for the next large document.
constexpr int PROCESS_HEAP_TOP_PAD = 64 << 20;

} // namespace

void RunStartupRegistration()
{
    mallopt(M_TOP_PAD, PROCESS_HEAP_TOP_PAD);
    // Each class goes to the head of the list, so the last one leads it.
    AfxClassInit(RUNTIME_CLASS(CStringArray));
    AfxClassInit(RUNTIME_CLASS(CObList));
    AfxClassInit(RUNTIME_CLASS(CDockState));
    AfxGetThreadState();
    // Built before any translator is installed, so its texts stay as written.
    FileFilterTable();
    OcrConfusions();
    TitleBarButtonOrder();
    DefaultRecentToolsValue();
    GetBarSizes();
    GetBitmapResourceTables();
    SetBitmapResourceLookup(&LookUpBitmapResourcePath);
}

} // namespace tv
