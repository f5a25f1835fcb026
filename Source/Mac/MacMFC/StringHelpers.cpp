/*
 * Copies a CString, and splits or joins std::string text at a single character.
 */
#include "Mac/MacMFC/StringHelpers.h"

#include <sstream>

namespace tv {

CString CopyString(const CString& string)
{
    return string;
}

std::vector<std::string> SplitString(const std::string& text, char delimiter)
{
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, delimiter);)
        parts.push_back(part);
    return parts;
}

std::string JoinStrings(const std::vector<std::string>& parts, char separator)
{
    std::string joined;
    for (const std::string& part : parts) {
        // Goes before the first part too, so "a/b" split at '/' joins back as "/a/b".
        joined += separator;
        joined += part;
    }
    return joined;
}

} // namespace tv
