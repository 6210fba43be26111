#include "wire_format.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexOf(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string hex;
    hex.reserve(size * 2 + 1);
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    // An empty text still needs a word of its own.
    return hex.empty() ? std::string("-") : hex;
}

bool BytesOfHex(const std::string& hex, std::string& bytes)
{
    bytes.clear();
    if (hex == "-")
        return true;
    if (hex.size() % 2)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

WireWriter& WireWriter::Word(const std::string& word)
{
    if (!text.empty())
        text += ' ';
    text += word;
    return *this;
}

WireWriter& WireWriter::Int(int64_t value) { return Word(std::to_string(value)); }

WireWriter& WireWriter::Real(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return Word(buffer);
}

WireWriter& WireWriter::Reals(const Axes& values)
{
    for (double value : values)
        Real(value);
    return *this;
}

WireWriter& WireWriter::Bytes(const void* data, size_t size) { return Word(HexOf(data, size)); }

std::string WireReader::Word()
{
    while (position < text.size() && text[position] == ' ')
        ++position;
    size_t end = text.find(' ', position);
    if (end == std::string::npos)
        end = text.size();
    std::string word = text.substr(position, end - position);
    position = end;
    if (word.empty())
        ok = false;
    return word;
}

int64_t WireReader::Int()
{
    std::string word = Word();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno == ERANGE) {
        ok = false;
        return 0;
    }
    return value;
}

double WireReader::Real()
{
    std::string word = Word();
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0') {
        ok = false;
        return 0.0;
    }
    return value;
}

Axes WireReader::Reals()
{
    Axes values;
    for (double& value : values)
        value = Real();
    return values;
}

void WireReader::Bytes(void* data, size_t size)
{
    std::string bytes;
    if (!BytesOfHex(Word(), bytes) || bytes.size() != size) {
        ok = false;
        std::memset(data, 0, size);
        return;
    }
    std::memcpy(data, bytes.data(), size);
}

std::string WireReader::Text()
{
    std::string bytes;
    if (!BytesOfHex(Word(), bytes))
        ok = false;
    return bytes;
}

std::string WireReader::Rest()
{
    if (position < text.size() && text[position] == ' ')
        ++position;
    std::string rest = text.substr(position);
    position = text.size();
    return rest;
}

bool WireReader::AtEnd()
{
    while (position < text.size() && text[position] == ' ')
        ++position;
    return position >= text.size();
}
