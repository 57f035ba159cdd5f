// The control tests' host window, pixel reading and PNG screenshots.
#include "UiTestSupport.h"

#include "CurrentMessage.h"
#include "Dc.h"
#include "GdiObject.h"
#include "Handle.h"

#include <algorithm>
#include <cstdint>

TestHost::TestHost(const RECT& place)
{
    Create(WS_EX_TOPMOST, DefaultClassName(), L"Tollgate control test", WS_POPUP | WS_CLIPCHILDREN,
           place, nullptr, nullptr);
    // Shown without activation, Wine leaves the window to no window manager and destroys it
    // without waiting for one; focusing a child activates it all the same.
    ShowWindow(SW_SHOWNOACTIVATE);
    PumpMessages();
}

TestHost::~TestHost()
{
    DestroyWindow();
}

bool TestHost::OnNotify(NMHDR& header, LRESULT&)
{
    ReceivedNotify received{
        header.hwndFrom, header.idFrom, header.code, fw::GetCurrentMessage().wParam, -1, -1, 0};
    if (header.code == HDN_ITEMCLICKW || header.code == HDN_ITEMCLICKA)
    {
        const auto& click = reinterpret_cast<const NMHEADERW&>(header);
        received.item = click.iItem;
        received.button = click.iButton;
    }
    else if (header.code == LVN_DELETEITEM || header.code == LVN_DELETEALLITEMS)
    {
        const auto& item = reinterpret_cast<const NMLISTVIEW&>(header);
        received.item = item.iItem;
        received.itemData = item.lParam;
    }
    notifications.push_back(received);
    return false;
}

bool TestHost::OnDrawItem(UINT, DRAWITEMSTRUCT&)
{
    ++drawItemsSeen;
    return false;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

COLORREF PixelAt(HWND hwnd, int x, int y)
{
    const fw::ClientDc dc(hwnd);
    return dc.GetPixel(x, y);
}

namespace
{
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutBigEndian(out, uint32_t(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// A PNG of 8-bit RGB rows, compressed with stored deflate blocks: large but simple.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgbRows)
{
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);

    std::vector<uint8_t> zlib{0x78, 0x01};
    uint32_t a = 1;
    uint32_t b = 0;
    for (size_t offset = 0; offset < rgbRows.size();)
    {
        const size_t length = std::min<size_t>(65535, rgbRows.size() - offset);
        const bool last = offset + length == rgbRows.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(uint8_t(length));
        zlib.push_back(uint8_t(length >> 8));
        zlib.push_back(uint8_t(~length));
        zlib.push_back(uint8_t(~length >> 8));
        for (size_t i = offset; i < offset + length; ++i)
        {
            zlib.push_back(rgbRows[i]);
            a = (a + rgbRows[i]) % 65521;
            b = (b + a) % 65521;
        }
        offset += length;
    }
    PutBigEndian(zlib, (b << 16) | a);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}
} // namespace

bool SaveScreenshot(HWND hwnd, const std::wstring& name)
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"TOLLGATE_SCREENSHOTS", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return true;
    CreateDirectoryW(folder, nullptr);

    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const fw::ClientDc screen(nullptr);
    fw::Bitmap bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    fw::MemoryDc memory(screen);
    if (!bitmap || !memory)
        return false;
    {
        fw::SelectScope select(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    }
    GdiFlush();

    std::vector<uint8_t> rows;
    rows.reserve(size_t(height) * (size_t(width) * 3 + 1));
    const auto* pixels = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
    {
        rows.push_back(0); // no filter
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* bgra = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            rows.insert(rows.end(), {bgra[2], bgra[1], bgra[0]});
        }
    }
    const std::vector<uint8_t> png = EncodePng(width, height, rows);
    const std::wstring path = std::wstring(folder) + L"\\" + name + L".png";
    const fw::Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), png.data(), DWORD(png.size()), &written, nullptr) &&
           written == png.size();
}
