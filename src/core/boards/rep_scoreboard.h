#pragma once

#include "boards/rep_figure.h"
#include "hubspot/hubspot_client.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

namespace kestrove {

// Asks the CRM for a rep's five figures at once.
struct RepScoreboard {
    HubSpotClient client;

    // The five counts run together; each that fails reads 0 and leaves the others alone. An empty
    // owner id gives zeros without asking. Never throws. The scoreboard may go once this is called.
    QCoro::Task<RepScore> score(QString ownerID, QDateTime now) const;
};

} // namespace kestrove
