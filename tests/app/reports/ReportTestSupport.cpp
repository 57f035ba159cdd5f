// Report test helpers.
#include "ReportTestSupport.h"

#include "CountryDatabase.h"
#include "FrameInProcess.h"
#include "HostNameCache.h"
#include "MessageBox.h"
#include "TextConversion.h"

#include <winsock2.h>

#include <deque>
#include <fstream>
#include <sstream>

namespace reporttest
{
namespace
{
// Texts of every message box shown since the latest MessageBoxes was constructed, in order; the
// recording handler appends to it and Shown() hands it out by reference.
std::vector<std::wstring> g_shown;
// Button results queued by Answer() and taken front first by RecordMessageBox; the destructor
// empties it so answers a test left unused never reach the next test.
std::deque<int> g_answers;

// Records the text, then returns the oldest queued answer, or IDOK when none is queued; e.g. after
// Answer(IDYES), the first box returns IDYES and a second one IDOK.
int RecordMessageBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_shown.push_back(text);
    if (g_answers.empty())
        return IDOK;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

// Depth first: each file is deleted and each subfolder emptied before the folder itself goes,
// because RemoveDirectoryW removes only an empty folder. No failure is reported.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring name = found.cFileName;
            // The entries for the folder itself and its parent would make the recursion never end.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}
} // namespace

uint32_t Ip(const char* dotted)
{
    // inet_addr gives the address in network byte order; a string it cannot parse gives
    // INADDR_NONE.
    return inet_addr(dotted);
}

void LoadCountries()
{
    // A function-local static is initialised once per process, so the ranges and names are loaded
    // on the first call only, however many tests call this.
    static const bool loaded = []
    {
        CCountryDatabase& countries = CCountryDatabase::Instance();
        countries.LoadRanges(ToAnsi(CountryFolder() + L"GeoBase.dat"));
        countries.LoadNames(ToAnsi(CountryFolder() + L"Countries.dat"));
        return true;
    }();
    (void)loaded;
}

std::unique_ptr<CFilter> MakeFilter(const std::string& utf8Name)
{
    auto filter = std::make_unique<CFilter>();
    filter->SetName(utf8Name.c_str());
    filter->SetEnabled(true);
    return filter;
}

CFilterHost* AddHost(CFilter& filter, const char* dotted, double received, double sent,
                     int64_t lastUpdate, const std::string& cacheName)
{
    // The filter's lock is held across adding the host and setting every field.
    CTarnLocker::Guard hold(filter.GetLock());
    auto* host = static_cast<CFilterHost*>(filter.AddHost(Ip(dotted)));
    host->SetIp(Ip(dotted));
    host->SetFilter(&filter);
    host->SetReceived(received);
    host->SetSent(sent);
    host->SetLastUpdate(lastUpdate);
    // An empty name leaves the host-name cache untouched.
    if (!cacheName.empty())
        CHostNameCache::Instance().Add(Ip(dotted), cacheName);
    return host;
}

HistoryItem* AddDay(CFilter& filter, int64_t day, double received, double sent)
{
    CTarnLocker::Guard hold(filter.GetLock());
    auto* record = static_cast<HistoryItem*>(filter.AddHistoryItem(day));
    record->SetReceived(received);
    record->SetSent(sent);
    return record;
}

MessageBoxes::MessageBoxes()
{
    // Both lists are emptied first, so Shown() holds only the boxes of this object's lifetime.
    g_shown.clear();
    g_answers.clear();
    fw::SetMessageBoxHandler(RecordMessageBox);
}

MessageBoxes::~MessageBoxes()
{
    g_answers.clear();
}

std::vector<std::wstring>& MessageBoxes::Shown()
{
    return g_shown;
}

void MessageBoxes::Answer(int button)
{
    g_answers.push_back(button);
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadFileBytes(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    // Streams the whole file as bytes, with no newline translation; a file that cannot be opened
    // gives an empty string.
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream file(path.c_str(), std::ios::binary);
    file << bytes;
}

ReportFolder::ReportFolder()
{
    static int counter = 0;
    // MAX_PATH + 1 characters leave room for the longest path GetTempPathW returns.
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // The temporary path already ends in a backslash; the process id and a per-process counter
    // keep the folders of parallel processes and of successive objects apart, e.g. "...1234-1"
    // then "...1234-2".
    m_path = std::wstring(temp) + L"tollgate rapport \u00e9t\u00e9 " +
             std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    CreateDirectoryW(m_path.c_str(), nullptr);
}

ReportFolder::~ReportFolder()
{
    // Everything the test left in the folder goes with it.
    RemoveTree(m_path);
}
} // namespace reporttest
