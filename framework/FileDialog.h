// The system's save-file dialog behind a replaceable handler, so that tests never open a modal
// dialog; the report command asks for the file to write through it. The common dialogs run as
// modal loops that a close of the program ends.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace fw
{
// What the save dialog shows.
struct SaveFileRequest
{
    HWND owner = nullptr;
    // Pairs of description and pattern, each followed by "|", the last pair by "||".
    std::wstring filter;
    std::wstring defaultExtension; // added to a name typed without one; no leading dot
    std::wstring initialFolder;    // empty: the system chooses
};

// Shows the dialog; true with the chosen file's full path, false when the user cancelled.
using SaveFileHandler = bool (*)(const SaveFileRequest& request, std::wstring& path);

// Installs the handler and returns the one before; null restores the system's dialog.
SaveFileHandler SetSaveFileHandler(SaveFileHandler handler);

// Asks for a file to write. The folder must exist; the caller asks before replacing files, since
// it may write other files than the one chosen.
bool AskSaveFileName(const SaveFileRequest& request, std::wstring& path);

// Runs a common dialog (run shows it; true when the user chose) as one of the thread's modal
// loops (see ModalScope): false at once while the program closes, and false when a close ended
// the dialog.
bool RunCommonDialog(const std::function<bool()>& run);

// The filter in the form the system reads: every "|" becomes a NUL.
std::wstring ToSystemFilter(const std::wstring& filter);
} // namespace fw
