/*
 * Checks the rules behind the dashboards' pages, rep picker, scoreboard and drill-down by calling
 * their functions directly on hand-built values, with no controller or fake CRM. Where the cases
 * differ only in input and answer they sit in a table, and the rest are spelled out one by one.
 * The small builders feed the tests below them: a fixed team for the picker's search, and a deal
 * with just the fields the drill-down reads. No test leaves state for another, so they can run in
 * any order.
 */
#include "drilldown_sheet.h"
#include "more_view.h"
#include "rep_picker.h"
#include "scoreboard.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using MoreView::Page;

TEST(MoreView, PagesByTierAndChoice)
{
    const struct {
        const char* name;
        bool hasPay;
        Page chosen;
        std::vector<Page> offered;
        Page shown;
    } cases[] = {
        { "a seat with pay opens on the day", true, Page::day, { Page::day, Page::pay }, Page::day },
        { "pay chosen", true, Page::pay, { Page::day, Page::pay }, Page::pay },
        // The choice stays while the tier is gone, so the pay screen comes back with it.
        { "pay chosen, the tier lost", false, Page::pay, { Page::day }, Page::day },
        { "a recorder seat", false, Page::day, { Page::day }, Page::day },
    };
    for (const auto& c : cases) {
        // Names the row in a failure message; the EXPECT checks don't stop the loop, so the later
        // rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MoreView::offered(c.hasPay), c.offered);
        EXPECT_EQ(MoreView::shown(c.chosen, c.hasPay), c.shown);
    }
    EXPECT_EQ(MoreView::title(Page::day), QStringLiteral("My day"));
    EXPECT_EQ(MoreView::title(Page::pay), QStringLiteral("Pay"));
    EXPECT_EQ(MoreView::fromRaw(QStringLiteral("pay")), Page::pay);
    // The raw name is matched with its case: "Pay" is the page's title, not its raw name, and
    // gives no page.
    EXPECT_FALSE(MoreView::fromRaw(QStringLiteral("Pay")));
}

// Each person serves a search case: "av" is in two names, "ortiz@" is only in an e-mail, and Cara
// has no e-mail at all. Changing a name or address here can change the ids expected in the table
// below.
std::vector<SalesPerson> team()
{
    return { SalesPerson("11", "Ava Brooks", QStringLiteral("ava@dealer.com.au")),
        SalesPerson("12", "Ben Ortiz", QStringLiteral("b.ortiz@dealer.com.au")),
        SalesPerson("13", "Cara Lee", std::nullopt), SalesPerson("14", "Dan Avery", QStringLiteral("dan@dealer.com.au")) };
}

// Keeps the order of the people, so comparing the lists checks the order as well as who was found.
QStringList ids(const std::vector<SalesPerson>& people)
{
    QStringList list;
    for (const SalesPerson& person : people)
        list << person.id();
    return list;
}

TEST(RepPicker, Matches)
{
    const struct {
        const char* name;
        QString query;
        QStringList ids;
    } cases[] = {
        { "nothing typed lists everyone, in the controller's order", "", { "11", "12", "13", "14" } },
        { "spaces and tabs only", " \t  ", { "11", "12", "13", "14" } },
        { "capitals, around spaces", "  AV ", { "11", "14" } },
        { "only in an e-mail", "ortiz@", { "12" } },
        { "someone without an e-mail is found by name", "cara", { "13" } },
        { "the e-mail of nobody", "lee@", {} },
        // A line break is part of what is looked for.
        { "a line break is not trimmed", "ava\n", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(RepPicker::matches(team(), c.query)), c.ids);
    }
}

