#pragma once
// Copying, splitting and joining of texts.

#include "Mac/MacMFC/String.h"

#include <string>
#include <vector>

namespace tv {

CString CopyString(const CString& string);

// The parts between the delimiters, in order, as std::getline reads them:
// an empty text gives no part, and a delimiter at the very end no empty
// last part ("a,,b" gives "a", "" and "b").
std::vector<std::string> SplitString(const std::string& text, char delimiter);
// Every part preceded by the separator, so the result begins with it:
// {"a", "b"} with '/' gives "/a/b". Empty for no parts.
std::string JoinStrings(const std::vector<std::string>& parts, char separator);

} // namespace tv
