/*
 * Checks the list of customers to follow up after a drive: its count, the age of each entry in
 * whole calendar days, the subtitle, the row texts, and what a screen reader hears in the open
 * section. The text rules are tested with a fixed time and zone passed in. The last test puts a
 * real session and model behind the section in a window and reads its accessibility tree, once
 * with record links and once without.
 */
#include "follow_ups.h"

#include "accessible_tree.h"
#include "controller_fixture.h"
#include "dashboard_fixtures.h"
#include "screen_window.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::at;
using test::brisbane;
using test::followUp;

const QDateTime now = at(12, 0);

TEST(FollowUps, CountShowsWhenTheListWasCut)
{
    // The first number is how many are held, the second how many there are: 100 of 140 gives
    // "100+", equal numbers give the plain count.
    EXPECT_EQ(FollowUps::waitingCount(100, 140), QStringLiteral("100+"));
    EXPECT_EQ(FollowUps::waitingCount(12, 12), QStringLiteral("12"));
    EXPECT_EQ(FollowUps::waitingCount(0, 0), QStringLiteral("0"));
}

TEST(FollowUps, AgeAndQuietByWholeDays)
{
    // 30 hours is one whole day and 50 hours two, since the part of a day left over is dropped. 75
    // hours makes three, which is where an entry turns quiet.
    const struct {
        qint64 hoursBack;
        const char* age;
        bool quiet;
    } cases[] = {
        { 20, "today", false },
        { 30, "1 day", false },
        { 50, "2 days", false },
        { 75, "3 days", true },
        { -5, "today", false }, // a check-in dated ahead of this computer's clock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hoursBack);
        // A negative hoursBack gives a moment after now; its age still reads "today" and not a
        // negative number of days.
        const qint64 days = FollowUps::daysSince(now.addSecs(-c.hoursBack * 3600), now, brisbane());
        EXPECT_EQ(FollowUps::age(days), QString::fromUtf8(c.age));
        EXPECT_EQ(FollowUps::quiet(days), c.quiet);
    }
}

TEST(FollowUps, WholeDaysFollowTheCalendarAcrossADaylightSavingChange)
{
    // Sydney's clocks went forward on Sunday 1 October 2028: Saturday 10:00 to Monday 09:30 is one
    // whole calendar day, though 46.5 hours passed.
    const QTimeZone sydney("Australia/Sydney");
    const QDateTime saturday(QDate(2028, 9, 30), QTime(10, 0), sydney);
    EXPECT_EQ(FollowUps::daysSince(saturday, QDateTime(QDate(2028, 10, 2), QTime(9, 30), sydney), sydney), 1);
    // Half an hour later the second day is complete. Only 47 hours have passed, so dividing the
    // hours by 24 would still give 1.
    EXPECT_EQ(FollowUps::daysSince(saturday, QDateTime(QDate(2028, 10, 2), QTime(10, 0), sydney), sydney), 2);
}

TEST(FollowUps, Subtitle)
{
    // The oldest entry stands in the middle and the last has no date, so the 10 days can't come
    // from just taking the first or last entry.
    const std::vector<FollowUp> oldest10Days { followUp("1", now.addDays(-3)), followUp("2", now.addDays(-10)),
        followUp("3", std::nullopt) };
    const std::optional<QString> failed = QStringLiteral("Couldn't read your contacts: timed out");
    // The list comes first: as long as it has an entry at least a day old, neither loading nor a
    // problem changes the subtitle. "Checking…" and the problem's text show only over an empty
    // list.
    const struct {
        const char* name;
        std::vector<FollowUp> list;
        bool loading;
        std::optional<QString> problem;
        QString expected;
    } cases[] = {
        { "first load", {}, true, std::nullopt, QStringLiteral("Checking…") },
        { "the problem", {}, false, failed, *failed },
        { "a problem does not hide a list", oldest10Days, false, failed, QStringLiteral("Longest waiting, 10 days") },
        { "loading again over a list", oldest10Days, true, std::nullopt, QStringLiteral("Longest waiting, 10 days") },
        { "one whole day is still days", { followUp("1", now.addSecs(-30 * 3600)) }, false, std::nullopt,
            QStringLiteral("Longest waiting, 1 days") },
        { "less than a day", { followUp("1", now.addSecs(-20 * 3600)) }, false, std::nullopt,
            QStringLiteral("Drove this week, nothing confirmed yet") },
        { "no check-in dates", { followUp("1", std::nullopt) }, false, std::nullopt,
            QStringLiteral("Drove this week, nothing confirmed yet") },
        { "nothing at all", {}, false, std::nullopt, QStringLiteral("Drove this week, nothing confirmed yet") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FollowUps::subtitle(c.list, c.loading, c.problem, now, brisbane()), c.expected);
    }
}

