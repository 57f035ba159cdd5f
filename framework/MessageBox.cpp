// The message box behind a replaceable handler.
#include "MessageBox.h"

#include "Application.h"
#include "Frame.h"
#include "ModalScope.h"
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
    // While the program closes, a box would only hold the close up; a close that arrives while
    // the box is up ends it. EndDialog, since a box without a Cancel button may ignore IDCANCEL.
    if (ModalScope::IsClosePending())
        return IDCANCEL;
    ModalScope scope(
        []
        {
            if (const HWND box = FindSystemDialog())
                EndDialog(box, IDCANCEL);
        });
    const int result = g_messageBoxHandler.load()(owner, text, caption, type);
    return ModalScope::IsClosePending() ? IDCANCEL : result;
}
} // namespace fw
