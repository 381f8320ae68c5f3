// The test-sheet window's texts from the layers below, which hold UTF-8, as Qt's strings.
#pragma once

#include <QString>

#include <string_view>

namespace ui {

inline QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace ui
