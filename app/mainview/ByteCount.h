// The text of a byte count in the unit the user chose (G_View), digits grouped by three: the main
// view's lists and both report writers show every count through it.
#pragma once

#include <string>

// view: 0 bytes, 1 kilobytes ("Kb"), 2 megabytes ("Mb"), 3 gigabytes ("Gb"); any other value
// counts in bytes. Units are powers of 1024 and show three decimals; bytes show none.
std::wstring FormatByteCount(double bytes, int view);
// In the unit of g_Settings.G_View.
std::wstring FormatByteCount(double bytes);
