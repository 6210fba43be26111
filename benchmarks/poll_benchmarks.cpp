// What the host's poll costs the host: time, host requests and heap
// allocations per poll, against the floor of the same controller calls with
// no plug-in logic, and what the process check costs with many processes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <wx/init.h>

#include "benchmarks/fake_proc_tree.h"
#include "controller/process_list_linux.h"
#include "plugin/korvex.h"
#include "tests/support/korvex_inside.h"
#include "stand-ins/controller/fake/fake_controller.h"

// Every heap allocation of the process, counted. The replaced operators
// pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> allocations{0};
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

long hostRequests = 0;
int32_t CountingHost(int32_t, HostRequest*)
{
    ++hostRequests;
    return 1;
}

struct AlwaysRunning : ProcessWatch {
    bool IsControllerRunning() override { return true; }
};

FakeController& Fake()
{
    static FakeController* fake = [] {
        const std::string path = std::string(FAKE_CONTROLLER_DIR) + "/cncapi.dll";
        void* handle = dlopen(path.c_str(), RTLD_NOW);
        if (!handle) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        return reinterpret_cast<FakeControllerInstanceFn>(dlsym(handle, "FakeControllerInstance"))();
    }();
    return *fake;
}

// A full panel: every code the poll pushes to, the jog buttons, the texts
// and the enable-only codes, then the start button: 100 slots in all.
std::vector<int> PanelCodes()
{
    std::vector<int> codes;
    for (const ControlCodeRow& row : kControlCodes)
        if (row.feed != PollFeed::Nothing || row.command == CodeCommand::Jog || row.command == CodeCommand::None)
            for (int code = row.first; code <= row.last; ++code)
                codes.push_back(code);
    codes.push_back(CodeStart);
    return codes;
}

// A linked plug-in with `controls` slots registered, polled until idle.
class LinkedPlugin {
public:
    explicit LinkedPlugin(size_t controls)
    {
        Fake().Reset();
        Fake().logQueries = false;
        base = std::make_unique<KTPluginBase>(1, &CountingHost);
        pluginBase = base.get();
        korvex = std::make_unique<Korvex>();
        Inner().link.Initialise(FAKE_CONTROLLER_DIR);
        Inner().link.WatchProcesses(running);
        const std::vector<int> codes = PanelCodes();
        for (size_t i = 0; i < controls && i < codes.size(); ++i)
            korvex->OnNotify(EventRegister, codes[i]);
        for (int poll = 0; poll < 8; ++poll)
            Inner().poll.Poll();
        if (!Inner().link.Connected()) {
            std::fprintf(stderr, "the plug-in did not link\n");
            std::exit(1);
        }
    }
    ~LinkedPlugin()
    {
        korvex.reset();
        pluginBase = nullptr;
    }

    KorvexInside Inner() const { return KorvexInside(*korvex); }

    AlwaysRunning running;
    std::unique_ptr<KTPluginBase> base;
    std::unique_ptr<Korvex> korvex;
};

