// SPDX-License-Identifier: GPL-3.0-or-later
// What a running process costs the machine over a stretch of time, read
// from /proc: its processor time and how often each of its threads woke.
//
//     const UsageSample before = sample_usage(pid);
//     std::this_thread::sleep_for(15s);
//     const Usage usage = usage_between(before, sample_usage(pid));
//
// Processor time is read twice: utime + stime of /proc/<pid>/stat, in
// clock ticks (10 ms: 0.07 % of a core over 15 s, too coarse for an idle
// program), and the nanoseconds each live thread has run, from
// /proc/<pid>/task/<tid>/schedstat, which the percentages use.  A thread
// that ends between the two samples takes its time with it; the count of
// threads before and after shows when that happened.
#ifndef QUARVELIN_BENCH_PROCESS_USAGE_H
#define QUARVELIN_BENCH_PROCESS_USAGE_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

struct ThreadSample {
    pid_t tid = 0;
    unsigned long long started = 0;  // clock ticks after boot: creation order
    unsigned long long run_ns = 0;
    unsigned long long switches = 0;  // voluntary and involuntary context switches
};

struct UsageSample {
    std::chrono::steady_clock::time_point when;
    unsigned long long stat_ticks = 0;  // utime + stime of the whole process
    std::vector<ThreadSample> threads;  // in creation order
};

// Throws when the process is gone.
UsageSample sample_usage(pid_t pid);

struct Usage {
    double seconds = 0;
    double cpu_percent = 0;       // of one core, from the threads' run times
    double stat_cpu_percent = 0;  // the same from utime + stime
    double wakeups = 0;           // context switches a second, all threads
    std::vector<double> thread_wakeups;  // a second, each thread alive at the end, in creation order
    std::size_t threads_before = 0, threads_after = 0;
};

Usage usage_between(const UsageSample& before, const UsageSample& after);

// The machine's load average over the last minute, to go with a reading
// taken beside other work.
double load_average();

// "main, bg, timer, 4, 5...": the game's threads by creation order.
std::string thread_name(std::size_t index);

}  // namespace bench

#endif
