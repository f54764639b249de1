#include "bench_report.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kestrove::bench {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString option(int argc, char** argv, const char* name, const QString& fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return fallback;
}

int option(int argc, char** argv, const char* name, int fallback)
{
    bool ok = false;
    const int value = option(argc, argv, name).toInt(&ok);
    return ok ? value : fallback;
}

std::vector<int> allowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    }
    return processors;
}

bool keepTo(const std::vector<int>& processors)
{
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (const int cpu : processors)
        CPU_SET(cpu, &chosen);
    return !processors.empty() && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

int useProcessors(int count)
{
    std::vector<int> processors = allowedProcessors();
    if (count > 0 && size_t(count) < processors.size())
        processors.resize(size_t(count));
    keepTo(processors);
    return int(allowedProcessors().size());
}

double peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0; // Linux counts in kilobytes
}

void row(const QString& measure, const QString& figure, const QString& target, std::optional<bool> met)
{
    const QString verdict = met ? (*met ? QStringLiteral("met") : QStringLiteral("NOT met")) : QString();
    std::printf("%s\t%s\t%s\t%s\n", qPrintable(measure), qPrintable(figure), qPrintable(target.isEmpty() ? "-" : target),
        qPrintable(verdict.isEmpty() ? "-" : verdict));
    std::fflush(stdout);
}

QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', seconds < 10 ? 2 : 1) + QStringLiteral(" s");
}

QString timesText(double ratio)
{
    return QString::number(ratio, 'f', 0) + QLatin1Char('x');
}

QString megabytesText(double bytes)
{
    return QString::number(bytes / 1e6, 'f', 0) + QStringLiteral(" MB");
}

} // namespace kestrove::bench
