#include "host/host_text.h"

#include <wx/strconv.h>

std::u16string ToHostText(const wxString& text)
{
    std::u16string units;
    units.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 c = (*it).GetValue();
        if (c >= 0x10000 && c <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

std::u16string HostTextUpTo(const char16_t* text, size_t capacity)
{
    if (!text)
        return std::u16string();
    size_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    return std::u16string(text, length);
}

wxString FromHostText(const std::u16string& text)
{
    wxString result;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            const wxUint32 c = 0x10000u + (wxUint32(unit - 0xD800) << 10) + wxUint32(text[i + 1] - 0xDC00);
            result += wxUniChar(c);
            ++i;
        } else {
            result += wxUniChar(static_cast<wxUint32>(unit));
        }
    }
    return result;
}

std::string ToControllerAscii(const std::u16string& units)
{
    std::string bytes;
    bytes.reserve(units.size());
    for (char16_t unit : units)
        bytes.push_back(unit < 128 ? static_cast<char>(unit) : '_');
    return bytes;
}

std::string ToUtf8(const std::u16string& units)
{
    // utf8_str() of a temporary would point into the string's own cache and
    // dangle once the string is gone; utf8_string() copies.
    return FromHostText(units).utf8_string();
}

wxString FromControllerText(const char* text, size_t capacity)
{
    wxString result;
    if (!text)
        return result;
    for (size_t i = 0; i < capacity && text[i] != 0; ++i)
        result += wxUniChar(static_cast<wxUint32>(static_cast<unsigned char>(text[i])));
    return result;
}
