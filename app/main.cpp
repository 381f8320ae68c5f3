/*
 * Builds the Qt application first, then returns RunMainWindow's result as exit status.
 */
#include "ui/calculator/program.h"
#include "ui/calculator/startup_checks.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ui::SystemStartupEnvironment environment;
    return ui::RunMainWindow(environment);
}
