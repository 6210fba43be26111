// The screen's pixels through GDI, written as PNG by hand: the toolkit's
// Windows build has no PNG handler. The picture goes uncompressed (deflate's
// stored blocks), which only costs size. Under Wine the screen shows a GL
// child window black, so the GL window's own frame is laid over it.
#include "stand-ins/host/bench/screenshot.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/window.h>

namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, Crc32(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

// A zlib stream of stored blocks holding `raw`.
std::string Stored(const std::string& raw)
{
    std::string out("\x78\x01", 2);
    size_t at = 0;
    do {
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        out += static_cast<char>(at + length == raw.size() ? 1 : 0);
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(~length & 0xFF);
        out += static_cast<char>((~length >> 8) & 0xFF);
        out.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// `bgra` holds top-down rows of 32-bit pixels, as GDI hands them out.
std::string Png(int width, int height, const std::vector<uint8_t>& bgra)
{
    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::string rows;
    rows.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        rows += '\0';  // no filter
        const uint8_t* pixel = &bgra[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, pixel += 4) {
            rows += static_cast<char>(pixel[2]);
            rows += static_cast<char>(pixel[1]);
            rows += static_cast<char>(pixel[0]);
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Stored(rows));
    PutChunk(png, "IEND", std::string());
    return png;
}

// The parts of the screen where `window` shows: its visible region as the
// system clips its drawing, less every window in front of its top-level
// window (Wine leaves those to the X server, so its region keeps them).
std::vector<wxRect> VisibleParts(const wxWindow& window)
{
    std::vector<wxRect> parts;
    HWND handle = static_cast<HWND>(window.GetHandle());
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    HDC dc = GetDC(handle);
    // SYSRGN: the window's visible region, in screen coordinates.
    bool found = dc && GetRandomRgn(dc, region, SYSRGN) == 1;
    if (dc)
        ReleaseDC(handle, dc);
    for (HWND above = GetWindow(GetAncestor(handle, GA_ROOT), GW_HWNDPREV); found && above;
         above = GetWindow(above, GW_HWNDPREV)) {
        RECT covered;
        if (!IsWindowVisible(above) || !GetWindowRect(above, &covered))
            continue;
        HRGN cover = CreateRectRgnIndirect(&covered);
        found = CombineRgn(region, region, cover, RGN_DIFF) != ERROR;
        DeleteObject(cover);
    }
    const DWORD size = found ? GetRegionData(region, 0, nullptr) : 0;
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (size && GetRegionData(region, size, data) == size) {
        const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
        for (DWORD i = 0; i < data->rdh.nCount; ++i)
            parts.emplace_back(wxPoint(rects[i].left, rects[i].top), wxPoint(rects[i].right - 1, rects[i].bottom - 1));
    }
    DeleteObject(region);
    return parts;
}

// Copies the GL window's frame over the visible parts of it in `bgra`, the
// pixels of `area`.
void LayOver(const GlWindowFrame& gl, const wxRect& area, std::vector<uint8_t>& bgra)
{
    const wxImage frame = gl.drawAndRead();
    if (!frame.IsOk())
        return;
    const wxRect client(gl.window->ClientToScreen(wxPoint(0, 0)), frame.GetSize());
    const unsigned char* rgb = frame.GetData();
    for (wxRect part : VisibleParts(*gl.window)) {
        part.Intersect(client).Intersect(area);
        for (int y = part.y; y < part.GetBottom() + 1; ++y) {
            for (int x = part.x; x < part.GetRight() + 1; ++x) {
                const unsigned char* from = rgb + 3 * (static_cast<size_t>(y - client.y) * client.width + (x - client.x));
                uint8_t* to = &bgra[4 * (static_cast<size_t>(y - area.y) * area.width + (x - area.x))];
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        }
    }
}

}  // namespace

wxString SaveScreenArea(const wxRect& requested, const wxString& path, const GlWindowFrame& gl)
{
    const wxRect screen(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const wxRect area = requested.Intersect(screen);
    if (area.IsEmpty())
        return "the area lies off the screen";
    HDC screenDc = GetDC(nullptr);
    HDC memoryDc = CreateCompatibleDC(screenDc);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, area.width, area.height);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    const bool copied = BitBlt(memoryDc, 0, 0, area.width, area.height, screenDc, area.x, area.y,
                               SRCCOPY | CAPTUREBLT) != 0;
    SelectObject(memoryDc, previous);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.width;
    info.bmiHeader.biHeight = -area.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bgra(static_cast<size_t>(area.width) * area.height * 4);
    const bool read = copied && GetDIBits(memoryDc, bitmap, 0, static_cast<UINT>(area.height), bgra.data(),
                                          &info, DIB_RGB_COLORS) == area.height;
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(nullptr, screenDc);
    if (!read)
        return "the screen gave no picture";
    LayOver(gl, area, bgra);
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string png = Png(area.width, area.height, bgra);
    wxFile file;
    if (!file.Create(path, true) || file.Write(png.data(), png.size()) != png.size() || !file.Close())
        return "cannot write " + path;
    return wxString();
}
