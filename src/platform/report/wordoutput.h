#pragma once
// A finished report as a document for the word processor, and opening files and
// addresses with the desktop's programs.

#include <QMarginsF>
#include <QString>

#include "platform/report/pagemodel.h"

class QWidget;

namespace platform::report {

// Whether the document keeps its pages upright whatever the report's orientation.
enum class KeepOrientation : std::uint8_t { No, Yes };

// Writes the pages as a PDF document, one report page per document page, and opens
// it with the word processor:
// - the document's pages are the report's sheet, turned to landscape for
//   PageOrientation::Landscape unless KeepOrientation::Yes; each report page is placed
//   within the margins of section "WinwordPreview" (WinwordTopMargin,
//   WinwordBottomMargin, WinwordLeftMargin, WinwordRightMargin; millimetres, default
//   0), shrunk when it does not fit. Those keys and WinwordLoadTime (default 8) are
//   read through PreberiAliZapisiINI from the default settings file, so missing keys
//   are written with their defaults;
// - `options` holding "SAVE" (any case) saves the document as `fileName` (with the
//   extension ".pdf"); otherwise it goes into a new temporary file. `mode` holding
//   "APPEND" cannot add pages to an existing document: the pages then go into a new
//   one and the existing file stays untouched;
// - the document is opened unless `options` hold "CLOSE": with the program named by
//   WinwordPath of section "DravinReportBuilder" when that is a program of this
//   system (started with the document as its only argument), otherwise (the default
//   "WINWORD.EXE") with the desktop's program for PDF documents. A program that
//   cannot be started shows "Run WINWORD.EXE error (n)".
// The desktop's viewer shows the document as it will print, so no preview is asked
// for. An empty page list beeps and does nothing. False when nothing was written or
// the document could not be opened.
bool WordReportOutput(const PageModel& pages, PageOrientation orientation, KeepOrientation keep,
                      const QString& fileName, const QString& options, const QString& mode, QWidget* window = nullptr);

// The pages as a PDF document with pages of that orientation, each report
// page placed within `margins` (mm); false when the file cannot be written.
bool writeDocument(const PageModel& pages, PageOrientation orientation, const QMarginsF& margins, const QString& file);

// Opens a file or an address (trailing blanks ignored) with the desktop's program
// for it. Only these are opened: an existing file (a path of this system, a name
// from the settings mapped to one, or a file: address), http: and https: addresses
// (a text starting with "www." is taken as http), and mailto: addresses; anything
// else (other schemes, missing files) is refused. False when refused or when the
// desktop could not open it.
bool OdpriDatoteko(const QString& text);

}  // namespace platform::report
