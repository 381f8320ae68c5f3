// The printed sheet: the laid-out sheet set on pages with QPainter, so that the printer, the
// print preview, the PDF export and `velmora-sheet --print-pdf` give the same pages, on A4 or on
// Letter. Every page names the aircraft, the instrument's serial number and the date and says
// "page X of Y"; a section's heading stays with its table's first rows, a table continued on a
// new page repeats its heading row, and no word is broken: a table too wide for the page is set
// in a smaller type instead.
#pragma once

#include "sheets/layout.h"
#include "sheets/sheet.h"

#include <QByteArray>
#include <QPageSize>
#include <QString>

class QPagedPaintDevice;

namespace ui {

namespace pages {
class Pages;
}

// The sheet's blocks as laid, without its signatures: its title and alerts, the record, the
// overall verdict, the conditions, each section with its chart, the warnings. A signed record's
// printout sets them between what it adds.
void LaySheet(pages::Pages& pages, const sheets::Sheet& sheet, const sheets::LaidSheet& laid);
// "Aircraft: N123AB     Instrument serial number: 77812     Date: 2024-05-02"
QString Identity(const sheets::Record& record);

// The report on the device's pages.
void PrintReport(const sheets::Sheet& sheet, QPagedPaintDevice& device);

// The report as a PDF file's bytes.
QByteArray PdfReport(const sheets::Sheet& sheet, QPageSize::PageSizeId pageSize);

// The report written whole to path as a PDF: the empty text, or why it could not be.
QString WritePdfReport(const sheets::Sheet& sheet, QPageSize::PageSizeId pageSize,
                       const QString& path);

// The sheet file at sheetPath, graded, written whole to pdfPath: the empty text, or one line
// saying what went wrong; nothing is written then.
QString PrintSheetFile(const QString& sheetPath, const QString& pdfPath,
                       QPageSize::PageSizeId pageSize);

} // namespace ui
