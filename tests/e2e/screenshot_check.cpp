// Checks a screenshot of the bench: that it shows something (not one flat
// colour), or that a colour appears in it (or in one rectangle of it, such
// as the 3-D view's place on the screen), within two steps per channel.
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
    const bool colour = (argc == 6 || argc == 10) && std::string(argv[1]) == "colour";
    if (!nonblank && !colour) {
        std::fprintf(stderr, "usage: screenshot_check nonblank FILE | colour FILE R G B [LEFT TOP WIDTH HEIGHT]\n");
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
    const long width = image.GetWidth(), height = image.GetHeight();
    long left = 0, top = 0, right = width, bottom = height;
    if (argc == 10) {
        left = std::atol(argv[6]), top = std::atol(argv[7]);
        right = left + std::atol(argv[8]), bottom = top + std::atol(argv[9]);
        if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom)
            return Fail("is smaller than the rectangle to look in", argv[2]);
    }
    long found = 0;
    for (long y = top; y < bottom; ++y)
        for (long i = y * width + left; i < y * width + right; ++i)
            if (Near(data[3 * i], r) && Near(data[3 * i + 1], g) && Near(data[3 * i + 2], b))
                ++found;
    // The cross-hair's two lines run across the view, the safety move's
    // path is three thick legs: hundreds of pixels either way.
    if (found < 100)
        return Fail("lacks the colour", argv[2]);
    std::printf("%s: %ld pixels of %ld,%ld,%ld\n", argv[2], found, r, g, b);
    return 0;
}
