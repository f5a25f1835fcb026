#pragma once
// The image toolkit's two diagnostic channels, both written to the log: the
// error channel for failures the caller gets as a result code, the message
// channel by level (1 an operation refused or failed, 2 a warning, 3 a trace).

#include <cstdarg>

namespace tv {

constexpr int TOOLKIT_MESSAGE_ERROR = 1;
constexpr int TOOLKIT_MESSAGE_WARNING = 2;
constexpr int TOOLKIT_MESSAGE_TRACE = 3;

// Logs "name: message." as an error; the process goes on.
void ToolkitError(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Logs "name: message" as an error (level 1), a warning (2) or a verbose
// record (3 and above, at verbose level 1).
void ToolkitMessage(const char* name, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ToolkitMessageV(const char* name, int level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

} // namespace tv
