/*
 * Presents the follow-ups held by the session's floor state: a count, a line about the longest
 * wait and one row per person. The free functions turn counts, days and contact details into text;
 * the model supplies the floor state, the clock and the zone. Its changed signal runs refresh,
 * which builds the whole list anew and announces it only if it differs, while the other values are
 * computed when read. Follow-ups read for another rep count as loading until the chosen rep's are
 * there.
 */
#include "follow_ups.h"

#include "date_texts.h"

#include <QUrl>
#include <QVariantMap>

namespace kestrove::FollowUps {

QString waitingCount(qsizetype listed, int total)
{
    // 20 listed of 35 gives "20+"; 20 of 20, or a total below the listed number, gives plain "20".
    return QString::number(listed) + (listed < total ? QStringLiteral("+") : QString());
}

qint64 daysSince(const QDateTime& date, const QDateTime& now, const QTimeZone& zone)
{
    // When no day count can be had the answer is 0, which age shows as "today" and quiet as not
    // quiet.
    return DateTexts::wholeDays(date, now, zone).value_or(0);
}

QString age(qint64 days)
{
    if (days <= 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("1 day");
    return QString::asprintf("%lld days", static_cast<long long>(days));
}

bool quiet(qint64 days)
{
    return days >= 3;
}

QString subtitle(const std::vector<FollowUp>& followUps, bool loading, const std::optional<QString>& problem,
    const QDateTime& now, const QTimeZone& zone)
{
    // A held list outranks both states: these two texts show only when there is nobody to list,
    // loading before problem.
    if (loading && followUps.empty())
        return QStringLiteral("Checking…");
    if (problem && followUps.empty())
        return *problem;
    std::optional<QDateTime> earliest;
    for (const FollowUp& followUp : followUps) {
        // People without a check-in are skipped. The earliest one gives the longest wait:
        // check-ins two and six days ago give "Longest waiting, 6 days".
        if (followUp.checkedIn && (!earliest || *followUp.checkedIn < *earliest))
            earliest = followUp.checkedIn;
    }
    const qint64 days = earliest ? daysSince(*earliest, now, zone) : 0;
    if (days < 1)
        return QStringLiteral("Drove this week, nothing confirmed yet");
    return QStringLiteral("Longest waiting, ") + QString::number(days) + QStringLiteral(" days");
}

QString contactLine(const FollowUp& followUp)
{
    if (followUp.phone)
        return *followUp.phone;
    if (followUp.email)
        return *followUp.email;
    return QStringLiteral("No number on file");
}

bool inactive(const FollowUp& followUp)
{
    return followUp.status && followUp.status->toLower() == QLatin1String("inactive");
}

QString help(const FollowUp& followUp)
{
    return QStringLiteral("Open ") + followUp.name + QStringLiteral(" in HubSpot");
}

} // namespace kestrove::FollowUps

namespace kestrove {

QString FollowUpsModel::count() const
{
    if (!session())
        return FollowUps::waitingCount(0, 0);
    const FloorState& floor = *session()->floor();
    return FollowUps::waitingCount(qsizetype(floor.followUps().size()), floor.followUpTotal());
}

bool FollowUpsModel::any() const
{
    return session() && !session()->floor()->followUps().empty();
}

bool FollowUpsModel::loading() const
{
    if (!session())
        return false;
    const FloorState& floor = *session()->floor();
    // Until the chosen rep's are read, nothing held is theirs: not the last rep's lines, nor an
    // empty list.
    const bool unread = session()->repReadable() && floor.followUpsOf() != session()->settings()->ownerID();
    return floor.followUpsLoading() || unread;
}

bool FollowUpsModel::checking() const
{
    return loading() && !any();
}

QString FollowUpsModel::subtitle() const
{
    if (!session())
        return FollowUps::subtitle({}, false, std::nullopt, now(), zone());
    const FloorState& floor = *session()->floor();
    // This passes loading() rather than the floor's own flag, so an empty list read for another
    // rep says "Checking…" and not that nothing is confirmed yet.
    return FollowUps::subtitle(floor.followUps(), loading(), floor.followUpProblem(), now(), zone());
}

FollowUpsModel::FollowUpsModel(QObject* parent) : ClockedModel(parent)
{
    connect(this, &ClockedModel::changed, this, &FollowUpsModel::refresh);
}

void FollowUpsModel::refresh()
{
    QVariantList list;
    const std::vector<FollowUp> none;
    // Without a session the empty list is used, so rows kept from before are cleared.
    for (const FollowUp& person : session() ? session()->floor()->followUps() : none) {
        // A row whose contact has no page to open is no link at all: no help saying it opens.
        const std::optional<QUrl> page = person.url(session()->portalID());
        // The row starts with all its keys; age and quiet keep these defaults when there is no
        // check-in, which leaves age an invalid value, not "today".
        QVariantMap row { { QStringLiteral("id"), person.id }, { QStringLiteral("name"), person.name },
            { QStringLiteral("inactive"), FollowUps::inactive(person) },
            { QStringLiteral("contact"), FollowUps::contactLine(person) },
            { QStringLiteral("help"), page ? FollowUps::help(person) : QString() },
            { QStringLiteral("page"), page.value_or(QUrl()) }, { QStringLiteral("linked"), page.has_value() },
            { QStringLiteral("age"), QVariant() }, { QStringLiteral("quiet"), false } };
        if (person.checkedIn) {
            const qint64 days = FollowUps::daysSince(*person.checkedIn, now(), zone());
            row[QStringLiteral("age")] = FollowUps::age(days);
            row[QStringLiteral("quiet")] = FollowUps::quiet(days);
        }
        list.append(row);
    }
    // Ages depend on now(), so the rows can differ though the people are the same; equal rows emit
    // nothing.
    if (replace(rows_, list))
        Q_EMIT rowsChanged();
}

bool FollowUpsModel::more() const
{
    return session() && session()->floor()->followUpTotal() > int(session()->floor()->followUps().size());
}

void FollowUpsModel::follow(SessionViewModel& session, QObject* context)
{
    FloorState* floor = session.floor();
    watch(floor, &FloorState::followUpsChanged, context);
    watch(floor, &FloorState::followUpTotalChanged, context);
    watch(floor, &FloorState::followUpsLoadingChanged, context);
    watch(floor, &FloorState::followUpProblemChanged, context);
    watch(floor, &FloorState::followUpsOfChanged, context);
    // loading compares the chosen owner with followUpsOf, so both are watched.
    watch(session.settings(), &SettingsState::ownerIDChanged, context);
    watch(session.readiness(), &ReadinessState::hubSpotTokenChanged, context);
}

} // namespace kestrove
