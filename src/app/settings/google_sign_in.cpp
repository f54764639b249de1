#include "google_sign_in.h"

#include "accounts/backend.h"
#include "accounts/seat_session.h"
#include "links.h"

#include <QList>

namespace kestrove {

namespace {

// Every sign-in object alive, oldest first: a callback goes to the one waiting for it.
QList<GoogleSignIn*>& living()
{
    static QList<GoogleSignIn*> objects;
    return objects;
}

} // namespace

GoogleSignIn::GoogleSignIn(QObject* parent)
    : QObject(parent), timeout_(int(SeatSession::pendingFor * 1000))
{
    expiry_.setSingleShot(true);
    connect(&expiry_, &QTimer::timeout, this, &GoogleSignIn::timedOut);
    living().append(this);
}

GoogleSignIn::~GoogleSignIn()
{
    living().removeAll(this);
}

QObject* GoogleSignIn::seatSessionObject() const
{
    return seat();
}

void GoogleSignIn::setSeatSession(QObject* session)
{
    SeatSession* seat = qobject_cast<SeatSession*>(session);
    if (seat == session_)
        return;
    session_ = seat;
    Q_EMIT seatSessionChanged();
    Q_EMIT problemChanged();
}

bool GoogleSignIn::available() const
{
    return seat()->hasBackend();
}

QString GoogleSignIn::problemText() const
{
    // A build without a backend says so before anyone presses the button.
    if (!available())
        return Backend::absentText;
    return problem_.value_or(QString());
}

SeatSession* GoogleSignIn::seat() const
{
    return session_ ? session_.data() : &SeatSession::shared();
}

void GoogleSignIn::setTimeout(int milliseconds)
{
    if (milliseconds == timeout_)
        return;
    timeout_ = milliseconds;
    Q_EMIT timeoutChanged();
}

void GoogleSignIn::start()
{
    if (working_)
        return;
    const std::optional<QUrl> address = seat()->googleURL();
    if (!address)
        return;
    ++attempt_;
    setWorking(true);
    setProblem(std::nullopt);
    expiry_.start(timeout_);
    if (!Links::shared()->open(*address))
        cameBack(std::nullopt, noBrowserError);
}

void GoogleSignIn::cancel()
{
    if (!working_)
        return;
    ++attempt_;
    finishing_ = false;
    expiry_.stop();
    seat()->cancelGoogle();
    setWorking(false);
}

QCoro::Task<> GoogleSignIn::cameBack(std::optional<QUrl> address, std::optional<QString> error)
{
    if (!working_ || finishing_)
        co_return;
    if (!address) {
        seat()->cancelGoogle();
        end(error ? QStringLiteral("Google sign-in didn't complete: ") + *error : incompleteText);
        co_return;
    }
    const int attempt = attempt_;
    QPointer<GoogleSignIn> self(this);
    QPointer<SeatSession> session(seat());
    finishing_ = true;
    const std::optional<QString> answer = co_await session->finishGoogle(*address);
    if (!self || attempt != attempt_)
        co_return; // cancelled meanwhile, or gone
    finishing_ = false;
    // A link the seat session refused (one carrying a token instead of a code) leaves its sign-in
    // pending: the attempt goes on waiting for the real callback, while there is time.
    if (!answer && session && session->googlePending()) {
        if (!expiry_.isActive())
            timedOut();
        co_return;
    }
    end(answer);
}

void GoogleSignIn::timedOut()
{
    if (!working_ || finishing_)
        return;
    seat()->cancelGoogle();
    end(incompleteText);
}

void GoogleSignIn::end(std::optional<QString> problem)
{
    ++attempt_;
    expiry_.stop();
    setProblem(std::move(problem));
    setWorking(false);
}

bool GoogleSignIn::deliver(const QUrl& address)
{
    const QList<GoogleSignIn*> objects = living();
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        GoogleSignIn* object = *it;
        if (!object->working_)
            continue;
        // An attempt already finishing with an earlier link takes no second one.
        if (!object->finishing_)
            object->cameBack(address, std::nullopt);
        return true;
    }
    return false;
}

void GoogleSignIn::setWorking(bool working)
{
    if (working == working_)
        return;
    working_ = working;
    Q_EMIT workingChanged();
}

void GoogleSignIn::setProblem(std::optional<QString> problem)
{
    if (problem == problem_)
        return;
    problem_ = std::move(problem);
    Q_EMIT problemChanged();
}

} // namespace kestrove
