#include "ui/sheet_dialogs.h"
#include "ui/sheet_names.h"
#include "ui/sheet_store.h"
#include "ui/sheet_window.h"

#include <QApplication>
#include <QStringList>

// velmora-sheet [FILE]: the test-sheet window, on FILE when given.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(ui::SheetProgramName);
    QApplication::setApplicationDisplayName(ui::SheetProgramTitle);
    ui::SystemSheetDialogs dialogs;
    ui::SheetStore store;
    ui::SheetWindow window(dialogs, store);
    dialogs.SetParent(&window);
    const QStringList arguments = QApplication::arguments();
    window.show();
    window.Start(arguments.size() > 1 ? arguments.at(1) : QString());
    return QApplication::exec();
}
