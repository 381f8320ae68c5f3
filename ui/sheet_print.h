// The printed sheet: one document built from the laid-out sheet and its chart, so that the
// printer, the print preview and the PDF file show the same pages, on A4 or on Letter.
#pragma once

#include "sheets/sheet.h"

#include <QByteArray>
#include <QPageSize>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace ui {

std::unique_ptr<QTextDocument> ReportDocument(const sheets::Sheet& sheet);

// The report on the device's pages.
void PrintReport(const sheets::Sheet& sheet, QPagedPaintDevice& device);

// The report as a PDF file's bytes.
QByteArray PdfReport(const sheets::Sheet& sheet, QPageSize::PageSizeId pageSize);

} // namespace ui