TEST(RepPicker, InitialsAndFaces)
{
    // Only the first two words count: the third is dropped, giving AM and not AB.
    EXPECT_EQ(RepPicker::initials(QStringLiteral("ava marie brooks")), QStringLiteral("AM"));
    EXPECT_EQ(RepPicker::initials(QStringLiteral("Cher")), QStringLiteral("C"));
    EXPECT_EQ(RepPicker::initials(QStringLiteral("   ")), QStringLiteral("?"));
    // The first letter here is two code units, an e and a combining accent. Both must be kept, so
    // taking a single QChar would lose the accent.
    EXPECT_EQ(RepPicker::initials(QStringLiteral("e\u0301mile zola")), QStringLiteral("E\u0301Z"));
    EXPECT_EQ(RepPicker::initials(QString()), QStringLiteral("?"));

    // The first argument decides alone when false; only when it is true does the second choose
    // between the list and the chosen person.
    EXPECT_EQ(RepPicker::face(false, true), RepPicker::Face::fallback);
    EXPECT_EQ(RepPicker::face(true, true), RepPicker::Face::list);
    EXPECT_EQ(RepPicker::face(true, false), RepPicker::Face::chosen);
    EXPECT_EQ(RepPicker::fallbackMessage(false),
        QStringLiteral("Waiting on HubSpot. Your name fills in by itself once it connects."));
    EXPECT_EQ(RepPicker::fallbackMessage(true),
        QStringLiteral("Couldn't read the team from HubSpot. Type your details for now."));
}

TEST(Scoreboard, Tiles)
{
    const std::vector<Scoreboard::Tile> zero = Scoreboard::tiles(RepScore());
    // ASSERT, because the fixed indexes below would read past the end of a shorter list.
    ASSERT_EQ(zero.size(), 4u);
    for (const Scoreboard::Tile& tile : zero) {
        EXPECT_FALSE(tile.enabled);
        EXPECT_TRUE(tile.help.isEmpty());
        EXPECT_EQ(tile.tone, QStringLiteral("secondary"));
        EXPECT_EQ(tile.text, QStringLiteral("0"));
    }
    EXPECT_EQ(zero[0].label, QStringLiteral("checked in"));
    EXPECT_EQ(zero[0].sublabel, QStringLiteral("today"));
    EXPECT_EQ(zero[3].label, QStringLiteral("delivered"));
    EXPECT_EQ(zero[3].sublabel, QStringLiteral("this month"));

    RepScore score;
    score.soldToday = 3;
    score.deliveredThisMonth = 1234;
    score.cancelledThisMonth = 1;
    const std::vector<Scoreboard::Tile> tiles = Scoreboard::tiles(score);
    // One cancellation adds the fifth tile, which is left out at zero.
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_FALSE(tiles[0].enabled);
    EXPECT_TRUE(tiles[1].enabled);
    EXPECT_EQ(tiles[1].tone, QStringLiteral("good"));
    EXPECT_EQ(tiles[1].help, QStringLiteral("See these deals"));
    EXPECT_EQ(tiles[1].figure, RepFigure::soldToday);
    // The figure has no thousands separator, unlike the drill-down's dollar amounts.
    EXPECT_EQ(tiles[3].text, QStringLiteral("1234"));
    EXPECT_EQ(tiles[3].tone, QStringLiteral("delivered"));
    EXPECT_EQ(tiles[4].label, QStringLiteral("cancelled"));
    EXPECT_EQ(tiles[4].tone, QStringLiteral("warning"));
    EXPECT_EQ(tiles[4].figure, RepFigure::cancelledThisMonth);

    // An unknown figure is a dash, never a 0, and opens nothing; an unknown cancelled count no tile.
    const std::vector<Scoreboard::Tile> unknown = Scoreboard::tiles(RepScore::unknown());
    ASSERT_EQ(unknown.size(), 4u);
    for (const Scoreboard::Tile& tile : unknown) {
        EXPECT_EQ(tile.text, QStringLiteral("—"));
        EXPECT_FALSE(tile.enabled);
        EXPECT_EQ(tile.tone, QStringLiteral("secondary"));
    }
}

using Kind = DealExtras::Finance::Kind;

