// The save-file dialog behind a replaceable handler.
#include "FileDialog.h"

#include "ModalScope.h"

#include <commdlg.h>

#include <atomic>
#include <vector>

namespace fw
{
namespace
{
bool SystemSaveFileDialog(const SaveFileRequest& request, std::wstring& path)
{
    // Example: L"Text|*.txt||" becomes "Text", NUL, "*.txt", NUL, NUL, which gives the double NUL
    // the system reads as the end of the list.
    const std::wstring filter = ToSystemFilter(request.filter);
    // Long paths are rare but legal; the dialog reports a buffer too small as a failure.
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    // Index 1 selects the first description and pattern pair.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    // nMaxFile counts characters, here 32768 including the terminating NUL.
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir =
        request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
    dialog.lpstrDefExt =
        request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                   OFN_NOREADONLYRETURN;
    if (!GetSaveFileNameW(&dialog))
        return false;
    // The path is copied up to its first NUL; when the dialog fails or is cancelled, path is left
    // untouched.
    path = file.data();
    return true;
}

std::atomic<SaveFileHandler> g_saveFileHandler{SystemSaveFileDialog};
} // namespace

SaveFileHandler SetSaveFileHandler(SaveFileHandler handler)
{
    // A null handler falls back to the system dialog, so the stored handler is never null, and
    // AskSaveFileName calls it without a check.
    return g_saveFileHandler.exchange(handler ? handler : SystemSaveFileDialog);
}

bool AskSaveFileName(const SaveFileRequest& request, std::wstring& path)
{
    return RunCommonDialog([&] { return g_saveFileHandler.load()(request, path); });
}

bool RunCommonDialog(const std::function<bool()>& run)
{
    // While a close is pending, the dialog is never shown.
    if (ModalScope::IsClosePending())
        return false;
    // A common dialog ends as Cancel on IDCANCEL, as from its Cancel button.
    ModalScope scope(
        []
        {
            // The callback posts a Cancel click to the dialog FindSystemDialog returns and does
            // nothing when it returns null.
            if (const HWND dialog = FindSystemDialog())
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    const bool chosen = run();
    // A close that arrived while the dialog ran turns even a chosen file into false.
    return chosen && !ModalScope::IsClosePending();
}

std::wstring ToSystemFilter(const std::wstring& filter)
{
    std::wstring result = filter;
    // Each "|" is replaced in place, so the length stays the same.
    for (wchar_t& c : result)
    {
        if (c == L'|')
            c = L'\0';
    }
    return result;
}
} // namespace fw
