// Conversions between window text (UTF-16) and the UTF-8 text kept in filters and the database,
// and the narrow text of the thread's ANSI code page in which the capture library names devices,
// host names and country names come.
#pragma once

#include <string>
#include <string_view>

// Both convert up to the first NUL, replace malformed input instead of failing, and give an
// empty string for empty input.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view text);
