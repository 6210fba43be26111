// A million polls with the machine moving and the controller going and
// coming every few thousand polls: the heap holds no more at the end than
// after the first cycle, and the panel ends showing the machine as it is.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <hostcore/parts.h>

#include "host/host_tools.h"
#include "tests/support/korvex_fixture.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> liveAllocations{0};

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}
}  // namespace

void* operator new(std::size_t size)
{
    ++liveAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    if (p)
        --liveAllocations;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    if (p)
        --liveAllocations;
    std::free(p);
}

namespace {
using Soak = KorvexFixture;

constexpr long kPolls = 1000000;
constexpr long kPollsPerLinkCycle = 4000;
}  // namespace

TEST_F(Soak, MillionPollsKeepTheHeapFlatAndThePanelRight)
{
    fake.logQueries = false;
    Register({2010, 2000, 1038, 2017, 3003, 3004, 3, 1008, 1028});
    Inner().settings.autoMonitor = true;
    Parts::Get().GetTools().List().Add(new RoundTool(3, wxS("drill"), 3.0));
    // Keep only the newest records of both sides: a record of a million
    // polls would be the soak's own leak.
    host.onRequest = [this](const RecordedRequest&) {
        if (host.requests.size() > 4096)
            host.requests.clear();
    };

    long heapAfterWarmUp = 0, residentAfterWarmUp = 0;
    int linksOpened = 0;
    for (long poll = 0; poll < kPolls; ++poll) {
        // The controller is away for the first few polls of every cycle.
        processes.running = poll % kPollsPerLinkCycle >= 10;
        fake.machine.x = static_cast<double>(poll % 1000) / 10.0;
        fake.work.x = fake.machine.x - 5.0;
        fake.io[3].value = (poll / 777) % 2;
        fake.state = (poll / 5000) % 2 ? 2 : 12;
        // Edits land while the link is up, so the monitor carries them back.
        fake.tools[3].diameter = 3.0 + static_cast<double>(((poll + 2000) / 20000) % 3);
        if (poll % kPollsPerLinkCycle == 0)
            fake.calls.clear();
        const bool wasConnected = Inner().link.Connected();
        Inner().poll.Poll();
        if (!wasConnected && Inner().link.Connected())
            ++linksOpened;
        if (poll == 2 * kPollsPerLinkCycle) {
            host.requests.clear();
            fake.calls.clear();
            heapAfterWarmUp = liveAllocations;
            residentAfterWarmUp = ResidentKilobytes();
        }
    }
    host.requests.clear();
    fake.calls.clear();
    const long heapAtEnd = liveAllocations;
    const long residentAtEnd = ResidentKilobytes();
    std::printf("soak: %ld polls, %d links opened, live allocations %ld -> %ld, resident %ld kB -> %ld kB\n", kPolls,
                linksOpened, heapAfterWarmUp, heapAtEnd, residentAfterWarmUp, residentAtEnd);
    EXPECT_LE(heapAtEnd, heapAfterWarmUp);
    EXPECT_EQ(kPolls / kPollsPerLinkCycle, linksOpened);

    // The panel shows the machine as the last poll read it.
    ASSERT_TRUE(Inner().link.Connected());
    EXPECT_EQ(fake.machine.x, Inner().panel.Slot(0).lastValue);
    EXPECT_EQ(fake.work.x, Inner().panel.Slot(1).lastValue);
    EXPECT_EQ(static_cast<double>(fake.io[3].value), Inner().panel.Slot(6).lastValue);
    EXPECT_EQ(static_cast<double>(fake.io[3].value), Inner().panel.Slot(7).lastValue);
    EXPECT_EQ(fake.tools[3].diameter, AsRoundTool(Parts::Get().GetTools().List()[0])->diameter.GetFloat(true));
}
