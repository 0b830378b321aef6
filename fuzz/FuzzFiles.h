#pragma once
// Where a fuzz target writes its input as files: a folder of this process's own, removed at exit.

#include <cstddef>
#include <cstdint>
#include <string>

// The process's scratch folder under `parent` (made on first use), ending in a separator.
const std::string& ScratchFolder(const std::string& parent);

// Replaces the file with exactly these bytes. False when it could not be written whole.
bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

// A skin folder from the bytes: a little-endian 2-byte length and setting.xml, then the four
// pictures under `names`, the first three each after a 2-byte length of its own, the last the rest.
// False when a file could not be written.
bool WriteSkin(const std::string& folder, const std::uint8_t* data, std::size_t size,
               const char* const names[4]);

// Paths here are ASCII, so widening byte by byte is exact.
std::wstring Wide(const std::string& path);

// Starts Qt's offscreen platform (no display needed); pictures and windows need an application.
void StartOffscreenApplication();
