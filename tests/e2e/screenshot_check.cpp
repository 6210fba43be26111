// Checks a screenshot of the bench: that it shows something (not one flat
// colour), or that a colour appears in it, within two steps per channel.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <string>

#include <wx/image.h>
#include <wx/init.h>

namespace {
int Fail(const char* what, const char* path)
{
    std::fprintf(stderr, "screenshot_check: %s: %s\n", path, what);
    return 1;
}

bool Near(unsigned char a, long b)
{
    return std::labs(static_cast<long>(a) - b) <= 2;
}
}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    wxImage::AddHandler(new wxPNGHandler);
    const bool nonblank = argc == 3 && std::string(argv[1]) == "nonblank";
    const bool colour = argc == 6 && std::string(argv[1]) == "colour";
    if (!nonblank && !colour) {
        std::fprintf(stderr, "usage: screenshot_check nonblank FILE | colour FILE R G B\n");
        return 2;
    }
    wxImage image;
    if (!image.LoadFile(argv[2], wxBITMAP_TYPE_PNG))
        return Fail("cannot be read", argv[2]);
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    const unsigned char* data = image.GetData();
    if (nonblank) {
        std::map<long, long> counts;
        for (long i = 0; i < pixels; ++i)
            ++counts[(data[3 * i] << 16) | (data[3 * i + 1] << 8) | data[3 * i + 2]];
        long most = 0;
        for (const auto& entry : counts)
            most = std::max(most, entry.second);
        // A drawn panel has many colours and no single one covering it all.
        if (counts.size() < 16 || most > pixels * 98 / 100)
            return Fail("is blank", argv[2]);
        std::printf("%s: %zu colours\n", argv[2], counts.size());
        return 0;
    }
    const long r = std::atol(argv[3]), g = std::atol(argv[4]), b = std::atol(argv[5]);
    long found = 0;
    for (long i = 0; i < pixels; ++i)
        if (Near(data[3 * i], r) && Near(data[3 * i + 1], g) && Near(data[3 * i + 2], b))
            ++found;
    // The cross-hair's two lines run across the view: hundreds of pixels.
    if (found < 100)
        return Fail("lacks the colour", argv[2]);
    std::printf("%s: %ld pixels of %ld,%ld,%ld\n", argv[2], found, r, g, b);
    return 0;
}
