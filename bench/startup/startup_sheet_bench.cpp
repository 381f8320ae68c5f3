// The test-sheet program's own start-up, from QApplication to the window's first paint: the
// real dialogs and store (its look for recovery files included) and a new altimeter sheet.
// With --census it prints instead how many widgets of each class the window holds and the
// table cells it fills, the figures startup_sheet_bare copies.
#include "bench/startup/first_paint.h"
#include "ui/sheet_files/names.h"
#include "ui/sheet_files/store.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/window.h"

#include <QApplication>
#include <QTableWidget>

#include <cstring>
#include <iostream>
#include <map>
#include <string>

namespace {

void PrintCensus(const QWidget& window)
{
    std::map<std::string, int> counts;
    int cells = 0;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        ++counts[widget->metaObject()->className()];
        if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
            cells += table->rowCount() * table->columnCount();
            std::cout << "table " << table->rowCount() << " x " << table->columnCount() << '\n';
        }
    }
    for (const auto& [name, count] : counts) {
        std::cout << name << ' ' << count << '\n';
    }
    std::cout << "cells " << cells << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(ui::SheetProgramName);
    QApplication::setApplicationDisplayName(ui::SheetProgramTitle);
    ui::SystemSheetDialogs dialogs;
    ui::SheetStore store;
    ui::SheetWindow window(dialogs, store);
    dialogs.SetParent(&window);
    if (argc > 1 && std::strcmp(argv[1], "--census") == 0) {
        window.Start();
        PrintCensus(window);
        return 0;
    }
    ExitOnFirstPaint exitOnFirstPaint;
    window.installEventFilter(&exitOnFirstPaint);
    window.show();
    window.Start();
    return QApplication::exec();
}
