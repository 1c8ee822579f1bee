// Window screenshots: the screen pixels under a window, written as a minimal PNG with zlib.
#include "screenshot.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>
#include <zlib.h>
#include "support/file_bytes.h"

namespace {

// Big-endian, as PNG needs: 300 is written as the bytes 00 00 01 2C.
void PutBE32(std::string& out, uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length counts only the data. The CRC covers the four-byte type and the data but not the
// length.
void PutChunk(std::string& out, const char* kind, const std::string& data)
{
    PutBE32(out, static_cast<uint32_t>(data.size()));
    // Exactly four bytes of kind are copied, so kind must be a four-letter chunk type.
    std::string body = std::string(kind, 4) + data;
    out += body;
    PutBE32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                             static_cast<uInt>(body.size()))));
}

// rgb: width*height pixels, 3 bytes each, top row first.
std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgb)
{
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]),
                   static_cast<size_t>(width) * 3);
    }
    // compressBound gives the worst-case size for the buffer; nPacked then receives the real size,
    // and packed is cut to it below.
    uLongf nPacked = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(nPacked, '\0');
    // Level 9 is the strongest compression; any result other than Z_OK becomes an exception.
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &nPacked, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("cannot compress the screenshot");
    packed.resize(nPacked);

    std::string header;
    PutBE32(header, static_cast<uint32_t>(width));
    PutBE32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    // The fixed eight-byte PNG signature that begins every file.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());
    return png;
}

}  // namespace

std::string ScreenshotFolder()
{
    // An unset or empty variable gives an empty folder, and callers then skip saving.
    const char* pszBuild = getenv("ONESETUP_BUILD_DIR");
    if (!pszBuild || !*pszBuild)
        return std::string();
    // The build path is prefixed with the Z: drive, and its forward slashes are turned into
    // backslashes below.
    std::string folder = std::string("Z:") + pszBuild + "/screenshots/";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    // Only the last folder level is created. The error for an existing folder is ignored, so
    // repeated calls are harmless.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void SaveWindowScreenshot(HWND hWnd, const std::string& path)
{
    // A full repaint, frame and children included, happens before the copy because the pixels are
    // read from the screen, not from the window.
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Finishes batched GDI drawing before the screen is read.
    GdiFlush();
    RECT rc;
    GetWindowRect(hWnd, &rc);
    int width = rc.right - rc.left;
    int height = rc.bottom - rc.top;
    HDC hScreen = GetDC(nullptr);
    HDC hMemory = CreateCompatibleDC(hScreen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top row first
    bmi.bmiHeader.biPlanes = 1;
    // 32 bits per pixel gives four bytes per pixel with no row padding, so pixel i starts at byte
    // i*4 in the loop below.
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
    BitBlt(hMemory, 0, 0, width, height, hScreen, rc.left, rc.top, SRCCOPY);
    // The DIB bits are read directly through pBits, so the BitBlt must be finished first.
    GdiFlush();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    const auto* pPixels = static_cast<const unsigned char*>(pBits);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // The DIB stores blue, green, red and an unused byte; they are reordered here to red,
        // green, blue.
        rgb[i * 3] = pPixels[i * 4 + 2];
        rgb[i * 3 + 1] = pPixels[i * 4 + 1];
        rgb[i * 3 + 2] = pPixels[i * 4];
    }
    // The bitmap is deselected before it is deleted, because a bitmap still selected into a DC
    // cannot be deleted.
    SelectObject(hMemory, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hMemory);
    ReleaseDC(nullptr, hScreen);

    WriteFileBytes(path, EncodePng(width, height, rgb));
}
