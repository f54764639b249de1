#include "pipeline/session_queue.h"

#include "support/atomic_file.h"
#include "support/stored_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace kestrove {

using State = QueuedSession::State;

namespace {

void complain(const QString& line)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

} // namespace

SessionQueue::SessionQueue(const QString& directory) : file_(QDir(directory).filePath(QStringLiteral("queue.json")))
{
    QDir().mkpath(directory); // when it fails, saves report it
    load();
}

void SessionQueue::load()
{
    if (!QFileInfo::exists(file_))
        return;
    const auto bytes = AtomicFile::read(file_);
    if (!bytes) {
        setAside(QStringLiteral("it cannot be read"));
        return;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        setAside(QStringLiteral("it is not a list of visits"));
        return;
    }
    int unreadable = 0;
    for (const QJsonValue& value : document.array()) {
        try {
            if (!value.isObject())
                throw StoredJson::FormatError(QStringLiteral("not an object"));
            sessions_.push_back(QueuedSession::fromJson(value.toObject()));
        } catch (const StoredJson::FormatError&) {
            ++unreadable;
        }
    }
    if (unreadable > 0) {
        // The whole file is kept as it was; the visits that did read are written back at once.
        setAside(QStringLiteral("%1 visit(s) in it cannot be read").arg(unreadable));
        save();
    }
}

void SessionQueue::setAside(const QString& why)
{
    if (const auto aside = AtomicFile::keepAside(file_, QDateTime::currentDateTimeUtc()))
        complain(QStringLiteral("The visit queue %1 did not read whole (%2); it is kept as %3").arg(file_, why, *aside));
    else
        complain(QStringLiteral("The visit queue %1 did not read whole (%2), and it could not be kept aside")
                     .arg(file_, why));
}

SessionQueue::Saved SessionQueue::save()
{
    QJsonArray array;
    for (const QueuedSession& session : sessions_)
        array.append(session.toJson());
    if (AtomicFile::write(file_, QJsonDocument(array).toJson(QJsonDocument::Compact)))
        return {};
    const QString why = QStringLiteral("The visit queue %1 could not be written.").arg(file_);
    complain(why);
    return Saved { why };
}

QueuedSession* SessionQueue::find(const QUuid& id)
{
    const auto found = std::find_if(
        sessions_.begin(), sessions_.end(), [&](const QueuedSession& session) { return session.id == id; });
    return found == sessions_.end() ? nullptr : &*found;
}

template <class Keep> std::vector<QueuedSession> SessionQueue::matching(Keep keep) const
{
    std::vector<QueuedSession> found;
    std::copy_if(sessions_.begin(), sessions_.end(), std::back_inserter(found), keep);
    return found;
}

std::vector<QueuedSession> SessionQueue::all() const
{
    return sessions_;
}

std::vector<QueuedSession> SessionQueue::outstanding() const
{
    return matching([](const QueuedSession& s) { return s.state == State::waiting || s.state == State::working; });
}

std::vector<QueuedSession> SessionQueue::filed() const
{
    return matching([](const QueuedSession& s) { return s.state == State::filed; });
}

std::vector<QueuedSession> SessionQueue::needingConfirmation() const
{
    return matching([](const QueuedSession& s) { return s.state == State::needsConfirmation; });
}

std::vector<QueuedSession> SessionQueue::needingAPerson() const
{
    return matching(
        [](const QueuedSession& s) { return s.state == State::needsConfirmation || s.state == State::failed; });
}

SessionQueue::Saved SessionQueue::add(QueuedSession session)
{
    sessions_.push_back(std::move(session));
    return save();
}

std::optional<QueuedSession> SessionQueue::claimNext(int maximumAttempts, const QSet<QUuid>& passingOver, Saved* saved)
{
    if (saved)
        *saved = {};
    if (std::any_of(sessions_.begin(), sessions_.end(), [](const QueuedSession& s) { return s.state == State::working; }))
        return std::nullopt;

    Saved result;
    bool changed = false;
    for (QueuedSession& session : sessions_) {
        if (session.state == State::waiting && session.attempts >= maximumAttempts) {
            session.state = State::failed;
            if (!session.detail)
                session.detail = couldNotWriteUp;
            changed = true;
        }
    }
    if (changed)
        result = save();

    std::optional<QueuedSession> claimed;
    const auto next = std::find_if(sessions_.begin(), sessions_.end(),
        [&](const QueuedSession& s) {
            return s.state == State::waiting && s.attempts < maximumAttempts && !passingOver.contains(s.id);
        });
    if (next != sessions_.end()) {
        next->state = State::working;
        next->attempts += 1;
        if (Saved written = save(); !written)
            result = written;
        claimed = *next;
    }
    if (saved)
        *saved = result;
    return claimed;
}

SessionQueue::Saved SessionQueue::putBack(const QUuid& id, const QString& detail)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->state = State::waiting;
    session->attempts = std::max(session->attempts - 1, 0);
    session->detail = detail;
    return save();
}

SessionQueue::Saved SessionQueue::recordFiling(const QUuid& id, const QueuedSession::Filing& filing)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->filing = filing;
    return save();
}

SessionQueue::Saved SessionQueue::commit(const QUuid& id, std::optional<QString> promise,
    std::optional<std::vector<QueuedSession::WorksheetLine>> worksheet, std::optional<QueuedSession::Outcome> outcome)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->salesPromise = std::move(promise);
    session->worksheet = std::move(worksheet);
    session->outcome = outcome;
    return save();
}

SessionQueue::Saved SessionQueue::update(const QUuid& id, State state, std::optional<QString> detail)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->state = state;
    session->detail = std::move(detail);
    return save();
}

SessionQueue::Saved SessionQueue::retry(const QUuid& id)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->state = State::waiting;
    session->attempts = 0;
    session->detail.reset();
    return save();
}

SessionQueue::Saved SessionQueue::discard(const QUuid& id)
{
    std::erase_if(sessions_, [&](const QueuedSession& session) { return session.id == id; });
    return save();
}

SessionQueue::Saved SessionQueue::setDeal(const QString& dealID, const QUuid& id)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->dealID = dealID;
    session->state = State::waiting;
    session->attempts = 0;
    session->filing.settledDealID.reset();
    session->filing.checkedIn = false;
    session->filing.noteID.reset();
    return save();
}

SessionQueue::Saved SessionQueue::recoverInterrupted()
{
    bool changed = false;
    for (QueuedSession& session : sessions_) {
        if (session.state == State::working) {
            session.state = State::waiting;
            changed = true;
        }
    }
    return changed ? save() : Saved {};
}

SessionQueue::Saved SessionQueue::forgetFiled(double olderThan, const QDateTime& now)
{
    const auto removed = std::erase_if(sessions_, [&](const QueuedSession& session) {
        const double age = static_cast<double>(session.recordedAt.msecsTo(now)) / 1000.0;
        return session.state == State::filed && age > olderThan;
    });
    return removed > 0 ? save() : Saved {};
}

} // namespace kestrove
