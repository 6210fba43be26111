// What the scan of a posted job for its highest Z costs the post: a job file
// in the lines a CAM post writes, read and scanned whole. With
// --instruction-counts it writes the 10 MB job, prints its size and runs the
// scan and a pass that only finds the line ends, once each, for callgrind to
// count (benchmarks/run.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/crt.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "job/job_heights.h"

namespace {
constexpr size_t kMegabyte = 1u << 20;
constexpr size_t kChunkBytes = 1 << 18;

// Pockets cut in passes: rapids up to the clearance and down, feed moves,
// arcs, comments and line numbers.
std::string JobText(size_t bytes)
{
    std::string job = "(bench job)\nG21 G90 G17 G54\nG0 Z5\n";
    char line[96];
    for (int number = 1; job.size() < bytes; ++number) {
        const double x = (number % 400) * 0.125, y = (number % 997) * 0.0625;
        std::snprintf(line, sizeof line, "N%d G1 X%.4f Y%.4f Z-%.3f F1200 ; pass\n", number, x, y, (number % 7) * 0.25);
        job += line;
        if (number % 50 == 0) {
            std::snprintf(line, sizeof line, "N%d G2 X%.4f Y%.4f I1.5 J0 (arc)\nG0 Z5\nG0 Z0.5\n", number, y, x);
            job += line;
        }
    }
    return job;
}

bool WriteJob(const wxString& path, const std::string& job)
{
    FILE* file = std::fopen(path.utf8_str(), "wb");
    const bool written = file && std::fwrite(job.data(), 1, job.size(), file) == job.size();
    return (file ? std::fclose(file) == 0 : false) && written;
}

void BM_ScanJobFile(benchmark::State& state)
{
    const wxString path = wxFileName::CreateTempFileName("korvex-bench-job");
    const std::string job = JobText(static_cast<size_t>(state.range(0)) * kMegabyte);
    if (!WriteJob(path, job)) {
        state.SkipWithError("cannot write the job file");
        return;
    }
    for (auto _ : state) {
        const JobHeights heights = ScanJobFile(path);
        if (!heights.known || heights.workZ != 5.0)
            state.SkipWithError("the scan did not find the job's clearance");
        benchmark::DoNotOptimize(heights);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(job.size()));
    wxRemoveFile(path);
}
// Megabytes: the same throughput at both sizes shows a cost that grows
// linearly with the file.
BENCHMARK(BM_ScanJobFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor that the scan is measured against: the file read in the scan's
// chunks and every line end found, nothing else.
__attribute__((noinline)) size_t LineEndPass(const wxString& path)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(wxFopen(path, wxT("rb")), std::fclose);
    if (!file)
        return 0;
    std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    size_t lines = 0;
    for (size_t read = kChunkBytes; read == kChunkBytes;) {
        read = std::fread(chunk.get(), 1, kChunkBytes, file.get());
        for (const char* at = chunk.get(); (at = static_cast<const char*>(std::memchr(
                                                 at, '\n', static_cast<size_t>(chunk.get() + read - at)))) != nullptr;
             ++at)
            ++lines;
    }
    return lines;
}

int InstructionCounts()
{
    const wxString path = wxFileName::CreateTempFileName("korvex-bench-job");
    const std::string job = JobText(10 * kMegabyte);
    if (!WriteJob(path, job))
        return 1;
    const size_t lines = LineEndPass(path);
    const JobHeights heights = ScanJobFile(path);
    wxRemoveFile(path);
    std::printf("%zu\n", job.size());
    return lines > 0 && heights.known && heights.workZ == 5.0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (argc == 2 && std::strcmp(argv[1], "--instruction-counts") == 0)
        return InstructionCounts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
