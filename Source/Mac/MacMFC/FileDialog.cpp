/*
 * Turns file-type bits into Qt filter strings and runs the open and save dialogs with them. The
 * three TVQtFileDialog methods pack their arguments into a FileDialogRequest with MakeRequest,
 * pass it to RunFileDialog and pick their result out of the answer. RunFileDialog asks the hook
 * first and falls back on QFileDialog. The filter table and the hook slot are function-local
 * statics shared by these calls, and the order of the table rows carries through to the filter
 * strings.
 */
#include "Mac/MacMFC/FileDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace tv {

namespace {

FileDialogHook& FileDialogHookSlot()
{
    // Built on the first call, so a hook can be set from another file's static initialiser without
    // depending on initialisation order.
    static FileDialogHook hook;
    return hook;
}

QString Translated(const char* lpszText)
{
    return QCoreApplication::translate("TVQtFileDialog", lpszText);
}

FileDialogRequest MakeRequest(const char* lpszCaption, int nFilterBits, int nSelectedBits,
                              const QString& strDirectory, FileDialogRequest::Mode mode)
{
    // Selected bits become a full filter string that is cut at the first ";;": 0x24 gives the MIDI
    // and Music XML filters, and the MIDI one stays. With no known bit the selected filter is
    // empty.
    return {Translated(lpszCaption), strDirectory, BuildFileFilter(nFilterBits), BuildFileFilter(nSelectedBits)
                                                                                     .section(QStringLiteral(";;"), 0, 0),
            mode};
}

// Qt takes a start folder that does not exist for a file name to fill in:
// an open dialog starts in its nearest folder that does.
QString ExistingStartFolder(const QString& strDirectory)
{
    if (strDirectory.isEmpty())
        return strDirectory;
    QFileInfo folder(strDirectory);
    // Climbs one folder at a time: if just /a exists, /a/b/c becomes /a/b and then /a. The root
    // test ends the loop, since the parent of the root is the root itself.
    while (!folder.isDir() && !folder.isRoot())
        folder.setFile(folder.path());
    return folder.filePath();
}

} // namespace

const std::vector<std::pair<int, QString>>& FileFilterTable()
{
    // The texts are translated once, at the first call, so a translator installed later does not
    // change them. The row for all files comes last and therefore ends each filter list that
    // includes it.
    static const std::vector<std::pair<int, QString>> table = {
        {0x2, Translated("Tonvia Files (*.zuz)")},
        {0x4, Translated("MIDI Files (*.rmi *.mid)")},
        {0x8, Translated("Image Files (*.tif *.tiff *.pdf *.bmp)")},
        {0x20, Translated("Music XML (*.xml)")},
        {0x40, Translated("Guitar Chord Library (*.gcl *.GCL)")},
        {0x80, Translated("Custom Instrument Files (*.cif *.CIF)")},
        {0x100, Translated("MIDI Format 0 (*.mid)")},
        {0x200, Translated("MIDI Format 1 (*.mid)")},
        {0x400, Translated("Tiff Uncompressed (*.tif *.tiff)")},
        {0x800, Translated("Tiff Packbits (*.tif *.tiff)")},
        {0x1000, Translated("Tiff CCITT G4 (*.tif *.tiff)")},
        {0x2000, Translated("Tiff files (*.tif *.tiff)")},
        {0x4000, Translated("Bitmap (*.bmp)")},
        {0x8000, Translated("VST plugins (*.dll)")},
        {0x10000, Translated("Audio Interchange File Format (*.aiff)")},
        {0x20000, Translated("MPEG Audio Layer 3 (*.mp3)")},
        {0x40000, Translated("Portable Document Format (*.pdf)")},
        {0x80000, Translated("Soundfont (*.sf2)")},
        {0x1, Translated("All Files (*.*, *)")},
    };
    return table;
}

QString BuildFileFilter(int nFilterBits)
{
    QStringList filters;
    // Walks the table, not the bits, so a bit without a row, such as 0x10, adds nothing. 0x5 gives
    // the MIDI filter, ";;" and the filter for all files.
    for (const auto& [nBit, strFilter] : FileFilterTable()) {
        if (nFilterBits & nBit)
            filters.append(strFilter);
    }
    return filters.join(QStringLiteral(";;"));
}

void SetFileDialogHook(FileDialogHook hook)
{
    FileDialogHookSlot() = std::move(hook);
}

FileDialogAnswer RunFileDialog(const FileDialogRequest& request)
{
    const FileDialogHook hook = FileDialogHookSlot();   // a copy: the hook may replace itself
    if (hook)
        return hook(request);
    FileDialogAnswer answer;
    // Qt reads this string as the filter to show first and writes the user's choice back into it.
    answer.strChosenFilter = request.strSelectedFilter;
    QWidget* pParent = QApplication::activeWindow();
    switch (request.mode) {
    case FileDialogRequest::Mode::Open:
        answer.files = QStringList(QFileDialog::getOpenFileName(pParent, request.strCaption, request.strStartPath,
                                                                request.strFilter, &answer.strChosenFilter));
        break;
    case FileDialogRequest::Mode::OpenMany:
        answer.files = QFileDialog::getOpenFileNames(pParent, request.strCaption, request.strStartPath,
                                                     request.strFilter, &answer.strChosenFilter);
        break;
    case FileDialogRequest::Mode::Save:
        answer.files = QStringList(QFileDialog::getSaveFileName(pParent, request.strCaption, request.strStartPath,
                                                                request.strFilter, &answer.strChosenFilter));
        break;
    }
    // On Cancel the single-file calls return a null string, which was wrapped into a list of one.
    // Removing it makes Cancel an empty list in all three modes.
    answer.files.removeAll(QString());
    return answer;
}

QString TVQtFileDialog::GetOpenFileName(int nFilterBits, int nSelectedBits, const QString& strDirectory)
{
    // value(0) yields a null string for an empty list, where at(0) would be out of range.
    return RunFileDialog(MakeRequest("Open", nFilterBits, nSelectedBits, ExistingStartFolder(strDirectory),
                                     FileDialogRequest::Mode::Open))
        .files.value(0);
}

QStringList TVQtFileDialog::GetOpenFileNames(int nFilterBits, int nSelectedBits, const QString& strDirectory)
{
    return RunFileDialog(MakeRequest("Select one or more files to open", nFilterBits, nSelectedBits,
                                     ExistingStartFolder(strDirectory), FileDialogRequest::Mode::OpenMany))
        .files;
}

QString TVQtFileDialog::GetSaveFileName(int nFilterBits, int nSelectedBits, const QString& strDirectory,
                                        int* pnChosenType)
{
    // The start path goes in unchanged, unlike in the open dialogs: a path that does not exist may
    // be the proposed name of the new file.
    const FileDialogAnswer answer =
        RunFileDialog(MakeRequest("Save as", nFilterBits, nSelectedBits, strDirectory, FileDialogRequest::Mode::Save));
    if (pnChosenType != nullptr) {
        *pnChosenType = 1;
        // The answer carries the filter as text, so its bit is found by comparing with the table's
        // texts; if two translations were equal, the earlier row would win. This runs after Cancel
        // too.
        for (const auto& [nBit, strFilter] : FileFilterTable()) {
            if (strFilter == answer.strChosenFilter) {
                *pnChosenType = nBit;
                break;
            }
        }
    }
    return answer.files.value(0);
}

} // namespace tv
