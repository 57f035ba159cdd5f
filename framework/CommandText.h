// The two texts a command's string resource holds: the status-bar prompt before "\n" and the tool
// tip after it. The frame shows the prompts of menu items and bar buttons; tool bars show the tips.
#pragma once

#include <windows.h>

#include <string>

namespace fw
{
// The text before the first "\n" of string id (all of it without one); empty when absent.
std::wstring CommandPrompt(UINT id);
// The text after the first "\n" of string id; empty without one.
std::wstring CommandToolTip(UINT id);
} // namespace fw
