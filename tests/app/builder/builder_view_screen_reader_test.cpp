// The deal builder as a screen reader on the accessibility bus hears it while a deal arrives and
// changes, and as its pickers open.

#include "deals.h"

#include "accessible_tree.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "keyboard_focus.h"
#include "screen_window.h"
#include "wait_until.h"

#include "controller/build_state.h"
#include "controller/desk_state.h"

#include <QAccessible>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kestrove {
namespace {

// Climbs by visual parent, not by QObject ownership. `ancestor` counts as inside itself, and a
// null object or one that is no QQuickItem casts to null and gives false.
bool inside(QObject* object, const QQuickItem* ancestor)
{
    for (auto* item = qobject_cast<QQuickItem*>(object); item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// A screen reader asks the window about each part it is told of: a priced deal made out of sight
// and then shown has every part told hidden and then shown again, for one deal arriving.
TEST(BuilderViewHeard, AnArrivingDealIsNotHiddenAndShownAgain)
{
    // Checked first so that a run with no bus stops here with its reason, before any window is
    // made.
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    struct Case {
        const char* name;
        bool embedded;
        const char* loader;
        std::function<void(SessionViewModel&, const HubSpotDeal&)> arrive;
    };
    // The two ways a deal reaches the view: the desk's current deal fills `embeddedDeal`, the
    // build's deal fills `standaloneDeal`. Each row pairs the setter with the loader it must
    // reveal.
    const Case cases[] = {
        { "on the record page, the customer's deal", true, "embeddedDeal",
            [](SessionViewModel& session, const HubSpotDeal& deal) { session.desk()->setCurrentDeal(deal); } },
        { "on its own, a deal looked up", false, "standaloneDeal",
            [](SessionViewModel& session, const HubSpotDeal& deal) { session.build()->setBuilderDeal(deal); } },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new session and window for each case, so the second case also starts with no deal and
        // its loader hidden.
        test::ControllerFixture fixture;
        SessionViewModel& session = fixture.make();
        test::ScreenWindow shown(QStringLiteral("Builder/BuilderView"),
            { { "session", QVariant::fromValue(&session) }, { "embedded", row.embedded } }, { 760, 2400 });
        ASSERT_TRUE(shown.item()) << shown.error();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window()));
        QQuickItem* loader = test::itemNamed(shown.item(), QString::fromLatin1(row.loader));
        ASSERT_TRUE(loader);
        // The test is about going from hidden to shown, so a loader already visible would make the
        // rest meaningless.
        ASSERT_FALSE(loader->isVisible());

        // Listening begins after the window is exposed and before the deal arrives, which leaves
        // the window's own opening out of the count.
        test::HeardEvents heard;
        HubSpotDeal deal = test::pricedDeal("1", "AB123 - Kim", 30000);
        deal.vehicle = test::car("2021", "Mazda", "CX-5 Maxx Sport");
        row.arrive(session, deal);
        // Read straight after the setter with no wait: the view has to show the deal within the
        // call.
        ASSERT_TRUE(loader->isVisible());
        QQuickItem* name = test::itemNamed(loader, QStringLiteral("name"));
        ASSERT_TRUE(name);

        QSet<QObject*> hidden;
        QStringList again;
        bool nameShown = false;
        // Order matters here. A part enters `hidden` as its hide goes by, so a show counts as a
        // repeat when a hide came before it. Show, hide, show gives one entry in `again`; a single
        // first show gives none.
        for (const test::HeardEvents::Event& event : heard.events()) {
            if (!event.object || !inside(event.object, loader))
                continue;
            if (event.type == QAccessible::ObjectHide)
                hidden.insert(event.object);
            if (event.type == QAccessible::ObjectShow) {
                nameShown = nameShown || event.object == name;
                if (hidden.contains(event.object))
                    again.append(event.object->objectName() + u' ' + event.name);
            }
        }
        // Without this, hearing nothing at all would leave `again` empty and the next check would
        // pass.
        EXPECT_TRUE(nameShown) << "the car's name is told as it appears";
        // Joined into one string so that a failure prints which parts were told twice.
        EXPECT_EQ(again.join(u'|'), QString());
    }
}

// What each part of `part` says of itself now, by part.
QHash<QObject*, QString> namesWithin(QQuickItem* part)
{
    QHash<QObject*, QString> names;
    // A std::function because the walk calls itself, and an auto lambda cannot name itself in its
    // own body.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // An item with no accessible interface gets no entry, but its children are still walked.
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item))
            names.insert(item, face->text(QAccessible::Name));
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(part);
    return names;
}

