// Memory measured in forked children, so that what a run leaves allocated or mapped does not
// count toward the next run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildMemory {

// The resident size of this process now.
inline std::int64_t residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return std::int64_t(resident) * sysconf(_SC_PAGESIZE);
}

struct ChildRun {
    std::int64_t peakBytes = -1; // -1 when the child failed
    double cpuSeconds = 0.0;
};

// A forked child that runs work: its peak resident size and processor time. A child starts with
// what it shares of this process resident, less the pages of shared mappings it has not touched yet.
inline ChildRun runInChild(const std::function<void()> &work)
{
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    ChildRun run;
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.peakBytes = std::int64_t(usage.ru_maxrss) * 1024;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return run;
}

inline std::int64_t childPeakOf(const std::function<void()> &work) { return runInChild(work).peakBytes; }

} // namespace ChildMemory
