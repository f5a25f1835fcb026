#pragma once
// One run of the PDF converter program, as the task of a progress object:
// starts the converter on the two paths, turns its "Processing page i of
// n..." lines into progress steps, polls for the end, a failure or Cancel
// every 100 ms, and stops the child when the run ends early.

#include <QObject>
#include <QString>

#include <string>

class QProcess;

namespace tv {

class CProgressInterface;

class CPdfConversionRun {
public:
    // The converter's file name, looked for in the converter folder.
    static constexpr const char* PROGRAM_NAME = "pdf2img64.exe";
    static constexpr int POLL_MS = 100;

    CPdfConversionRun(CProgressInterface* pProgress, QString strPdfPath, QString strTiffPath);
    ~CPdfConversionRun();
    CPdfConversionRun(const CPdfConversionRun&) = delete;
    CPdfConversionRun& operator=(const CPdfConversionRun&) = delete;

    // Runs the converter to its end. True when it exited normally with
    // status 0 and no process error was reported; false when it is
    // missing, could not start, crashed, failed, or Cancel was pressed.
    bool Run();

    // One chunk of the converter's output: the first chunk of the run opens
    // a sub-range of the parsed total, every chunk sets the parsed page.
    void HandleOutput(const QString& strChunk);

    // The last progress line of a chunk: page and total, 0 and 1 when the
    // chunk holds none. A match whose number is empty or out of range keeps
    // what it read before that number.
    static void ParseProgress(const std::string& strChunk, int* pPage, int* pTotal);

    // The folder the converter is looked for in and run from; empty means
    // the application folder. Tests put their own converters there.
    static void SetConverterFolder(const QString& strFolder);
    static QString GetConverterFolder();

    bool HasBegun() const { return m_bBegun; }

private:
    // Ends a child that still runs: asked to stop first, so that it can
    // remove its temporary file, then killed.
    void StopChild();

    CProgressInterface* m_pProgress;
    QString m_strPdfPath;
    QString m_strTiffPath;
    QProcess* m_pProcess = nullptr;   // while Run runs
    bool m_bBegun = false;
    bool m_bError = false;
};

} // namespace tv
