// HTML escaping and URL encoding.
#include "HtmlText.h"

#include "TextConversion.h"

// Reserves an extra eighth for the longer entities; characters that need no escaping are copied as
// they are.
std::wstring EscapeHtml(std::wstring_view text)
{
    std::wstring result;
    result.reserve(text.size() + text.size() / 8);
    for (const wchar_t c : text)
    {
        switch (c)
        {
        case L'&':
            result += L"&amp;";
            break;
        case L'<':
            result += L"&lt;";
            break;
        case L'>':
            result += L"&gt;";
            break;
        case L'"':
            result += L"&quot;";
            break;
        case L'\'':
            result += L"&#39;";
            break;
        case L'\u00A0':
            result += L"&nbsp;";
            break;
        default:
            // C0 controls other than tab, LF and CR, and the range 0x7F–0x9F, become U+FFFD; for
            // example 0x07 becomes U+FFFD while 0x09 stays.
            if ((c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') || (c >= 0x7F && c < 0xA0))
                result += L'\uFFFD';
            else
                result += c;
        }
    }
    return result;
}

// Percent-encodes the UTF-8 bytes, not the wide characters, using uppercase hex: a space becomes
// "%20", and "é" (bytes C3 A9) becomes "%C3%A9".
std::wstring EncodeUrl(std::wstring_view text)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring result;
    for (const char byte : ToUtf8(text))
    {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain)
        {
            result += static_cast<wchar_t>(c);
            continue;
        }
        result += L'%';
        result += kHex[c >> 4];
        result += kHex[c & 15];
    }
    return result;
}
