#include "Mac/MacMFC/StartupRegistration.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DockState.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/ObList.h"
#include "Mac/MacMFC/StringArray.h"
#include "Resources/BitmapResourceTables.h"
#include "Resources/StartupTables.h"

namespace tv {

void RunStartupRegistration()
{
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
