#pragma once
// Path helpers over Qt's standard locations.

#include "Mac/MacMFC/String.h"

namespace tv {

// The per-user data folder of the application + "/" + relative; an empty
// relative part adds nothing, not even the "/".
CString PathInAppDataDir(const CString& relative);

} // namespace tv