TEST(FollowUps, RowTexts)
{
    // One person is stripped step by step: the phone is preferred, then the email, and the fixed
    // text remains when both are gone.
    FollowUp person = followUp("1", std::nullopt);
    person.phone = QStringLiteral("0400 000 000");
    person.email = QStringLiteral("mia@example.com");
    EXPECT_EQ(FollowUps::contactLine(person), QStringLiteral("0400 000 000"));
    person.phone.reset();
    EXPECT_EQ(FollowUps::contactLine(person), QStringLiteral("mia@example.com"));
    person.email.reset();
    EXPECT_EQ(FollowUps::contactLine(person), QStringLiteral("No number on file"));
    EXPECT_EQ(FollowUps::help(person), QStringLiteral("Open Person 1 in HubSpot"));

    // Case is ignored but spaces are not: "INACTIVE" matches, "inactive " with its trailing space
    // doesn't, and no status counts as not inactive.
    for (const auto& [status, inactive] : std::vector<std::pair<std::optional<QString>, bool>> {
             { QStringLiteral("Inactive"), true }, { QStringLiteral("INACTIVE"), true },
             { QStringLiteral("Active"), false }, { QStringLiteral("inactive "), false }, { std::nullopt, false } }) {
        person.status = status;
        EXPECT_EQ(FollowUps::inactive(person), inactive) << status.value_or("none").toStdString();
    }
}

// The open list in a window, as a screen reader meets it: a contact with a page is a button that
// says the name; without one, the row's texts are heard as they are, the name first.
TEST(FollowUpsSection, AScreenReaderHearsEveryRowsName)
{
    for (const bool account : { true, false }) {
        SCOPED_TRACE(account ? "with record links" : "without");
        test::ControllerFixture fixture;
        // The portal is emptied before make() builds the session; without it a contact has no page
        // to open.
        if (!account)
            fixture.addresses.hubspotPortal.clear();
        SessionViewModel& session = fixture.make();
        // Declared after the session and before the window. Locals are destroyed in reverse order,
        // so the window goes first and its items don't outlive the model they point to.
        FollowUpsModel model;
        model.setSession(&session);
        model.setNow(now);
        FollowUp person = followUp("1", std::nullopt);
        person.name = QStringLiteral("Mia Chen");
        // Puts the list in place directly, with a total of 1, so the row doesn't depend on an
        // answer from the CRM.
        session.floor()->setFollowUps({ person }, 1);
        test::ScreenWindow shown(QStringLiteral("Dashboards/FollowUpsSection"),
            { { "model", QVariant::fromValue(&model) }, { "open", true } }, { 420, 400 });
        ASSERT_TRUE(shown.item()) << shown.error();
        // The window needs the event loop to build its rows, so the tree is polled until the name
        // turns up, under a button for a linked row and under a grouping for a plain one.
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] {
            const std::vector<test::AccessibleNode> tree = test::accessibleTree(&shown.window());
            return test::accessibleNames(tree, account ? QAccessible::Button : QAccessible::Grouping).contains("Mia Chen");
        }));

        const std::vector<test::AccessibleNode> tree = test::accessibleTree(&shown.window());
        // The button already says the name, so the text inside it must stay out of the tree or it
        // would be heard twice. Without a button the text is the one place it is heard.
        EXPECT_EQ(test::accessibleNames(tree, QAccessible::StaticText).contains("Mia Chen"), !account);
        // Comparing the joined texts with an empty string makes a failure print which texts went
        // unheard.
        EXPECT_EQ(test::unheardTexts(&shown.window()).join(u'\n'), QString());
    }
}

} // namespace
} // namespace kestrove
