// Values shared by the whole process: the running version, the single-instance message and the
// single-instance mutex. The start-up, the main frame and the update check use them.
#pragma once

#include "Handle.h"

#include <windows.h>

#include <string>

// The running version; the update check sends it and compares its reply with it.
extern const std::string g_Version;

// The registered window message by which a second copy finds the running one, registered before
// the start-up runs; 0 only when the system could not register it.
extern const UINT g_InstanceMessage;
extern const wchar_t* const kInstanceMessageName;

// The single-instance mutex "Mutex_Tollgate": created by the start-up, closed by the main frame.
extern fw::Handle g_hInstanceMutex;
extern const wchar_t* const kInstanceMutexName;
