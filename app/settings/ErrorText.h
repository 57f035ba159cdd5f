// The text the main view's error routine shows for a CTarnException.
#pragma once

#include "TarnException.h"

#include <string>

// "Application Error[ code ]:\nmessage\n" when the exception has a message; "Application Error[
// code ]:\n" followed by the system's text for the code when it has none and the code is not 0;
// empty otherwise. A negative code (an SQLite or capture-library result, say) shows with its sign.
std::wstring FormatErrorText(const CTarnException& error);