// An omitted total stays unset, which is not the same input as a total of 0; the tests below use
// both.
HubSpotDeal deal(const QString& id, const QString& name, Kind kind, std::optional<double> total = std::nullopt)
{
    HubSpotDeal deal(id, name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
    deal.extras.finance.kind = kind;
    deal.extras.total = total;
    return deal;
}

TEST(DrilldownSheet, Tallies)
{
    const std::vector<HubSpotDeal> deals { deal("1", "A1 - Ann", Kind::inHouse), deal("2", "A2 - Bo", Kind::inHouse),
        deal("3", "A3 - Cy", Kind::cash), deal("4", "A4 - Di", Kind::unknown) };
    const std::vector<DrilldownSheet::Tally> tallies = DrilldownSheet::tallies(deals);
    // The deal of unknown finance is counted nowhere, so four deals tally 2 + 0 + 1, and a kind
    // with no deals still keeps its entry.
    ASSERT_EQ(tallies.size(), 3u);
    EXPECT_EQ(tallies[0], (DrilldownSheet::Tally { "In-house", 2, "inHouse" }));
    EXPECT_EQ(tallies[1], (DrilldownSheet::Tally { "BYO", 0, "byoFinance" }));
    EXPECT_EQ(tallies[2], (DrilldownSheet::Tally { "Cash", 1, "secondary" }));
}

TEST(DrilldownSheet, VasTotal)
{
    // 900.75 + 300 is 1200.75, shown as $1,200: the cents are cut, not rounded up. The deal
    // without a total adds nothing.
    EXPECT_EQ(DrilldownSheet::vasTotal({ deal("1", "A1", Kind::cash, 900.75), deal("2", "A2", Kind::cash, 300),
                  deal("3", "A3", Kind::cash) }),
        QStringLiteral("VAS $1,200"));
    // A sum of zero gives no text at all rather than "VAS $0", and so does an empty list.
    EXPECT_FALSE(DrilldownSheet::vasTotal({ deal("1", "A1", Kind::cash, 0), deal("2", "A2", Kind::cash) }));
    EXPECT_FALSE(DrilldownSheet::vasTotal({}));
}

TEST(DrilldownSheet, Rows)
{
    const QString portal = QStringLiteral("442211");
    HubSpotDeal cash = deal("7", "AB1234 - Mia Chen", Kind::cash, 900.75);
    cash.extras.notSoldReason = QStringLiteral("Has cover through work");
    // The second argument lists deal ids; this deal's own id is in it, which makes the row
    // recorded. The empty list further down turns that off.
    DrilldownSheet::Row row = DrilldownSheet::row(cash, { QStringLiteral("7") }, portal);
    EXPECT_EQ(row.name, QStringLiteral("Mia Chen"));
    EXPECT_EQ(row.reference, QStringLiteral("AB1234"));
    EXPECT_FALSE(row.inHouse);
    EXPECT_TRUE(row.recorded);
    EXPECT_EQ(row.nothingSold, QStringLiteral("Nothing sold — Has cover through work"));
    EXPECT_EQ(row.vas, QStringLiteral("$900"));
    // Must hold before the link is dereferenced on the next line.
    ASSERT_TRUE(row.link);
    EXPECT_TRUE(row.link->toString().endsWith(QStringLiteral("/contacts/442211/record/0-3/7")));

    cash.extras.notSoldReason.reset();
    // A total of 0 leaves the row without an amount, and with the reason cleared the text ends at
    // "Nothing sold", without the dash.
    cash.extras.total = 0;
    row = DrilldownSheet::row(cash, {}, portal);
    EXPECT_EQ(row.nothingSold, QStringLiteral("Nothing sold"));
    EXPECT_FALSE(row.recorded);
    EXPECT_FALSE(row.vas);

    // The customer's own finance with nothing sold lists what was not sold instead.
    const HubSpotDeal own = deal("8", "CD5678", Kind::bringYourOwn);
    row = DrilldownSheet::row(own, {}, portal);
    // With no " - " to split at, the whole deal name serves as the customer's name.
    EXPECT_EQ(row.name, QStringLiteral("CD5678"));
    EXPECT_FALSE(row.nothingSold);
    EXPECT_TRUE(row.sold.isEmpty());
    EXPECT_EQ(row.notSold, own.extras.notSold().join(QStringLiteral(" · ")));
    // The line above compares with the deal's own list, so it would also pass if both were empty;
    // this rules that out.
    EXPECT_FALSE(row.notSold.isEmpty());
}

} // namespace
} // namespace kestrove
