#include "ui/printing/record_pdf.h"

#include "ui/printing/record_print.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace ui {

namespace {

// The pages need Qt's fonts, which need an application object: one on the offscreen platform,
// whatever display there is, for as long as the pages are made, when the program has none.
template <typename Make> std::string Made(Make make)
{
    // The application takes the options it reads out of its arguments, so each one gets them
    // afresh; they outlive it.
    char name[] = "velmora-cli";
    char option[] = "-platform";
    char platform[] = "offscreen";
    char* argv[] = {name, option, platform, nullptr};
    int argc = 3;
    // Qt's notes on a bare environment (no runtime folder) are no concern of the PDF's reader,
    // and a command's standard error is for its own messages.
    const QtMessageHandler kept =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtFatalMsg) {
                std::fputs(qPrintable(text), stderr);
            }
        });
    std::unique_ptr<QGuiApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QByteArray bytes = make();
    application.reset();
    qInstallMessageHandler(kept);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QPageSize::PageSizeId Paper(bool letter)
{
    return letter ? QPageSize::Letter : QPageSize::A4;
}

} // namespace

std::string RecordPdfBytes(const records::RecordPage& page, bool letter)
{
    return Made([&] { return PdfRecord(page, Paper(letter)); });
}

std::string ListingPdfBytes(const PrintedListing& printed, bool letter)
{
    return Made([&] { return PdfListing(printed, Paper(letter)); });
}

} // namespace ui
