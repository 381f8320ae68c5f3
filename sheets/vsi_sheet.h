// The vertical speed indicator's scale error: each rate of climb or descent set about one
// altitude, graded against the tolerance for the rate's size.
#pragma once

#include "sheets/document.h"

namespace sheets {

// Beyond any vertical speed indicator's scale: a larger rate is a slip of the keyboard.
inline constexpr double HighestVsiRate = 20000;

// The document's vertical speed sheet without readings, whatever the document's kind;
// BuildSheet calls it for a vertical speed document. Throws SettingError for settings out of
// bounds, and for a rate below the first tolerance step.
Sheet VsiSheet(const SheetDocument& document);

} // namespace sheets