void Report(benchmark::State& state, long requests, long allocated)
{
    state.counters["requests/poll"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
    state.counters["allocs/poll"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}

void BM_IdleLinkedPoll(benchmark::State& state)
{
    LinkedPlugin plugin(100);
    const long requestsBefore = hostRequests;
    const long allocationsBefore = allocations;
    for (auto _ : state)
        plugin.Inner().poll.Poll();
    Report(state, hostRequests - requestsBefore, allocations - allocationsBefore);
}
BENCHMARK(BM_IdleLinkedPoll);

// The controller calls an idle poll makes, with nothing done with them.
void FloorCalls(const CncApi& api)
{
    benchmark::DoNotOptimize(api.CncGetState());
    char codes[80];
    codes[0] = 0;
    api.CncGetCurrentGcodesText(codes);
    api.CncGetCurrentMcodesText(codes);
    benchmark::DoNotOptimize(codes);
    for (int point = 0; point < 52; ++point)
        benchmark::DoNotOptimize(api.CncGetIOStatus(point));
    benchmark::DoNotOptimize(api.CncGetMachinePosition());
    benchmark::DoNotOptimize(api.CncGetWorkPosition());
    benchmark::DoNotOptimize(api.CncGetActualFeed());
    benchmark::DoNotOptimize(api.CncGetSpindleStatus());
    benchmark::DoNotOptimize(api.CncGetActualFeedOverride());
    benchmark::DoNotOptimize(api.CncGetBlocDelete());
    benchmark::DoNotOptimize(api.CncGetSingleStepMode());
    benchmark::DoNotOptimize(api.CncGetAllAxesHomed());
    benchmark::DoNotOptimize(api.CncGetSimulationMode());
    for (int joint = 0; joint < 6; ++joint)
        benchmark::DoNotOptimize(api.CncGetJointStatus(joint));
    if (api.CncGetCurExecLine() < 1)
        benchmark::DoNotOptimize(api.CncGetCurInterpreterLine());
    benchmark::DoNotOptimize(api.CncIsServerConnected());
}

void BM_Floor(benchmark::State& state)
{
    LinkedPlugin plugin(100);
    const CncApi* api = plugin.Inner().link.Cnc();
    for (auto _ : state)
        FloorCalls(*api);
}
BENCHMARK(BM_Floor);

void BM_BusyPoll(benchmark::State& state)
{
    LinkedPlugin plugin(100);
    FakeController& fake = Fake();
    const long requestsBefore = hostRequests;
    const long allocationsBefore = allocations;
    for (auto _ : state) {
        fake.machine.x += 0.001;
        fake.work.x += 0.001;
        plugin.Inner().poll.Poll();
    }
    Report(state, hostRequests - requestsBefore, allocations - allocationsBefore);
}
BENCHMARK(BM_BusyPoll);

// Every read of the cycle answers otherwise than in the poll before: the I/O
// points, both positions, feed, spindle, override, the four mode flags, the
// joints' home flags, the program line and the codes texts, each flipping
// between two values.
void FlipEveryRead(FakeController& fake, bool odd)
{
    const double offset = odd ? 1.0 : 0.0;
    for (CncIoStatus& point : fake.io)
        point.value = odd;
    for (CncAxisValues* axes : {&fake.machine, &fake.work})
        *axes = {offset + 1.0, offset + 2.0, offset + 3.0, offset + 4.0, offset + 5.0, offset + 6.0};
    fake.feed = 100.0 + offset;
    fake.spindle.speed = 1000.0 + offset;
    fake.feedOverride = 1.0 - offset / 2;
    fake.blockDelete = fake.singleStep = fake.simulation = odd;
    fake.allHomed = !odd;
    for (CncJointStatus& joint : fake.joints)
        joint.homed = odd;
    fake.execLine = odd ? 12 : 11;
    std::strcpy(fake.gcodes, odd ? "G0 G17 G21" : "G1 G17 G21");
    std::strcpy(fake.mcodes, odd ? "M3" : "M5");
}

void BM_EveryReadChangesPoll(benchmark::State& state)
{
    LinkedPlugin plugin(100);
    FakeController& fake = Fake();
    const long requestsBefore = hostRequests;
    const long allocationsBefore = allocations;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        FlipEveryRead(fake, odd);
        plugin.Inner().poll.Poll();
    }
    Report(state, hostRequests - requestsBefore, allocations - allocationsBefore);
}
BENCHMARK(BM_EveryReadChangesPoll);

void BM_IdlePollByControls(benchmark::State& state)
{
    LinkedPlugin plugin(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        plugin.Inner().poll.Poll();
}
BENCHMARK(BM_IdlePollByControls)->Arg(1)->Arg(10)->Arg(25)->Arg(50)->Arg(75)->Arg(100);

void BM_ProcessCheck(benchmark::State& state, bool withController)
{
    FakeProcTree tree(static_cast<int>(state.range(0)), withController);
    LinuxProcessList processes(tree.Root());
    for (auto _ : state)
        benchmark::DoNotOptimize(processes.IsControllerRunning());
}
BENCHMARK_CAPTURE(BM_ProcessCheck, running, true)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(BM_ProcessCheck, absent, false)->Arg(10)->Arg(100)->Arg(1000);

// The machine's own process list, with whatever runs on it.
void BM_ProcessCheckSystemList(benchmark::State& state)
{
    LinuxProcessList processes("/proc");
    for (auto _ : state)
        benchmark::DoNotOptimize(processes.IsControllerRunning());
    state.counters["processes"] = static_cast<double>(FakeProcTree::CountProcesses("/proc"));
}
BENCHMARK(BM_ProcessCheckSystemList);

// For callgrind: a run of polls and nothing else, idle or with every read
// changed, so that the instructions counted inside StatusPoll::Poll divide by
// the number of polls.
int PollsOnly(int polls, bool everyReadChanges)
{
    LinkedPlugin plugin(100);
    const long requestsBefore = hostRequests;
    const long allocationsBefore = allocations;
    for (int i = 0; i < polls; ++i) {
        if (everyReadChanges)
            FlipEveryRead(Fake(), i % 2 == 0);
        plugin.Inner().poll.Poll();
    }
    std::printf("%s polls: %d, host requests: %ld, allocations: %ld\n", everyReadChanges ? "every-read" : "idle",
                polls, hostRequests - requestsBefore, allocations - allocationsBefore);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (argc == 3 && std::strcmp(argv[1], "--idle-polls-only") == 0)
        return PollsOnly(std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--every-read-polls-only") == 0)
        return PollsOnly(std::atoi(argv[2]), true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
