/*
 * Checks the fixed facts about each tool and the rules built on them: which tools have a web
 * address, which ones a tier lists, and which one is shown after a plan change. The expected rows
 * follow the order of Tool::all and are compared by index. The address test changes the
 * process-wide ServiceAddresses and restores the compiled ones at its end.
 */
#include "tool.h"

#include "support/service_addresses.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Tier = SeatSession::Tier;
using Tool::Case;

TEST(Tool, EveryCaseInStripOrderWithItsTitleSymbolAndTier)
{
    struct Row {
        const char* raw;
        const char* title;
        const char* symbol;
        Tier tier;
    };
    const Row rows[] = {
        { "dashboard", "Dashboard", "square.grid.2x2", Tier::bridgetop },
        { "record", "Record", "waveform", Tier::recorder },
        { "deal", "Build", "tag", Tier::recorder },
        { "aged", "Aged stock", "clock.badge.exclamationmark", Tier::bridgetop },
        { "championship", "Championship", "trophy", Tier::bridgetop },
        { "manager", "Manager", "chart.bar.xaxis", Tier::manager },
        { "iphone", "iPhone", "iphone", Tier::recorder },
        { "more", "More", "ellipsis.circle", Tier::bridgetop },
    };
    // The loop below indexes rows by the size of Tool::all, so a difference in length has to stop
    // the test here, before it could read past the array.
    ASSERT_EQ(std::size(rows), Tool::all.size());
    for (size_t i = 0; i < Tool::all.size(); ++i) {
        const Case tool = Tool::all[i];
        EXPECT_EQ(Tool::raw(tool), QLatin1String(rows[i].raw));
        // The raw name must lead back to the same case, so no two tools can share one.
        EXPECT_EQ(Tool::fromRaw(QLatin1String(rows[i].raw)), tool);
        EXPECT_EQ(Tool::title(tool), QLatin1String(rows[i].title));
        EXPECT_EQ(Tool::symbol(tool), QLatin1String(rows[i].symbol));
        EXPECT_EQ(Tool::tier(tool), rows[i].tier) << rows[i].raw;
    }
    // "Record" is the title and "record" the raw name: the lookup minds case and does not accept
    // titles.
    EXPECT_EQ(Tool::fromRaw("Record"), std::nullopt);
    EXPECT_EQ(Tool::fromRaw(""), std::nullopt);
}

TEST(Tool, OnlyTheTwoWebToolsHaveAnAddress)
{
    ServiceAddresses addresses = ServiceAddresses::compiled();
    addresses.agedStock = QUrl("https://aged.example/");
    addresses.championship = QUrl("https://championship.example/");
    ServiceAddresses::setCurrent(addresses);
    EXPECT_EQ(Tool::webAddress(Case::aged), QUrl("https://aged.example/"));
    EXPECT_EQ(Tool::webAddress(Case::championship), QUrl("https://championship.example/"));
    for (const Case tool : Tool::all) {
        if (tool != Case::aged && tool != Case::championship) {
            EXPECT_EQ(Tool::webAddress(tool), std::nullopt) << Tool::raw(tool).toStdString();
        }
    }
    // An empty address counts as none: the caller gets nullopt, not an empty QUrl.
    addresses.agedStock = QUrl();
    ServiceAddresses::setCurrent(addresses);
    EXPECT_EQ(Tool::webAddress(Case::aged), std::nullopt);
    ServiceAddresses::setCurrent(ServiceAddresses::compiled());
}

TEST(Tool, TheStripListsWhatTheSeatMayUseButNeverTheBuilder)
{
    // Three tools have the recorder tier: record, deal and iphone. Leaving out deal gives the two
    // expected here, and bridgetop adds its own four to make six.
    EXPECT_EQ(Tool::listed(Tier::recorder), QList<Case>({ Case::record, Case::iphone }));
    EXPECT_EQ(Tool::listed(Tier::bridgetop),
        QList<Case>({ Case::dashboard, Case::record, Case::aged, Case::championship, Case::iphone, Case::more }));
    // A manager's seat includes the lower tiers, so all eight tools less deal make seven.
    EXPECT_EQ(Tool::listed(Tier::manager).size(), 7);
    EXPECT_FALSE(Tool::listed(Tier::manager).contains(Case::deal));
}

TEST(Tool, ATierThatNoLongerGrantsTheToolFallsBackToTheRecordPage)
{
    struct Row {
        Case selected;
        Tier plan;
        Case shown;
    };
    // The deal row stays on deal although the strip does not list it, so the fallback goes by the
    // tool's tier and not by the strip's list. The manager tool needs the manager tier, so either
    // lower plan sends it to the record page.
    const Row rows[] = {
        { Case::manager, Tier::recorder, Case::record },
        { Case::manager, Tier::bridgetop, Case::record },
        { Case::dashboard, Tier::bridgetop, Case::dashboard }, // a drop from manager to bridgetop keeps it
        { Case::dashboard, Tier::recorder, Case::record },
        { Case::deal, Tier::recorder, Case::deal },
        { Case::iphone, Tier::recorder, Case::iphone },
        { Case::more, Tier::manager, Case::more },
    };
    for (const Row& row : rows)
        EXPECT_EQ(Tool::afterPlanChange(row.selected, row.plan), row.shown) << Tool::raw(row.selected).toStdString();
}

} // namespace
} // namespace kestrove
