// The game's own integer types: every int of its state is 16 bits, signed, and
// colours are unsigned bytes, as on DOS.
#pragma once

#include <cstdint>

typedef std::int16_t i16;
typedef std::uint8_t u8;
typedef std::int32_t i32;
typedef std::uint16_t u16;
