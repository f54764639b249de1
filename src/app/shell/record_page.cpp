/*
 * Works out which parts the record page shows, and in which order, from a snapshot of the session
 * and the seat. Signals from either lead to update(), which takes the snapshot with stateOf(),
 * passes it to items() and stores the resulting names. The deal, confirmations, filed visits and
 * failure text are read straight from the session and have change signals of their own.
 */
#include "record_page.h"

#include "session_view_model.h"

#include "accounts/seat_session.h"
#include "audio/customer_bench.h"
#include "audio/session_recorder.h"

namespace kestrove {

namespace RecordPage {

// Depends on the snapshot alone, and the order of the appends is the order of the result. With two
// customers, no deal, no seat, an idle queue, nothing filed or failed and no recording it gives
// recordPanel, customerStrip, builder, quietState.
QList<Item> items(const State& state)
{
    QList<Item> shown { Item::recordPanel };
    if (state.hasCurrentDeal)
        shown << Item::carCard;
    if (state.customers > 0)
        shown << Item::customerStrip;
    shown << Item::builder;
    // A seat with no CRM owner id has no figures to score.
    if (!state.ownerID.isEmpty() && state.grantsBridgetop)
        shown << Item::scoreboard;
    // Either reason is enough: with nothing filed today, a queue that is not idle still brings the
    // panel.
    if (state.filedToday >= 1 || !state.queue.isIdle())
        shown << Item::todayPanel;
    if (state.confirmations > 0)
        shown << Item::confirmCards;
    if (state.recentlyFiled > 0)
        shown << Item::filedCards;
    if (state.failed)
        shown << Item::failureCard;
    // Nothing to report yet: not while a visit did not file.
    if (state.recentlyFiled == 0 && state.confirmations == 0 && state.filedToday == 0 && state.queue.failed == 0
        && !state.recording)
        shown << Item::quietState;
    return shown;
}

// update() compares these names to detect a change, so no two items may share one.
QString name(Item item)
{
    switch (item) {
    case Item::recordPanel:
        return QStringLiteral("recordPanel");
    case Item::carCard:
        return QStringLiteral("carCard");
    case Item::customerStrip:
        return QStringLiteral("customerStrip");
    case Item::builder:
        return QStringLiteral("builder");
    case Item::scoreboard:
        return QStringLiteral("scoreboard");
    case Item::todayPanel:
        return QStringLiteral("todayPanel");
    case Item::confirmCards:
        return QStringLiteral("confirmCards");
    case Item::filedCards:
        return QStringLiteral("filedCards");
    case Item::failureCard:
        return QStringLiteral("failureCard");
    case Item::quietState:
        return QStringLiteral("quietState");
    }
    // Reached only by a value that none of the cases above names.
    return {};
}

} // namespace RecordPage

RecordPageModel::RecordPageModel(QObject* parent) : ScreenModel(parent)
{
    // The getters read through session(), so another session can change every one of them at once,
    // even when the item names stay the same.
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        update();
        Q_EMIT currentDealChanged();
        Q_EMIT confirmationsChanged();
        Q_EMIT recentlyFiledChanged();
        Q_EMIT failureChanged();
    });
    update();
}

void RecordPageModel::follow(SessionViewModel& session, QObject* context)
{
    // The context is the receiver of each connection, so they all end when it is destroyed and a
    // session followed earlier no longer triggers updates through it.
    const auto watch
        = [this, context](auto* sender, auto signal) { connect(sender, signal, context, [this] { update(); }); };
    watch(session.desk(), &DeskState::currentDealChanged);
    watch(session.desk(), &DeskState::stateChanged);
    watch(&session.bench(), &CustomerBench::customersChanged);
    watch(&session.recorder(), &SessionRecorder::isRecordingChanged);
    watch(session.settings(), &SettingsState::ownerIDChanged);
    watch(session.filing(), &FilingState::filedTodayChanged);
    watch(session.filing(), &FilingState::queueChanged);
    watch(session.filing(), &FilingState::confirmationsChanged);
    watch(session.filing(), &FilingState::recentlyFiledChanged);
    // Each apart from the items: a list handed over again makes its cards anew.
    connect(session.desk(), &DeskState::currentDealChanged, context, [this] { Q_EMIT currentDealChanged(); });
    // The failure text comes from the desk's state, so it is announced on each state change, even
    // if the text is the same.
    connect(session.desk(), &DeskState::stateChanged, context, [this] { Q_EMIT failureChanged(); });
    connect(session.filing(), &FilingState::confirmationsChanged, context, [this] { Q_EMIT confirmationsChanged(); });
    connect(session.filing(), &FilingState::recentlyFiledChanged, context, [this] { Q_EMIT recentlyFiledChanged(); });
}

QVariant RecordPageModel::currentDeal() const
{
    // With no session this is an invalid variant; the getters below likewise fall back to an empty
    // list or string.
    return session() ? session()->desk()->currentDealValue() : QVariant();
}

QVariantList RecordPageModel::confirmations() const
{
    return session() ? session()->filing()->confirmationsValue() : QVariantList();
}

QVariantList RecordPageModel::recentlyFiled() const
{
    return session() ? session()->filing()->recentlyFiledValue() : QVariantList();
}

QString RecordPageModel::failure() const
{
    return session() ? session()->desk()->state().message() : QString();
}

QObject* RecordPageModel::seatSession() const
{
    return seat_;
}

void RecordPageModel::setSeatSession(QObject* seatSession)
{
    // The cast gives null for null and for an object of another type, so both count as having no
    // seat.
    auto* seat = qobject_cast<SeatSession*>(seatSession);
    if (seat == seat_)
        return;
    // Without this the previous seat would go on triggering updates. Disconnecting an empty or
    // already ended connection does nothing.
    disconnect(seatConnection_);
    seat_ = seat;
    if (seat)
        seatConnection_ = connect(seat, &SeatSession::stateChanged, this, &RecordPageModel::update);
    Q_EMIT seatSessionChanged();
    // The seat's rights decide whether the scoreboard shows, so the items are worked out again at
    // once.
    update();
}

RecordPage::State RecordPageModel::stateOf(const SessionViewModel& session, const SeatSession* seat)
{
    RecordPage::State state;
    state.hasCurrentDeal = session.desk()->currentDeal().has_value();
    state.customers = int(session.bench().customers().size());
    state.ownerID = session.settings()->ownerID();
    // With no seat the right counts as not granted, which keeps the scoreboard off the page.
    state.grantsBridgetop = seat && seat->has(SeatSession::Tier::bridgetop);
    state.filedToday = session.filing()->filedToday();
    state.queue = session.filing()->queue();
    state.confirmations = int(session.filing()->confirmations().size());
    state.recentlyFiled = int(session.filing()->recentlyFiled().size());
    state.failed = session.desk()->state().isFailed();
    state.recording = session.recorder().isRecording();
    return state;
}

void RecordPageModel::update()
{
    QStringList items;
    // Without a session the list is empty, so not even the record panel and builder appear.
    const QList<RecordPage::Item> shown
        = session() ? RecordPage::items(stateOf(*session(), seat_)) : QList<RecordPage::Item> {};
    for (const RecordPage::Item item : shown)
        items << RecordPage::name(item);
    // Many signals leave the page as it was: going from one customer to two still gives the same
    // names, so itemsChanged is not sent.
    if (items == items_)
        return;
    items_ = items;
    Q_EMIT itemsChanged();
}

} // namespace kestrove
