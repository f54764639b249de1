/*
 * Checks the display rules of the tool tabs: a tab's colour name, whether a tool shows a link, and
 * whether the chip appears. The link also depends on the process-wide ServiceAddresses, so its
 * test sets addresses of its own and then puts the compiled ones back.
 */
#include "tool_tabs.h"

#include "support/service_addresses.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Tool::Case;

TEST(ToolTabs, TheSelectedTabTakesTheAccentAndTheChampionshipOrange)
{
    struct Row {
        Case tool;
        bool selected, hovered;
        const char* colour;
    };
    // Selection wins over hover: the manager tab with both set is still accent. The championship
    // is orange when selected, but primary when merely hovered.
    const Row rows[] = {
        { Case::record, true, false, "accent" },
        { Case::manager, true, true, "accent" },
        { Case::championship, true, false, "orange" },
        { Case::championship, false, true, "primary" },
        { Case::aged, false, false, "secondary" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(ToolTabs::colour(row.tool, row.selected, row.hovered), row.colour) << Tool::raw(row.tool).toStdString();
}

TEST(ToolTabs, TheLinkShowsForAWebToolAndTheChipOffTheRecordPage)
{
    ServiceAddresses addresses = ServiceAddresses::compiled();
    addresses.agedStock = QUrl("https://aged.example/");
    addresses.championship = QUrl();
    ServiceAddresses::setCurrent(addresses);
    EXPECT_TRUE(ToolTabs::showsLink(Case::aged));
    EXPECT_FALSE(ToolTabs::showsLink(Case::championship)); // no address, no link
    EXPECT_FALSE(ToolTabs::showsLink(Case::dashboard));
    ServiceAddresses::setCurrent(ServiceAddresses::compiled());

    // An id is given here, so it is the record page itself that hides the chip.
    EXPECT_FALSE(ToolTabs::showsChip(Case::record, QString("123")));
    EXPECT_TRUE(ToolTabs::showsChip(Case::dashboard, QString("123")));
    EXPECT_TRUE(ToolTabs::showsChip(Case::aged, QString())); // an empty id still shows "Car"
    EXPECT_FALSE(ToolTabs::showsChip(Case::aged, std::nullopt));
}

} // namespace
} // namespace kestrove
