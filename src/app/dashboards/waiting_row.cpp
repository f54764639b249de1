/*
 * Describes one waiting customer: how long they have waited or been with a rep, the colour of that
 * figure, and what can be done with them. The free functions work from a customer, an optional
 * greeting and a moment; the model supplies its own record, looks the greeting up in the session
 * by the customer's id on each read, and takes the time from its clocked base. Starting a visit
 * and marking a drive done are passed to the session, and only for a record that has an id.
 */
#include "waiting_row.h"

#include "date_texts.h"
#include "links.h"

#include "audio/session_recorder.h"

namespace kestrove::WaitingRow {

// 90 seconds give 1 and -90 give -1, while anything under a minute either way gives 0.
qint64 minutesBetween(const QDateTime& from, const QDateTime& to)
{
    // Integer division cuts toward zero both ways.
    return from.secsTo(to) / 60;
}

qint64 minutes(const WaitingCustomer& person, const std::optional<Team::Greeting>& greeting, const QDateTime& now)
{
    if (greeting)
        return minutesBetween(greeting->at, now);
    // A check-in stamped later than now would give a negative wait, so it is held at 0.
    return std::max<qint64>(0, minutesBetween(person.checkedInAt, now));
}

QString tone(const WaitingCustomer& person, const std::optional<Team::Greeting>& greeting, const QDateTime& now)
{
    if (greeting)
        return QStringLiteral("good");
    // Not held at 0 like the badge's figure, but a negative wait still lands under 20. Since
    // minutes are whole, 19 min 59 s is still "accent" and 39 min 59 s still "warning".
    const qint64 waited = minutesBetween(person.checkedInAt, now);
    if (waited < 20)
        return QStringLiteral("accent");
    if (waited < 40)
        return QStringLiteral("warning");
    return QStringLiteral("recording");
}

QString name(const WaitingCustomer& person)
{
    return person.customer.value_or(person.reference);
}

QString status(const WaitingCustomer& person, const std::optional<Team::Greeting>& greeting, const QTimeZone& zone,
    const QLocale& locale)
{
    if (greeting)
        return greeting->rep ? QStringLiteral("with ") + *greeting->rep : QStringLiteral("with a rep");
    return QStringLiteral("in at ") + DateTexts::shortTime(person.checkedInAt, zone, locale);
}

QString startHelp(const WaitingCustomer& person)
{
    return QStringLiteral("Sit down with ") + name(person);
}

QStringList menu(bool linked)
{
    QStringList items { QStringLiteral("Test drive done") };
    // The divider comes with the link, so the menu never ends in one.
    if (linked)
        items << QString() << QStringLiteral("Open the deal in HubSpot");
    return items;
}

std::optional<QString> state(const WaitingCustomer& person)
{
    // An empty state counts as none, so QML gets undefined rather than a blank text.
    if (!person.state || person.state->isEmpty())
        return std::nullopt;
    return person.state;
}

} // namespace kestrove::WaitingRow

namespace kestrove {

WaitingRowModel::WaitingRowModel(QObject* parent) : ClockedModel(parent)
{
    // canStart has its own signal and depends on the session, so a new session must announce it.
    connect(this, &ScreenModel::sessionChanged, this, &WaitingRowModel::canStartChanged);
}

void WaitingRowModel::setPerson(const QVariant& person)
{
    person_ = person;
    // A value that holds no such record gives a default customer instead of keeping the previous
    // one. The record is replaced before the signals, because the getters they wake read from it.
    record_ = recordOf<WaitingCustomerRecord>(person).value_or(WaitingCustomer {});
    Q_EMIT personChanged();
    Q_EMIT changed();
}

std::optional<Team::Greeting> WaitingRowModel::greeting() const
{
    if (!session())
        return std::nullopt;
    // Kept by reference so that the search and the end it is compared with belong to the same
    // container. The greeting found is returned as a copy.
    const auto& greeted = session()->floor()->greeted();
    const auto found = greeted.constFind(record_.id);
    if (found == greeted.cend())
        return std::nullopt;
    return *found;
}

qint64 WaitingRowModel::minutes() const
{
    return WaitingRow::minutes(record_, greeting(), now());
}

QString WaitingRowModel::tone() const
{
    return WaitingRow::tone(record_, greeting(), now());
}

QString WaitingRowModel::name() const
{
    return WaitingRow::name(record_);
}

QString WaitingRowModel::status() const
{
    return WaitingRow::status(record_, greeting(), zone(), locale());
}

QString WaitingRowModel::reference() const
{
    return record_.reference;
}

QVariant WaitingRowModel::state() const
{
    return optionalValue(WaitingRow::state(record_));
}

QString WaitingRowModel::startHelp() const
{
    return WaitingRow::startHelp(record_);
}

QUrl WaitingRowModel::image() const
{
    // An address that is not a web one is treated like a missing one, and QML gets an empty URL.
    return record_.image && Links::isWeb(*record_.image) ? *record_.image : QUrl();
}

QUrl WaitingRowModel::listing() const
{
    return record_.listing && Links::isWeb(*record_.listing) ? *record_.listing : QUrl();
}

QUrl WaitingRowModel::dealPage() const
{
    if (!session() || record_.id.isEmpty())
        return {};
    return record_.url(session()->portalID()).value_or(QUrl());
}

QStringList WaitingRowModel::menu() const
{
    // Asks dealPage() itself, so the menu item and the address it opens cannot disagree.
    return WaitingRow::menu(!dealPage().isEmpty());
}

bool WaitingRowModel::canStart() const
{
    // Without a session nothing can be started, so this is false then too.
    return session() && !session()->recorder().isRecording();
}

void WaitingRowModel::start()
{
    if (session() && !record_.id.isEmpty())
        session()->record(record_);
}

void WaitingRowModel::markDone()
{
    if (session() && !record_.id.isEmpty())
        session()->markDone(record_.id);
}

void WaitingRowModel::follow(SessionViewModel& session, QObject* context)
{
    // A greeting alters the minutes, tone and status, which share changed(); recording affects
    // only canStart, so it raises just that signal. Both are tied to the context and end with it.
    watch(session.floor(), &FloorState::greetedChanged, context);
    connect(&session.recorder(), &SessionRecorder::isRecordingChanged, context, [this] { Q_EMIT canStartChanged(); });
}

} // namespace kestrove
