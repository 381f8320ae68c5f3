// A signed record and the archive's status page on paper, by the sheet's page-layout engine.
// Every page of a record repeats its number, the time it was signed, the document's hash and
// the chain head at signing, and says "page X of Y"; a record that no longer matches or no
// longer stands says so in a banner at the top; a correction lists what it changed; and the
// overall verdict, the signature blocks and, for a record that did not pass, the statement that
// it does not support return to service are kept together on one page.
#pragma once

#include "records/record_page.h"
#include "ui/printing/record_pdf.h"

#include <QByteArray>
#include <QPageSize>

class QPagedPaintDevice;

namespace ui {

void PrintRecord(const records::RecordPage& page, QPagedPaintDevice& device);
QByteArray PdfRecord(const records::RecordPage& page, QPageSize::PageSizeId pageSize);

void PrintListing(const PrintedListing& printed, QPagedPaintDevice& device);
QByteArray PdfListing(const PrintedListing& printed, QPageSize::PageSizeId pageSize);

} // namespace ui
