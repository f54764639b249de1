#include "record_page.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using RecordPage::Item;

TEST(RecordPage, ItemsFollowTheDesksState)
{
    const auto queue = [](int waiting, bool working = false) {
        QueueStatus status;
        status.waiting = waiting;
        status.working = working;
        return status;
    };
    struct Row {
        const char* name;
        RecordPage::State state;
        QList<Item> items;
    };
    const Row rows[] = {
        { "nothing at all: the panel, the builder and the quiet state", {},
            { Item::recordPanel, Item::builder, Item::quietState } },
        { "one visit waiting, nothing filed: the today panel and the quiet state both",
            { .queue = queue(1) }, { Item::recordPanel, Item::builder, Item::todayPanel, Item::quietState } },
        { "recording hides the quiet state",
            { .customers = 1, .recording = true }, { Item::recordPanel, Item::customerStrip, Item::builder } },
        { "a recorder seat never sees the scoreboard, whatever its owner id",
            { .ownerID = "5003", .grantsBridgetop = false }, { Item::recordPanel, Item::builder, Item::quietState } },
        { "a bridgetop seat without an owner id sees no scoreboard",
            { .ownerID = "", .grantsBridgetop = true }, { Item::recordPanel, Item::builder, Item::quietState } },
        { "a bridgetop seat with an owner id sees it",
            { .ownerID = "5002", .grantsBridgetop = true },
            { Item::recordPanel, Item::builder, Item::scoreboard, Item::quietState } },
        { "a busy desk shows every card in order",
            { .hasCurrentDeal = true, .customers = 2, .ownerID = "5002", .grantsBridgetop = true, .filedToday = 3,
                .queue = queue(0, true), .confirmations = 1, .recentlyFiled = 2, .failed = true, .recording = true },
            { Item::recordPanel, Item::carCard, Item::customerStrip, Item::builder, Item::scoreboard,
                Item::todayPanel, Item::confirmCards, Item::filedCards, Item::failureCard } },
        { "a failure without anything else keeps the quiet state below it",
            { .failed = true }, { Item::recordPanel, Item::builder, Item::failureCard, Item::quietState } },
        { "a filed visit today ends the quiet state",
            { .filedToday = 1 }, { Item::recordPanel, Item::builder, Item::todayPanel } },
        { "a visit that did not file shows the today panel and ends the quiet state",
            { .queue = { .failed = 1 } }, { Item::recordPanel, Item::builder, Item::todayPanel } },
        { "a visit needing a deal shows the today panel and its card",
            { .queue = { .needingConfirmation = 1 }, .confirmations = 1 },
            { Item::recordPanel, Item::builder, Item::todayPanel, Item::confirmCards } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(RecordPage::items(row.state), row.items) << row.name;
}

} // namespace
} // namespace kestrove
