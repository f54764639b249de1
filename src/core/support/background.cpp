#include "support/background.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace kestrove {

namespace {

constexpr int kMostCoresForOneJob = 8;

// A transcription holds one thread of the pool but keeps coresForOneJob() cores busy with the
// speech engine's own threads; any other long job keeps one core busy. Two transcriptions may run
// at once (the desk's opening clip and the processor's visit): the pool holds a thread for each,
// and one for every core they leave free, at least one, so that a join or a digest never waits
// for a transcription to end. More threads would only share out the same cores.
int poolSize()
{
    const int cores = std::max(QThread::idealThreadCount(), 1);
    return 2 + std::max(cores - coresForOneJob(), 1);
}

class Pool : public QThreadPool {
public:
    Pool()
    {
        setObjectName(QStringLiteral("background"));
        setMaxThreadCount(poolSize());
        // As Qt does with its global pool: the work ends and the threads go with the application
        // object, before the libraries the work used (FFmpeg's, loaded on a thread of the pool)
        // end at exit.
        qAddPostRoutine([] { backgroundPool().waitForDone(); });
    }
};

} // namespace

int coresForOneJob()
{
    return std::clamp(QThread::idealThreadCount(), 1, kMostCoresForOneJob);
}

QThreadPool& backgroundPool()
{
    static Pool pool;
    return pool;
}

} // namespace kestrove
