// The host core library's single Parts object: the job's tools and the
// dirty marking that tells the host to refresh what depends on them.
#pragma once

#include <vector>

#include <hostcore/hostcore_api.h>
#include <hostcore/tools.h>

class HOSTCORE_API Parts {
public:
    static Parts& Get();

    Tools& GetTools() { return tools; }
    void SetDirty(int flags, bool dirty);

    // Every SetDirty call, for the bench host and tests to read.
    struct DirtyCall {
        int flags;
        bool dirty;
    };
    std::vector<DirtyCall> dirtyCalls;

    // Deletes every tool and forgets the dirty calls.
    void Reset();

private:
    Tools tools;
};
