/*
 * Turns the state of a seat session into one of three views, plus two flags, waiting and
 * unreachable, for a blank view that lasts. A state change runs decide(), which picks the view and
 * stops or starts two single-shot timers, whose timeouts raise the flags. Nothing is decided
 * before componentComplete(), so a session and delays set from QML are in place first.
 */
#include "sign_in_gate_model.h"

#include "accounts/backend.h"
#include "accounts/seat_session.h"

namespace kestrove {

SignInGateModel::SignInGateModel(int indicatorDelay, int wayOutDelay, QObject* parent)
    : QObject(parent), indicatorDelay_(indicatorDelay), wayOutDelay_(wayOutDelay)
{
    indicator_.setSingleShot(true);
    wayOut_.setSingleShot(true);
    connect(&indicator_, &QTimer::timeout, this, [this] { setWaiting(true); });
    // Raises waiting too, so a way-out delay shorter than the indicator's (say 1000 against 2000)
    // still sets both flags.
    connect(&wayOut_, &QTimer::timeout, this, [this] {
        setWaiting(true);
        setUnreachable(true);
    });
}

SignInGateModel::~SignInGateModel() = default;

QObject* SignInGateModel::seatSession() const
{
    return session_;
}

void SignInGateModel::setSeatSession(QObject* session)
{
    // An object of another type casts to null and is handled as no session.
    SeatSession* seat = qobject_cast<SeatSession*>(session);
    if (seat == session_)
        return;
    // A replaced session may live on; its signals must no longer reach this model.
    disconnect(stateConnection_);
    disconnect(noticeConnection_);
    session_ = seat;
    if (seat) {
        stateConnection_ = connect(seat, &SeatSession::stateChanged, this, &SignInGateModel::decide);
        noticeConnection_ = connect(seat, &SeatSession::noticeChanged, this, &SignInGateModel::noticeChanged);
    }
    Q_EMIT seatSessionChanged();
    Q_EMIT noticeChanged();
    if (complete_)
        decide();
}

QString SignInGateModel::viewName() const
{
    switch (view_) {
    case View::card:
        return QStringLiteral("card");
    case View::content:
        return QStringLiteral("content");
    case View::blank:
        break;
    }
    return QStringLiteral("blank");
}

QString SignInGateModel::notice() const
{
    return session_ ? session_->notice() : QString();
}

// A timer already running keeps its interval; the new delay counts from the next start.
void SignInGateModel::setIndicatorDelay(int milliseconds)
{
    if (milliseconds == indicatorDelay_)
        return;
    indicatorDelay_ = milliseconds;
    Q_EMIT delaysChanged();
}

void SignInGateModel::setWayOutDelay(int milliseconds)
{
    if (milliseconds == wayOutDelay_)
        return;
    wayOutDelay_ = milliseconds;
    Q_EMIT delaysChanged();
}

QString SignInGateModel::unreachableText()
{
    return Backend::unreachableText;
}

void SignInGateModel::componentComplete()
{
    // Set first, because setSeatSession() decides only once this is true.
    complete_ = true;
    if (!session_)
        setSeatSession(&SeatSession::shared());
    else
        decide();
}

void SignInGateModel::decide()
{
    View view = View::blank;
    if (session_) {
        switch (session_->state().kind()) {
        case SeatSession::State::Kind::allowed:
            view = View::content;
            break;
        case SeatSession::State::Kind::needsKey:
            view = View::card;
            break;
        case SeatSession::State::Kind::checking:
            // A sign-in from the card checks its seat: the card stays, waiting with its Cancel,
            // until the seat session answers.
            if (view_ == View::card)
                view = View::card;
            break;
        // Unlike checking, this blanks even a card already shown.
        case SeatSession::State::Kind::unknown:
            break;
        }
    }
    const bool wasBlank = view_ == View::blank;
    if (view != view_) {
        view_ = view;
        Q_EMIT viewChanged();
    }
    // With the default delays, unknown at 0 ms and checking at 1500 ms still give the indicator at
    // 2000 ms. Once that has fired, waiting_ keeps further unsettled changes from restarting the
    // clock.
    if (view_ != View::blank) {
        indicator_.stop();
        wayOut_.stop();
        setWaiting(false);
        setUnreachable(false);
    } else if (!wasBlank || (!indicator_.isActive() && !wayOut_.isActive() && !waiting_)) {
        // The clock runs from the moment the page went blank, not from each unsettled change.
        indicator_.start(indicatorDelay_);
        wayOut_.start(wayOutDelay_);
    }
}

void SignInGateModel::tryAgain()
{
    if (!session_)
        return;
    setUnreachable(false);
    // Only the way out is timed afresh; waiting stays as it is, so an indicator already showing
    // remains.
    if (view_ == View::blank)
        wayOut_.start(wayOutDelay_);
    session_->refresh();
}

void SignInGateModel::signOut()
{
    if (session_)
        session_->signOut();
}

void SignInGateModel::setWaiting(bool waiting)
{
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    Q_EMIT waitingChanged();
}

void SignInGateModel::setUnreachable(bool unreachable)
{
    if (unreachable == unreachable_)
        return;
    unreachable_ = unreachable;
    Q_EMIT unreachableChanged();
}

} // namespace kestrove
