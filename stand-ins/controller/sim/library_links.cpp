#include "library_links.h"

#include "wire_format.h"

void LibraryLinks::Member::Join()
{
    if (joined)
        return;
    joined = true;
    ++links.open;
}

void LibraryLinks::Member::Leave()
{
    if (!joined || left)
        return;
    left = true;
    --links.open;
}

bool LibraryLinks::Control(const std::string& request, std::string& reply) const
{
    if (request != "links")
        return false;
    reply = WireWriter("ok").Int(open.load()).Line();
    return true;
}
