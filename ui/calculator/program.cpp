/*
 * Runs the window on a session declared before it, so the window is destroyed first, and enters
 * the event loop only when loading succeeded.
 */
#include "ui/calculator/program.h"

#include "core/session.h"
#include "ui/calculator/aircal.h"
#include "ui/calculator/startup_checks.h"

#include <QApplication>

namespace ui {

int RunMainWindow(StartupEnvironment& environment, const std::function<void(QWidget&)>& beforeShow)
{
    core::Session session;
    AirCal window(session);
    if (!window.Load(environment)) {
        return 1;
    }
    if (beforeShow) {
        beforeShow(window);
    }
    window.show();
    return QApplication::exec();
}

} // namespace ui
