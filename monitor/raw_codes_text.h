// The G and M codes texts as the controller last wrote them, byte for byte.
// Comparing the raw bytes first lets a poll in which nothing changed pass
// without building a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <wx/string.h>

// The buffer the controller writes each codes text into.
constexpr size_t kCodesBufferSize = 80;

struct RawCodesText {
    enum Part { G = 0, M = 1 };

    // Takes the text now in the controller's buffer, up to its NUL and never
    // past the buffer; true when it differs from the last one taken. Inline
    // for the poll's usual case, the text taken last: its bytes and its NUL.
    bool Take(Part part, const char* buffer)
    {
        const uint8_t known = length[part];
        if (known < kCodesBufferSize && buffer[known] == '\0' && std::memcmp(buffer, bytes[part], known) == 0)
            return false;
        return TakeChanged(part, buffer);
    }
    // The codes text shown to the user: the G codes, a line feed, the M codes.
    wxString Text() const;

    // A length no text can have: the first text taken always counts as new.
    static constexpr uint8_t kNoneTaken = 0xFF;

    // The rest of Take: measures the text and keeps it when it differs.
    bool TakeChanged(Part part, const char* buffer);

    char bytes[2][kCodesBufferSize] = {};
    uint8_t length[2] = {kNoneTaken, kNoneTaken};
};
