#include "record_page.h"

namespace kestrove {

namespace RecordPage {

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
    if (state.filedToday >= 1 || !state.queue.isIdle())
        shown << Item::todayPanel;
    if (state.confirmations > 0)
        shown << Item::confirmCards;
    if (state.recentlyFiled > 0)
        shown << Item::filedCards;
    if (state.failed)
        shown << Item::failureCard;
    if (state.recentlyFiled == 0 && state.confirmations == 0 && state.filedToday == 0 && !state.recording)
        shown << Item::quietState;
    return shown;
}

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
    return {};
}

} // namespace RecordPage

} // namespace kestrove
