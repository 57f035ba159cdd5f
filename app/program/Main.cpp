// The program's entry point: the one application object runs the start-up and the message loop.
#include "TallyApp.h"

#include <windows.h>

namespace
{
CTallyApp g_TallyApp;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return g_TallyApp.RunApplication();
}
