// The program's own start-up, from QApplication to the main window's first paint: the real
// instance and separator checks, the core's start-up and the window. Not the shipped program.
#include "bench/startup/first_paint.h"
#include "ui/calculator/program.h"
#include "ui/calculator/startup_checks.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ui::SystemStartupEnvironment environment;
    ExitOnFirstPaint exitOnFirstPaint;
    return ui::RunMainWindow(
        environment, [&](QWidget& window) { window.installEventFilter(&exitOnFirstPaint); });
}
