#include "monitor/raw_codes_text.h"

#include <cstring>

#include "host/host_text.h"

bool RawCodesText::TakeChanged(Part part, const char* buffer)
{
    const void* end = std::memchr(buffer, 0, kCodesBufferSize);
    const size_t taken = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : kCodesBufferSize;
    if (taken == length[part] && std::memcmp(buffer, bytes[part], taken) == 0)
        return false;
    std::memcpy(bytes[part], buffer, taken);
    length[part] = static_cast<uint8_t>(taken);
    return true;
}

wxString RawCodesText::Text() const
{
    return FromControllerText(bytes[G], length[G]) + wxS("\n") + FromControllerText(bytes[M], length[M]);
}
