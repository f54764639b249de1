/*
 * Builds greeting and date texts from a given moment, zone and locale in plain functions, then
 * wraps them in a model that supplies the wall clock, the zone and the rep's name on every read.
 */
#include "greeting.h"

#include "date_texts.h"

#include <QStringList>

namespace kestrove::Greeting {

QString salutation(int hour, const QString& repName)
{
    const QString phrase = hour < 12 ? QStringLiteral("Good morning")
        : hour < 17                  ? QStringLiteral("Good afternoon")
                                     : QStringLiteral("Good evening");
    // Skipping empty parts means an empty or all-space name gives no pieces, so the phrase stands
    // without a comma; "  Ana Cruz" still gives "Ana".
    const QStringList pieces = repName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return phrase;
    return phrase + QStringLiteral(", ") + pieces.first();
}

QString salutation(const QDateTime& now, const QTimeZone& zone, const QString& repName)
{
    // The hour is taken after conversion, so 18:00 UTC reads as 13 in a zone five hours behind.
    return salutation(now.toTimeZone(zone).time().hour(), repName);
}

QString dateLine(const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    return DateTexts::weekdayDayMonth(now.toTimeZone(zone).date(), locale);
}

} // namespace kestrove::Greeting

namespace kestrove {

QString GreetingModel::salutation() const
{
    return Greeting::salutation(
        QDateTime::currentDateTime(), zone(), session() ? session()->settings()->repName() : QString());
}

QString GreetingModel::dateLine() const
{
    return Greeting::dateLine(QDateTime::currentDateTime(), zone(), locale());
}

void GreetingModel::follow(SessionViewModel& session, QObject* context)
{
    watch(session.settings(), &SettingsState::repNameChanged, context);
}

} // namespace kestrove