// A deal whose figures change keeps its rows, the car's charges and the total's build-up: a screen
// reader is told the figures that changed, on the parts that show them, and nothing of rows made
// anew and freed.
TEST(BuilderViewHeard, AChangeOfTheFiguresKeepsTheRows)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ScreenWindow shown(QStringLiteral("Builder/BuilderView"),
        { { "session", QVariant::fromValue(&session) }, { "embedded", true } }, { 760, 2400 });
    ASSERT_TRUE(shown.item()) << shown.error();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window()));
    // Two charges, of which one will change: the transfer fee stays at 38.5 while CTP goes from
    // 389 to 412. The same rows with a different figure are what the view must keep.
    HubSpotDeal deal = test::pricedDeal("1", "AB123 - Kim", 30000,
        { DriveAway::Charge(QStringLiteral("Transfer fee"), 38.5), DriveAway::Charge(QStringLiteral("CTP"), 389) });
    deal.vehicle = test::car("2021", "Mazda", "CX-5 Maxx Sport");
    session.desk()->setCurrentDeal(deal);
    QQuickItem* holder = test::itemNamed(shown.item(), QStringLiteral("embeddedDeal"));
    ASSERT_TRUE(holder);
    QQuickItem* monthly = test::itemNamed(holder, QStringLiteral("monthly"));
    QQuickItem* charges = test::itemNamed(holder, QStringLiteral("charges"));
    QQuickItem* buildUp = test::itemNamed(holder, QStringLiteral("buildUp"));
    ASSERT_TRUE(monthly && charges && buildUp);
    // At least two children in each, so that there are rows that could be rebuilt.
    ASSERT_GE(charges->childItems().size(), 2);
    ASSERT_GE(buildUp->childItems().size(), 2);
    // Taken before the figures change. The keys tell a kept part from a new one by identity, and
    // the values tell a real change of name from a repeat.
    const QHash<QObject*, QString> before = namesWithin(holder);
    const QString monthlyBefore = before.value(monthly);

    test::HeardEvents heard;
    deal.driveAway.egc = 31500;
    deal.driveAway.charges = { DriveAway::Charge(QStringLiteral("Transfer fee"), 38.5),
        DriveAway::Charge(QStringLiteral("CTP"), 412) };
    session.desk()->setCurrentDeal(deal);
    // The monthly figure must really differ, or waiting to hear it told would prove nothing.
    ASSERT_NE(QAccessible::queryAccessibleInterface(monthly)->text(QAccessible::Name), monthlyBefore);

    QStringList anew;
    QStringList again;
    bool monthlyTold = false;
    for (const test::HeardEvents::Event& event : heard.events()) {
        // Moves are skipped, since a longer or shorter figure may shift its neighbours without
        // changing what they say.
        if (event.type == QAccessible::LocationChanged || !event.object || !inside(event.object, holder))
            continue;
        // An object missing from the snapshot was made during the change. One that was there may
        // announce a name, but not the name it already had.
        if (!before.contains(event.object))
            anew.append(event.name);
        else if (event.type == QAccessible::NameChanged && event.name == before.value(event.object))
            again.append(event.name);
        monthlyTold = monthlyTold || (event.type == QAccessible::NameChanged && event.object == monthly);
    }
    EXPECT_TRUE(monthlyTold) << "the monthly figure that changed is told";
    EXPECT_EQ(anew.join(u'|'), QString()) << "parts made anew";
    EXPECT_EQ(again.join(u'|'), QString()) << "names told again unchanged";
}

