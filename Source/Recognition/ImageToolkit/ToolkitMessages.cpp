/*
 * Turns printf-style arguments into one string and logs it at a severity chosen by the function
 * called or by the level passed in.
 */
#include "Recognition/ImageToolkit/ToolkitMessages.h"

#include "Mac/MacMFC/Logging/Logging.h"

#include <cstdio>
#include <string>

namespace tv {
namespace {

std::string FormatV(const char* format, va_list args)
{
    // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the second pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A formatting error (negative) and an empty result both give an empty text.
    if (length <= 0)
        return {};
    // The extra byte holds vsnprintf's terminator: "abc" needs 4, then resize cuts back to 3.
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

std::string Prefix(const char* name)
{
    return name && *name ? std::string(name) + ": " : std::string();
}

} // namespace

void ToolkitError(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    LOG(ERROR) << Prefix(name) << text << '.';
}

void ToolkitMessage(const char* name, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ToolkitMessageV(name, level, format, args);
    va_end(args);
}

void ToolkitMessageV(const char* name, int level, const char* format, va_list args)
{
    // Zero and negative levels also log as errors.
    if (level <= TOOLKIT_MESSAGE_ERROR)
        LOG(ERROR) << Prefix(name) << FormatV(format, args);
    else if (level == TOOLKIT_MESSAGE_WARNING)
        LOG(WARNING) << Prefix(name) << FormatV(format, args);
    else
        VLOG(1) << Prefix(name) << FormatV(format, args);
}

} // namespace tv
