// The shell's "open" verb for web pages and mail addresses (help, the About box's links, the
// maker's pages), behind a replaceable handler so that tests never start a browser.
#pragma once

#include <string>

namespace fw
{
// Opens the target; true when the shell took it.
using ShellOpenHandler = bool (*)(const std::wstring& target);

// Installs the handler and returns the one before; null restores the shell's.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

// Opens a web address, "mailto:" address or file with the shell's "open" verb, shown normally.
bool ShellOpen(const std::wstring& target);
} // namespace fw