// The nearest of the accessible objects around `item` in `role`, or null.
QAccessibleInterface* around(QQuickItem* item, QAccessible::Role role)
{
    // The search starts at the parent, so an item that has the role itself is not its own answer.
    // An item with no interface gives null.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    for (face = face ? face->parent() : nullptr; face; face = face->parent()) {
        if (face->role() == role)
            return face;
    }
    return nullptr;
}

// The Warranty picker opened from the keyboard: the keys land on the term chosen, which a reader
// says, in a menu named for what it picks; the next key says the next term.
TEST(BuilderViewHeard, TheWarrantyPickerOpensOnTheChosenTermInAMenuNamedWarranty)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ScreenWindow shown(QStringLiteral("Builder/BuilderView"),
        { { "session", QVariant::fromValue(&session) }, { "embedded", false } }, { 760, 1400 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    HubSpotDeal deal = test::pricedDeal("1", "AB123 - Kim", 30000);
    deal.vehicle = test::car("2021", "Mazda", "CX-5 Maxx Sport");
    // Three terms with the middle one chosen: a menu that opened on its first term would be
    // caught, and the Down key still has a term to move to.
    deal.driveAway.warrantyTerms = { DriveAway::Term("1 year", 12, 699), DriveAway::Term("2 years", 24, 1099),
        DriveAway::Term("3 years", 36, 1399) };
    session.build()->setBuilderDeal(deal);
    session.build()->setWarranty(deal.driveAway.warrantyTerms[1]);
    QQuickItem* picker = nullptr;
    QQuickItem* servicing = nullptr;
    // Looked up afresh on every try, as the rows may not exist yet. Both rows hold an item named
    // `picker`, so each is searched for within its own row.
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem* warrantyRow = test::itemNamed(shown.item(), QStringLiteral("warranty"));
        QQuickItem* servicingRow = test::itemNamed(shown.item(), QStringLiteral("servicing"));
        picker = warrantyRow ? test::itemNamed(warrantyRow, QStringLiteral("picker")) : nullptr;
        servicing = servicingRow ? test::itemNamed(servicingRow, QStringLiteral("picker")) : nullptr;
        return picker && picker->isVisible() && servicing;
    }));
    ASSERT_TRUE(test::readerOn(reader, window, picker, servicing, QStringLiteral("Warranty")));
    // Drops what was said on the way to the picker, because the list of speech is compared whole
    // below.
    reader.forget();

    QTest::keyClick(&window, Qt::Key_Space);
    const QString chosen = QStringLiteral("2 years — $1,099");
    // Focus, role and name must all match at once; on a timeout the failure prints what was said
    // instead.
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<test::ReadObject> place = reader.place();
        return place && place->focused && place->role == u"menu item" && place->name == chosen;
    }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
    // The reader has to catch up before its speech is read, or words still on their way would be
    // missed.
    ASSERT_TRUE(reader.caughtUp());
    // The whole list, so the term said twice, or anything else said beside it, fails.
    EXPECT_EQ(reader.said(), QStringList { chosen }) << reader.said().join(u'|').toStdString();
    QQuickItem* focused = window.activeFocusItem();
    ASSERT_TRUE(focused);
    QAccessibleInterface* menu = around(focused, QAccessible::PopupMenu);
    ASSERT_TRUE(menu) << "the term stands in no menu";
    EXPECT_EQ(menu->text(QAccessible::Name), QStringLiteral("Warranty"));
    // Focus alone would not show the choice: the term must also be marked as checked.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(focused)->state().checked);

    // Cleared again so that what follows is the answer to the Down key.
    reader.forget();
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_TRUE(reader.says(QStringLiteral("3 years — $1,399"))) << reader.said().join(u'|').toStdString();
}

} // namespace
} // namespace kestrove
