// Text made safe for HTML: the report writer puts every text it did not write itself (filter
// names, host names from remote DNS, countries, file names) through these.
#pragma once

#include <string>
#include <string_view>

// The text as HTML shows it, fit for element content and quoted attribute values: & < > " ' as
// character references, U+00A0 as "&nbsp;", and control characters other than tab and line ends
// as U+FFFD (they have no place in HTML).
std::wstring EscapeHtml(std::wstring_view text);

// A relative address (a file name) for an href: its UTF-8 bytes, each percent-encoded except
// letters, digits and - . _ ~.
std::wstring EncodeUrl(std::wstring_view text);
