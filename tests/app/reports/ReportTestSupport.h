// What the report and update tests share: filters with hosts and days built in memory, the
// country files of the build, message boxes recorded (and answered) instead of shown, and files
// read back.
#pragma once

#include "Filter.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace reporttest
{
uint32_t Ip(const char* dotted);

// Loads the country files into the process-wide lookup once.
void LoadCountries();

// A filter that no registry holds, enabled, of host type 0 unless set.
std::unique_ptr<CFilter> MakeFilter(const std::string& utf8Name);
// A captured host with its totals and last packet time; name (UTF-8) goes to the host-name cache
// when not empty.
CFilterHost* AddHost(CFilter& filter, const char* dotted, double received, double sent,
                     int64_t lastUpdate, const std::string& cacheName = {});
HistoryItem* AddDay(CFilter& filter, int64_t day, double received, double sent);

// Message boxes: each shown text is recorded; the answer is taken from the queue of answers
// (IDOK when it is empty).
struct MessageBoxes
{
    MessageBoxes();
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    std::vector<std::wstring>& Shown();
    void Answer(int button);
};

bool FileExists(const std::wstring& path);
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

// A folder of its own under the system's temporary folder, with letters outside ASCII in its
// name, removed with its files and folders.
class ReportFolder
{
public:
    ReportFolder();
    ~ReportFolder();
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    const std::wstring& Path() const { return m_path; } // no trailing backslash
    std::wstring PathOf(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};
} // namespace reporttest
