// The program's run: the main window's start-up, then the event loop until the window closes.
#pragma once

#include <functional>

class QWidget;

namespace ui {

class StartupEnvironment;

// Needs a QApplication. Returns 1 when start-up refused to run (the window is never shown),
// else the event loop's exit code. beforeShow, when given, sees the window just before it is
// first shown.
int RunMainWindow(StartupEnvironment& environment,
                  const std::function<void(QWidget&)>& beforeShow = {});

} // namespace ui
