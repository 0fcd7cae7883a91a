// Player names on the board: what a name may be, and why one is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t max_name_chars = 20;  // code points

// Why `name` cannot stand on the board, in one line, or nothing: 1 to 20 code
// points of valid UTF-8, no control or format character (Unicode Cc, Cf: the
// bidi controls and the zero-width ones among them) and no space at either end.
std::optional<std::string> name_refusal(std::string_view name);

}  // namespace server
