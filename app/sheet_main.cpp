#include "ui/printing/sheet_print.h"
#include "ui/sheet_files/names.h"
#include "ui/sheet_files/store.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

// velmora-sheet --print-pdf OUT.pdf SHEET-FILE: the sheet's report written as a PDF, with no
// window and no display. Exit status 0 when written, 1 when the sheet file cannot be read or
// the PDF written (nothing is written then), 2 for wrong arguments.
int PrintPdf(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora-sheet --print-pdf OUT.pdf SHEET-FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts and pages need no screen
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    const QString fault = ui::PrintSheetFile(arguments.at(3), arguments.at(2), QPageSize::A4);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "velmora-sheet: %s\n", fault.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

// velmora-sheet [FILE]: the test-sheet window, on FILE when given.
int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--print-pdf") == 0) {
        return PrintPdf(argc, argv);
    }
    QApplication application(argc, argv);
    // No display name: the platform would add it to the window title, which names the program
    // already.
    QApplication::setApplicationName(ui::SheetProgramName);
    ui::SystemSheetDialogs dialogs;
    ui::SheetStore store;
    ui::SheetWindow window(dialogs, store);
    dialogs.SetParent(&window);
    const QStringList arguments = QApplication::arguments();
    window.show();
    window.Start(arguments.size() > 1 ? arguments.at(1) : QString());
    return QApplication::exec();
}
