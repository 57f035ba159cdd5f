// The update server's reply as the main frame reads it: the XML document naming the newest
// version and its changes, read with the system's XML object; the comparison with the running
// version; and the text the update dialog shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct VersionReply
{
    std::wstring version; // as the server wrote it, blanks around it removed
    std::wstring changes; // line ends and tabs as the server wrote them
};

// Reads the reply from its XML declaration on, as UTF-8 (a declaration without an encoding says
// so). Nothing when it declares a DTD or an entity (refused before it is parsed: a reply must
// never make the program read a file or fetch an address), does not parse, or lacks the element
// Tollgate with the children Version (not empty) and Changes. Initialises COM on the calling
// thread for the time of the call.
std::optional<VersionReply> ParseVersionReply(const std::string& reply);

// Compares two dotted versions part by part as numbers (2.10.0 is newer than 2.9.0); a missing
// part counts as 0 and only the leading digits of a part count. Negative, 0 or positive as a is
// older, the same or newer.
int CompareVersions(std::wstring_view a, std::wstring_view b);

// The update dialog's text: the announcement of a newer version followed by its changes (line
// ends as CR LF, tabs removed), or "You are using the latest version." when the reply's version
// is not newer than the running one.
std::wstring FormatUpdateText(const VersionReply& reply, std::wstring_view running);
