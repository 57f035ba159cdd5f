// The message box behind a replaceable handler.
#include "MessageBox.h"

#include "Application.h"
#include "Frame.h"
#include "StandardIds.h"
#include "StringResource.h"

#include <atomic>

namespace fw
{
namespace
{
int SystemMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

std::atomic<MessageBoxHandler> g_messageBoxHandler{SystemMessageBox};
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    return g_messageBoxHandler.exchange(handler ? handler : SystemMessageBox);
}

int ShowMessageBox(const std::wstring& text, UINT type)
{
    HWND owner = nullptr;
    std::wstring caption;
    if (const Application* app = Application::Get())
    {
        caption = app->GetAppName();
        if (const Frame* frame = app->GetMainFrame(); frame && frame->IsWindow())
            owner = GetLastActivePopup(*frame);
    }
    else
    {
        caption = LoadStringResource(kIdsAppTitle);
    }
    return g_messageBoxHandler.load()(owner, text, caption, type);
}
} // namespace fw
