#pragma once

#include "boards/rep_figure.h"
#include "hubspot/hubspot_client.h"

#include <QDateTime>
#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

namespace kestrove {

// Asks the CRM for a rep's five figures at once.
struct RepScoreboard {
    HubSpotClient client;

    // What one read found: the figures, each that could not be read unknown, and why the first of
    // those could not be (none when all five were read).
    struct Reading {
        RepScore score;
        std::optional<QString> failure;
    };

    // The five counts run together; each that fails is unknown and leaves the others alone, never
    // 0, which would read as nothing sold. An empty owner id gives zeros without asking. Never
    // throws. The scoreboard may go once this is called.
    QCoro::Task<Reading> score(QString ownerID, QDateTime now) const;
};

} // namespace kestrove
