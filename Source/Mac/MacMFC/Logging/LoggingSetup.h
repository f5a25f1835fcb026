#pragma once
// Connects the logging kit to the program: conversion hooks, the process
// command line and the log file; and the id of the GUI thread.

namespace tv {

// Log file: the value of the "log-file" switch, "Tonvia.log" in the per-user
// data folder when the switch has no value, none without the switch. A log
// file is started afresh on every run.
void SetupLogging(int argc, const char* const* argv);

// Stores the calling thread's id as the GUI thread's and returns it.
int RecordMainThreadId();
int GetMainThreadId();
// The calling thread's id, comparable with GetMainThreadId.
int GetCurrentThreadIdValue();

} // namespace tv
