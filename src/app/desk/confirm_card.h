#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kestrove {

// Rules of the card that asks which deal a processed visit was.
namespace ConfirmCard {

// The time of `date` alone, hours and minutes in the locale's short form: "3:07 pm".
QString time(const QDateTime& date, const QLocale& locale = QLocale());

// When a recording was made, as the card and the unplaced sheet label it, in the local calendar
// and the user's locale: "Today at 3:07 pm", "Yesterday at 9:15 am", else the abbreviated date
// (abbreviatedDate, "4 Nov 2026"), " at " and the time.
QString recorded(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

// The name a screen reader gives the card's reference field: what it asks, and the visit it is for
// by the time the card shows ("Type the deal reference for the visit at 3:07 pm"), so that the
// fields of several cards are told apart.
QString referenceFieldName(const QDateTime& date, const QLocale& locale = QLocale());

// Whether a typed reference is worth sending: something is left once spaces and tabs are taken off
// its ends.
bool canFile(const QString& typed);

} // namespace ConfirmCard

} // namespace kestrove
