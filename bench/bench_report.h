#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace kestrove::bench {

// Seconds that `work` takes, on a steady clock.
template <class Work> double seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values);

// Options given as "--name value"; `fallback` when absent.
QString option(int argc, char** argv, const char* name, const QString& fallback = {});
int option(int argc, char** argv, const char* name, int fallback);

// The processors the calling thread may run on, in order.
std::vector<int> allowedProcessors();
// Keeps the calling thread (and every thread and child it starts later) on `processors`; false when
// it could not. Allocates nothing, so a child process may call it between fork and exec.
bool keepTo(const std::vector<int>& processors);
// Keeps the process (and every thread and child it starts later) on the first `count` processors
// it may use; call it before the background pool is first used, so the pool sizes itself to them.
// Gives the number of processors it now has.
int useProcessors(int count);

// The process's peak resident memory so far, in bytes.
double peakResidentBytes();

// One line of the benchmark table on standard output: what was measured, the figure, the target
// and whether the figure meets it (no target: an empty verdict). Details go to standard error.
void row(const QString& measure, const QString& figure, const QString& target = {}, std::optional<bool> met = {});

// "12.3 s", "456x", "0.97", "812 MB".
QString secondsText(double seconds);
QString timesText(double ratio);
QString megabytesText(double bytes);

} // namespace kestrove::bench
