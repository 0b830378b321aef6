#pragma once
// A settings file is a few kilobytes; anything far larger is refused before an engine reads it,
// so a hostile skin can't hold the clock's one thread or its memory.

#include <cstdint>

namespace xml {

constexpr std::uint64_t SETTINGS_FILE_SIZE_CAP = 1024 * 1024;

}  // namespace xml
