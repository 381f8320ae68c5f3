// The test-sheet program's names, said once for its titles, its messages, its file choosers
// and the documents it writes.
#pragma once

#include "sheets/sheet_file.h"

#include <QString>

namespace ui {

// The program as the user knows it: window titles, message boxes, the PDF's creator.
inline const QString SheetProgramTitle = QStringLiteral("Velmora Test Sheet");
// The program's own name, which also names its data folder.
inline const QString SheetProgramName = QStringLiteral("velmora-sheet");
// The ending of a sheet file's name, for the file choosers and the recovery files.
inline const QString SheetSuffix = QString::fromUtf8(
    sheets::SheetFileSuffix.data(), static_cast<qsizetype>(sheets::SheetFileSuffix.size()));

} // namespace ui
