// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a process's and its threads' costs from /proc.
#include "process_usage.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

// Reads through to end of file instead of asking for a size first, since /proc files report a
// length of zero.
std::string read_text(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The fields of a /proc stat line from field 3 (the state) on, counted past
// the parenthesised name, which may hold spaces and parentheses.
std::vector<std::string> stat_fields_from_state(const std::string& path) {
    const std::string stat = read_text(path);
    // The last parenthesis is the one that closes the name: "7 (a) b) S 1" yields "S", "1".
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) throw std::runtime_error("a strange " + path + ": " + stat);
    std::istringstream rest(stat.substr(name_end + 1));
    return {std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>()};
}

// Field `number` (as proc(5) counts them, from 1) of a stat line.
unsigned long long stat_field(const std::vector<std::string>& from_state, int number) {
    // The vector starts at field 3, so field 14 is at index 11. A number below 3 wraps to a huge
    // index and is caught by the range check.
    const std::size_t index = static_cast<std::size_t>(number - 3);
    if (index >= from_state.size()) throw std::runtime_error("a stat line without field " + std::to_string(number));
    return std::stoull(from_state[index]);
}

unsigned long long status_number(const std::string& status, const std::string& key) {
    // The leading newline ties the key to the start of a line; without it
    // "voluntary_ctxt_switches" would also match inside "nonvoluntary_ctxt_switches".
    const std::size_t at = status.find("\n" + key + ":");
    if (at == std::string::npos) throw std::runtime_error("no " + key + " in a /proc status");
    // Skips the newline, key and colon; stoull passes over the blanks that follow and stops at the
    // end of the digits.
    return std::stoull(status.substr(at + key.size() + 2));
}

// Nothing when the thread ended while it was being read.
bool sample_thread(const std::string& task, pid_t tid, ThreadSample& thread) {
    try {
        thread.tid = tid;
        thread.started = stat_field(stat_fields_from_state(task + "/stat"), 22);
        // schedstat holds several numbers; stoull stops after the first, the run time in
        // nanoseconds.
        thread.run_ns = std::stoull(read_text(task + "/schedstat"));
        const std::string status = read_text(task + "/status");
        thread.switches =
            status_number(status, "voluntary_ctxt_switches") + status_number(status, "nonvoluntary_ctxt_switches");
        return true;
    } catch (const std::runtime_error&) {
        // If the task directory is still there, the thread did not simply end, so the error goes
        // on to the caller.
        if (std::filesystem::exists(task)) throw;
        return false;
    }
}

}  // namespace

UsageSample sample_usage(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    UsageSample sample;
    sample.when = std::chrono::steady_clock::now();
    const std::vector<std::string> stat = stat_fields_from_state(process + "/stat");
    sample.stat_ticks = stat_field(stat, 14) + stat_field(stat, 15);
    for (const auto& entry : std::filesystem::directory_iterator(process + "/task")) {
        ThreadSample thread;
        if (sample_thread(entry.path().string(), std::stoi(entry.path().filename().string()), thread))
            sample.threads.push_back(thread);
    }
    // Directory order is not creation order. The start time decides, and the tid only separates
    // threads started in the same clock tick; thread_name relies on this order.
    std::sort(sample.threads.begin(), sample.threads.end(), [](const ThreadSample& a, const ThreadSample& b) {
        return a.started != b.started ? a.started < b.started : a.tid < b.tid;
    });
    return sample;
}

// Takes the samples in order of time: the counters are unsigned, so swapped samples would wrap to
// huge differences.
Usage usage_between(const UsageSample& before, const UsageSample& after) {
    Usage usage;
    usage.seconds = std::chrono::duration<double>(after.when - before.when).count();
    usage.threads_before = before.threads.size();
    usage.threads_after = after.threads.size();
    // With 100 ticks a second, 3 ticks over 15 s are 0.03 s of work, or 0.2 %.
    usage.stat_cpu_percent =
        100.0 * double(after.stat_ticks - before.stat_ticks) / double(sysconf(_SC_CLK_TCK)) / usage.seconds;
    std::map<pid_t, ThreadSample> earlier;
    for (const ThreadSample& thread : before.threads) earlier[thread.tid] = thread;
    double run_ns = 0;
    for (const ThreadSample& thread : after.threads) {
        const auto found = earlier.find(thread.tid);
        // A thread missing from the first sample starts from zeros, so all it has run and switched
        // counts.
        const ThreadSample start = found != earlier.end() ? found->second : ThreadSample{};  // born since
        run_ns += double(thread.run_ns - start.run_ns);
        usage.thread_wakeups.push_back(double(thread.switches - start.switches) / usage.seconds);
        usage.wakeups += usage.thread_wakeups.back();
    }
    // 300,000,000 ns over 15 s make 2 %; several busy threads together can pass 100.
    usage.cpu_percent = 100.0 * run_ns / 1e9 / usage.seconds;
    return usage;
}

// Gives 0 when the file cannot be read.
double load_average() {
    std::ifstream loadavg("/proc/loadavg");
    double one_minute = 0;
    loadavg >> one_minute;
    return one_minute;
}

std::string thread_name(std::size_t index) {
    static const char* const kNames[] = {"main", "bg", "timer"};
    // Past the named threads the number counts from 1, so index 3 gives "4".
    return index < std::size(kNames) ? kNames[index] : std::to_string(index + 1);
}

}  // namespace bench
