#pragma once
// PDF files are read by turning them into one multi-page TIFF beside them
// first, with the converter program of the application folder.

#include "Mac/MacMFC/String.h"

namespace tv {

// The TIFF path of a PDF path: the same path with the three characters
// after the last '.' of the file name made "tif", when they read "pdf" in
// any case (Scores/Etude.PDF gives Scores/Etude.tif). False, leaving the
// result alone, for any other path.
bool GetTiffPathForPdf(const char* pszPdfPath, CString* pTiffPath);

// Converts the PDF into the TIFF path (both UTF-8) and answers whether the
// TIFF path now holds the pages to use: a new conversion, or an earlier one
// the user chose to keep. False when the user cancelled the question about
// an earlier file (no message), and when the conversion failed or was
// cancelled (after "PDF to Tiff conversion failed."); the TIFF path then
// holds nothing the run left. Runs its dialogs on the GUI thread: a caller
// on another thread waits while it runs there.
bool ConvertPdfToTiff(const char* pszPdfPath, const char* pszTiffPath);

} // namespace tv
