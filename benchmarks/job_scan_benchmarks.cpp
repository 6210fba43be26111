// What the scan of a posted job for its highest Z costs the post: a job file
// of 10 MB in the lines a CAM post writes, read and scanned whole.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/filename.h>
#include <wx/init.h>

#include "job/job_heights.h"

namespace {
constexpr size_t kJobBytes = 10u << 20;

// Pockets cut in passes: rapids up to the clearance and down, feed moves,
// arcs, comments and line numbers.
std::string JobText()
{
    std::string job = "(bench job of 10 MB)\nG21 G90 G17 G54\nG0 Z5\n";
    char line[96];
    for (int number = 1; job.size() < kJobBytes; ++number) {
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

void BM_ScanJobFile10MB(benchmark::State& state)
{
    const wxString path = wxFileName::CreateTempFileName("korvex-bench-job");
    const std::string job = JobText();
    FILE* file = std::fopen(path.utf8_str(), "wb");
    if (!file || std::fwrite(job.data(), 1, job.size(), file) != job.size()) {
        state.SkipWithError("cannot write the job file");
        return;
    }
    std::fclose(file);
    for (auto _ : state) {
        const JobHeights heights = ScanJobFile(path);
        if (!heights.known || heights.workZ != 5.0)
            state.SkipWithError("the scan did not find the job's clearance");
        benchmark::DoNotOptimize(heights);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(job.size()));
    wxRemoveFile(path);
}
BENCHMARK(BM_ScanJobFile10MB)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
