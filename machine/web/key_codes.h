// KeyboardEvent.code, the browser's name of a key's position, as the USB HID
// usage the key table is keyed by.
#pragma once

#include <optional>
#include <string_view>

#include "machine/common/key_usage.h"

namespace machine::web {

std::optional<KeyUsage> usage_of(std::string_view code);

}  // namespace machine::web
