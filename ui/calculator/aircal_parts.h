// What the calculator window's two source files share: indexing its per-parameter arrays by the
// core's int indexes, and the core's texts as Qt's.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <string>

namespace ui::aircal_parts {

template <typename T, std::size_t N> T& At(std::array<T, N>& items, int index)
{
    return items[static_cast<std::size_t>(index)];
}

template <typename T, std::size_t N> const T& At(const std::array<T, N>& items, int index)
{
    return items[static_cast<std::size_t>(index)];
}

inline QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace ui::aircal_parts
