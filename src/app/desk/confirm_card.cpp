#include "confirm_card.h"

#include "abbreviated_date.h"
#include "filed_card.h"
#include "session_view_model.h"
#include "visit_words.h"

#include "audio/customer_bench.h"

#include "deal/crm_property_readers.h"

#include <QHash>

#include <algorithm>

namespace kestrove::ConfirmCard {

namespace {

enum class Day { today, yesterday, another };

Day dayOf(const QDate& day, const QDate& today)
{
    if (day == today)
        return Day::today;
    if (day == today.addDays(-1))
        return Day::yesterday;
    return Day::another;
}

// "1st", "2nd", "3rd", "4th", …, "11th", "21st".
QString ordinal(int n)
{
    const int lastTwo = n % 100;
    const int last = n % 10;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13)
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return QString::number(n) + QLatin1String(suffix);
}

} // namespace

QString time(const QDateTime& date, const QLocale& locale)
{
    return locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QString recorded(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    const QDate day = date.toLocalTime().date();
    const QString at = time(date, locale);
    switch (dayOf(day, now.toLocalTime().date())) {
    case Day::today:
        return QStringLiteral("Today at ") + at;
    case Day::yesterday:
        return QStringLiteral("Yesterday at ") + at;
    case Day::another:
        break;
    }
    return abbreviatedDate(day, locale) + QStringLiteral(" at ") + at;
}

QStringList visitNames(const QList<QDateTime>& shown, const QDateTime& now, const QLocale& locale)
{
    // When each began, as a reader hears it: the day where it is not today, and the minute.
    QStringList when;
    QHash<QString, int> alike;
    for (const QDateTime& date : shown) {
        const QDate day = date.toLocalTime().date();
        QString words = QStringLiteral("at ") + time(date, locale);
        switch (dayOf(day, now.toLocalTime().date())) {
        case Day::today:
            break;
        case Day::yesterday:
            words = QStringLiteral("yesterday ") + words;
            break;
        case Day::another:
            words = QStringLiteral("on ") + abbreviatedDate(day, locale) + u' ' + words;
            break;
        }
        when << words;
        ++alike[words];
    }
    // Those alike are counted in the order they began, not the order shown, so that a visit keeps
    // its name on every list that shows it, newest first or oldest first.
    QStringList names;
    for (qsizetype i = 0; i < when.size(); ++i) {
        if (alike.value(when[i]) == 1) {
            names << QStringLiteral("the visit ") + when[i];
            continue;
        }
        int place = 1;
        for (qsizetype j = 0; j < when.size(); ++j) {
            if (j != i && when[j] == when[i] && (shown[j] < shown[i] || (shown[j] == shown[i] && j < i)))
                ++place;
        }
        names << QStringLiteral("the ") + ordinal(place) + QStringLiteral(" visit ") + when[i];
    }
    return names;
}

QString referenceFieldName(const QString& visit)
{
    return QStringLiteral("Type the deal reference for ") + visit;
}

QString fileName(const QString& visit)
{
    return QStringLiteral("File it for ") + visit;
}

QString candidateName(const HubSpotDeal& deal, const QString& visit)
{
    return deal.reference() + QStringLiteral(", ") + FiledCard::displayName(deal) + QStringLiteral(", for ") + visit;
}

bool canFile(const QString& typed)
{
    return !CrmProperties::trimmedBlanks(typed).isEmpty();
}

} // namespace kestrove::ConfirmCard

namespace kestrove {

ConfirmCardModel::ConfirmCardModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, &ConfirmCardModel::refresh);
}

void ConfirmCardModel::setConfirmation(const QVariant& confirmation)
{
    confirmation_ = confirmation;
    refresh();
    Q_EMIT changed();
}

QString ConfirmCardModel::fieldName() const
{
    return visit_.isEmpty() ? QString() : ConfirmCard::referenceFieldName(visit_);
}

QString ConfirmCardModel::fileName() const
{
    return visit_.isEmpty() ? QString() : ConfirmCard::fileName(visit_);
}

void ConfirmCardModel::follow(SessionViewModel& session, QObject* context)
{
    // Named among every visit the rep can hear of, it follows them all.
    connect(session.filing(), &FilingState::confirmationsChanged, context, [this] { refresh(); });
    connect(session.filing(), &FilingState::queueChanged, context, [this] { refresh(); });
    connect(session.desk()->bench(), &CustomerBench::customersChanged, context, [this] { refresh(); });
}

void ConfirmCardModel::refresh()
{
    if (!confirmation_.canConvert<PendingConfirmation>() || !session()) {
        visit_.clear();
        namedFor_.reset();
        Q_EMIT changed();
        return;
    }
    const PendingConfirmation card = confirmation_.value<PendingConfirmation>();
    const QList<VisitWords::Known> known = VisitWords::known(*session());
    const bool there = std::any_of(
        known.begin(), known.end(), [&](const VisitWords::Known& visit) { return visit.id == card.id; });
    // Its visit gone (filed, or thrown away), the card keeps its name as it leaves.
    if (!there && namedFor_ == card.id)
        return;
    const QString words = VisitWords::of(known, card.id, card.recordedAt, session()->now());
    // The queue reports often: the names change only when the words do.
    if (words == visit_ && namedFor_ == card.id)
        return;
    visit_ = words;
    namedFor_ = card.id;
    Q_EMIT changed();
}

} // namespace kestrove
