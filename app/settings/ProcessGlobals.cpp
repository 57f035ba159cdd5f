// The process-wide values, set at static initialisation.
#include "ProcessGlobals.h"

const std::string g_Version = "2.9.0";

const wchar_t* const kInstanceMessageName = L"TGate-8BFB94D6-CA76-48d9-8EE5-FF17C4950633";
const UINT g_InstanceMessage = RegisterWindowMessageW(kInstanceMessageName);

const wchar_t* const kInstanceMutexName = L"Mutex_Tollgate";
fw::Handle g_hInstanceMutex;
