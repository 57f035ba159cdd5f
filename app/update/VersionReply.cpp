// Reading the update server's XML reply, comparing versions, and the update dialog's text.
#include "VersionReply.h"

#include "ComScope.h"
#include "TextConversion.h"

#include <msxml2.h>

#include <algorithm>
#include <cwctype>

namespace
{
// The system's XML document object and its interfaces, by their published numbers.
const CLSID kDomDocument = {
    0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID kIXmlDomDocument = {
    0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// Asked for only in Harden, for setProperty; without it the document parses without ProhibitDTD.
const IID kIXmlDomDocument2 = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Only the text is upper-cased, so the pattern must be given in upper case, as both callers do:
// "<!doctype" in a reply matches "<!DOCTYPE".
bool ContainsNoCase(const std::string& text, std::string_view what)
{
    const auto found = std::search(text.begin(), text.end(), what.begin(), what.end(),
                                   [](char a, char b)
                                   { return std::toupper(static_cast<unsigned char>(a)) == b; });
    return found != text.end();
}

// Closes every door through which a document could reach outside itself. Wine's parser accepts
// the ProhibitDTD property and ignores it (the caller refuses such replies before parsing), and
// never resolves externals; Windows' parser honours both.
void Harden(IXMLDOMDocument& document)
{
    // Synchronous, so loadXML has finished parsing when it returns and its loaded flag is final.
    document.put_async(VARIANT_FALSE);
    document.put_validateOnParse(VARIANT_FALSE);
    document.put_resolveExternals(VARIANT_FALSE);
    fw::ComPtr<IXMLDOMDocument2> document2;
    if (SUCCEEDED(document.QueryInterface(kIXmlDomDocument2,
                                          reinterpret_cast<void**>(document2.Receive()))))
    {
        VARIANT prohibit;
        VariantInit(&prohibit);
        prohibit.vt = VT_BOOL;
        prohibit.boolVal = VARIANT_TRUE;
        document2->setProperty(fw::Bstr(L"ProhibitDTD").Get(), prohibit);
    }
}

// An absent child, including selectSingleNode's S_FALSE for no match, gives nothing; an empty
// element gives an empty string.
std::optional<std::wstring> ChildText(IXMLDOMNode& parent, const wchar_t* name)
{
    fw::ComPtr<IXMLDOMNode> child;
    if (parent.selectSingleNode(fw::Bstr(name).Get(), child.Receive()) != S_OK || !child)
        return std::nullopt;
    fw::Bstr text;
    if (FAILED(child->get_text(text.Receive())))
        return std::nullopt;
    return std::wstring(text.View());
}

std::wstring Trimmed(std::wstring text)
{
    const auto blank = [](wchar_t c) { return std::iswspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    // The reverse search finds the last non-blank character; base() points just past it, so the
    // erase keeps that character.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

// The leading digits of one dotted part, without leading zeros.
std::wstring_view PartNumber(std::wstring_view part)
{
    // "07rc" gives "7"; "000", "0" and a part with no leading digit all give empty, so they
    // compare alike as zero.
    size_t digits = 0;
    while (digits < part.size() && part[digits] >= L'0' && part[digits] <= L'9')
        ++digits;
    part = part.substr(0, digits);
    while (!part.empty() && part.front() == L'0')
        part.remove_prefix(1);
    return part;
}

// Cuts the first part off version: "1.2" yields "1", then "2"; a version without a dot is taken
// whole and left empty.
std::wstring_view NextPart(std::wstring_view& version)
{
    const size_t dot = version.find(L'.');
    const std::wstring_view part = version.substr(0, dot);
    version = dot == std::wstring_view::npos ? std::wstring_view() : version.substr(dot + 1);
    return part;
}
} // namespace

std::optional<VersionReply> ParseVersionReply(const std::string& reply)
{
    // Declarations are refused in any letter case before parsing.
    if (ContainsNoCase(reply, "<!DOCTYPE") || ContainsNoCase(reply, "<!ENTITY"))
        return std::nullopt;

    // The COM objects below are declared after com and so are released before it goes out of
    // scope.
    fw::ComInit com;
    if (!com.Succeeded())
        return std::nullopt;
    fw::ComPtr<IXMLDOMDocument> document;
    if (FAILED(CoCreateInstance(kDomDocument, nullptr, CLSCTX_ALL, kIXmlDomDocument,
                                reinterpret_cast<void**>(document.Receive()))) ||
        !document)
        return std::nullopt;
    Harden(*document.Get());

    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The reply is taken as UTF-8; a parse error, reported as S_FALSE, ends here too.
    if (document->loadXML(fw::Bstr(FromUtf8(reply)).Get(), &loaded) != S_OK ||
        loaded != VARIANT_TRUE)
        return std::nullopt;

    fw::ComPtr<IXMLDOMNode> root;
    // Looked up by name, so a document element of any other name is rejected.
    if (document->selectSingleNode(fw::Bstr(L"Tollgate").Get(), root.Receive()) != S_OK || !root)
        return std::nullopt;
    std::optional<std::wstring> version = ChildText(*root.Get(), L"Version");
    std::optional<std::wstring> changes = ChildText(*root.Get(), L"Changes");
    if (!version || !changes)
        return std::nullopt;
    // Only the version is trimmed; the change text keeps its spacing and line breaks for
    // FormatUpdateText.
    VersionReply result{Trimmed(*version), *changes};
    if (result.version.empty())
        return std::nullopt;
    return result;
}

// Missing parts count as 0 and parts compare as numbers of any length: "1.10" is above "1.9" (2
// digits against 1), and "1.0" equals "1".
int CompareVersions(std::wstring_view a, std::wstring_view b)
{
    while (!a.empty() || !b.empty())
    {
        const std::wstring_view left = PartNumber(NextPart(a));
        const std::wstring_view right = PartNumber(NextPart(b));
        // Without leading zeros the longer number is the larger; equal lengths compare by digit.
        if (left.size() != right.size())
            return left.size() < right.size() ? -1 : 1;
        if (const int order = left.compare(right); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

std::wstring FormatUpdateText(const VersionReply& reply, std::wstring_view running)
{
    // A server version equal to or older than the running one gives the up-to-date text.
    if (CompareVersions(reply.version, running) <= 0)
        return L"You are using the latest version.";
    std::wstring text = L"Tollgate " + reply.version +
                        L" is available to download on our site.\r\n\r\nWhat's new:\r\n\r\n";
    // Tabs are dropped and each lone \n becomes \r\n, which edit controls need for a line break;
    // existing \r\n pairs are copied unchanged.
    for (size_t i = 0; i < reply.changes.size(); ++i)
    {
        const wchar_t c = reply.changes[i];
        if (c == L'\t')
            continue;
        if (c == L'\n' && (i == 0 || reply.changes[i - 1] != L'\r'))
            text += L'\r';
        text += c;
    }
    return text;
}
