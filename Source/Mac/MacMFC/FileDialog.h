#pragma once
// The program's file dialogs: the file-type table, the filter strings made
// from type bits, and the one hook through which tests and scripted runs
// answer every file dialog.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace tv {

// File types, one bit each: the rows of FileFilterTable that callers name.
constexpr int FILE_TYPE_ALL = 0x1;
constexpr int FILE_TYPE_ZUZ = 0x2;
constexpr int FILE_TYPE_MIDI = 0x4;
constexpr int FILE_TYPE_IMAGE = 0x8;
constexpr int FILE_TYPE_MUSICXML = 0x20;
constexpr int FILE_TYPE_SMF0 = 0x100;
constexpr int FILE_TYPE_SMF1 = 0x200;
constexpr int FILE_TYPE_TIFF_UNCOMPRESSED = 0x400;
constexpr int FILE_TYPE_TIFF_G4 = 0x1000;

// The file types in the order the dialogs offer them, with translated
// filter texts.
const std::vector<std::pair<int, QString>>& FileFilterTable();
// The filters of the types whose bit is set, in table order, joined by ";;".
QString BuildFileFilter(int nFilterBits);

// What a file dialog asks: the caption, the folder or file it starts at,
// the filter list, the filter shown first, and what it picks.
struct FileDialogRequest {
    enum class Mode { Open, OpenMany, Save };
    QString strCaption;
    QString strStartPath;
    QString strFilter;
    QString strSelectedFilter;
    Mode mode = Mode::Open;
};
// The chosen files (none for Cancel) and the filter in use.
struct FileDialogAnswer {
    QStringList files;
    QString strChosenFilter;
};
// While a hook is set, every file dialog calls it instead of showing
// itself. An empty function removes the hook.
using FileDialogHook = std::function<FileDialogAnswer(const FileDialogRequest&)>;
void SetFileDialogHook(FileDialogHook hook);
// Runs the request through the hook, or as a modal Qt dialog over the
// active window.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

class TVQtFileDialog {
public:
    // The dialogs over the types of filterBits, showing the first type of
    // selectedBits first; empty for Cancel.
    static QString GetOpenFileName(int nFilterBits, int nSelectedBits, const QString& strDirectory);
    static QStringList GetOpenFileNames(int nFilterBits, int nSelectedBits, const QString& strDirectory);
    // pnChosenType, when given, receives the bit of the chosen filter, 1 when
    // no table row has it.
    static QString GetSaveFileName(int nFilterBits, int nSelectedBits, const QString& strDirectory,
                                   int* pnChosenType);
};

} // namespace tv
