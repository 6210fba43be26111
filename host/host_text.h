// Conversions between the host's UTF-16 texts, wxString and the controller's
// 8-bit texts.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

std::u16string ToHostText(const wxString& text);

// Reads at most `capacity` units, stopping at the first NUL.
std::u16string HostTextUpTo(const char16_t* text, size_t capacity);
wxString FromHostText(const std::u16string& text);

// One byte per UTF-16 unit: units below 128 unchanged, every other unit '_'.
std::string ToControllerAscii(const std::u16string& units);

// The job file's path as the controller wants it.
std::string ToUtf8(const std::u16string& units);

// A controller text, read up to its NUL and never past `capacity` bytes;
// a null text is empty.
wxString FromControllerText(const char* text, size_t capacity);
