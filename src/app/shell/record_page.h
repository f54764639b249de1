#pragma once

#include "pipeline/queue_status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrove {

// Which parts the record page shows, in their order, decided from the desk's state.
namespace RecordPage {

enum class Item {
    recordPanel,
    carCard,
    customerStrip,
    builder, // the embedded deal builder
    scoreboard,
    todayPanel,
    confirmCards, // one per pending confirmation
    filedCards, // one per recently filed visit
    failureCard,
    quietState,
};

struct State {
    bool hasCurrentDeal = false;
    int customers = 0; // at the desk
    QString ownerID; // the rep's CRM owner id
    bool grantsBridgetop = false; // the seat may see bridgetop tools
    int filedToday = 0;
    QueueStatus queue;
    int confirmations = 0;
    int recentlyFiled = 0;
    bool failed = false; // the desk failed, with a message
    bool recording = false;
};

QList<Item> items(const State& state);

QString name(Item item);

} // namespace RecordPage

} // namespace kestrove
