#pragma once

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kestrove {

// One of a rep's live CRM figures: what the scoreboard calls it, the CRM date property that puts a
// record in its window, whether the window starts today or at the start of the month, and the deal
// stages it leaves out.
struct RepFigure {
    QString title;
    QString dateProperty;
    bool isToday = false;
    QStringList excludedStages;

    RepFigure(QString title, QString dateProperty, bool isToday, QStringList excludedStages);

    static const RepFigure checkedInToday; // counts contacts, not deals
    static const RepFigure soldToday;
    static const RepFigure soldThisMonth;
    static const RepFigure deliveredThisMonth;
    static const RepFigure cancelledThisMonth;

    // Where the figure's window starts, seen from `now`: startOfToday or startOfMonth.
    QDateTime since(const QDateTime& now) const;

    // Local midnight of now's day, in the user's zone.
    static QDateTime startOfToday(const QDateTime& now);
    // Local midnight of the 1st of now's month; the start of today should that not exist.
    static QDateTime startOfMonth(const QDateTime& now);

    friend bool operator==(const RepFigure&, const RepFigure&) = default;
};

// A rep's five figures.
struct RepScore {
    int soldToday = 0;
    int soldThisMonth = 0;
    int deliveredThisMonth = 0;
    int checkedInToday = 0;
    int cancelledThisMonth = 0;

    friend bool operator==(const RepScore&, const RepScore&) = default;
};

// The deal's record page in the CRM web app for the CRM account `portalID`; none when that is not
// a valid address.
std::optional<QUrl> dealURL(const HubSpotDeal& deal, const QString& portalID);

} // namespace kestrove
