/*
 * Keeps text items in the desktop keychain by running one QtKeychain job per operation. read and
 * write get a configured job from makeJob, let run start it and await its end, then take the
 * outcome from the job while they still own it.
 */
#include "accounts/secret_service_keychain.h"

#include <QStringDecoder>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace kestrove {
namespace {

// Deletion is deferred because the coroutine may resume from inside the job's own finished signal.
struct LaterDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <class JobType> using JobPointer = std::unique_ptr<JobType, LaterDeleter>;

template <class JobType> JobPointer<JobType> makeJob(const QString& service, const QString& account)
{
    JobPointer<JobType> job(new JobType(service));
    // With auto-delete on, the job could be gone before its error and data are read.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

QCoro::Task<QKeychain::Error> run(QKeychain::Job* job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
    co_return job->error();
}

} // namespace

SecretServiceKeychainStore::SecretServiceKeychainStore(QString service) : service_(std::move(service)) { }

QCoro::Task<std::optional<QString>> SecretServiceKeychainStore::read(QString account)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(service_, account);
    if (co_await run(job.get()) != QKeychain::NoError)
        co_return std::nullopt;
    const QByteArray data = job->binaryData();
    // Stateless makes a sequence cut off at the end an error: bytes 61 C3 read as missing, not as
    // "a".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(data);
    if (utf8.hasError() || text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<bool> SecretServiceKeychainStore::write(QString account, QString value)
{
    // Storing an empty text means removing the item, so one already absent counts as success.
    if (value.isEmpty()) {
        const auto job = makeJob<QKeychain::DeletePasswordJob>(service_, account);
        const QKeychain::Error error = co_await run(job.get());
        co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }
    // A write replaces the item in place, so a refused write leaves the old value rather than none.
    const auto job = makeJob<QKeychain::WritePasswordJob>(service_, account);
    job->setTextData(value);
    co_return co_await run(job.get()) == QKeychain::NoError;
}

} // namespace kestrove
