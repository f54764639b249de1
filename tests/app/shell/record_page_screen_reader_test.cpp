// The record page as a screen reader hears it while a customer is checked in from the keyboard:
// what Qt's bridge tells a reader, and in which order. A reader takes every message in turn and
// asks the window about each, so the words for where the keyboard went wait behind all of them.

#include "accessible_tree.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "keyboard_focus.h"
#include "screen_window.h"
#include "test_support.h"
#include "wait_until.h"

#include "audio/customer_bench.h"
#include "controller/desk_state.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;

// A booked car as the CRM has it, priced, so that the page lays out the car and the whole deal.
QJsonObject bookedCar()
{
    return { { "dealname", "R4TWPL - Aroha Ngata" }, { "dealstage", "checkedin" }, { "vehicle_make", "Hyundai" },
        { "vehicle_variant", "i30 Active" }, { "vehicle_year", "2019" }, { "amount", "21990" },
        { "vehicle_location", "Northside Brisbane" }, { "egc__incl_gst_", "21990" }, { "transfer_fee", "38.50" },
        { "motor_vehicle_duty", "659" }, { "registration_fee", "412" }, { "ctp", "389" },
        { "handover_charges", "595" }, { "vehicle_odometer", "61877" }, { "vehicle_fuel_type", "Petrol" },
        { "vehicle_transmission", "Automatic" }, { "vehicle_body_type", "Hatch" },
        { "vehicle_colour", "Polar White" }, { "vehicle_seats", "5" }, { "ew_price_12_month_finance", "699" },
        { "ew_price_24_month_finance", "1099" }, { "ew_price_36_month_finance", "1399" } };
}

// Another booked car, every figure and word of its deal its own, for the customer added after.
QJsonObject otherBookedCar()
{
    return { { "dealname", "H5CJXU - Mere Walker" }, { "dealstage", "checkedin" }, { "vehicle_make", "Toyota" },
        { "vehicle_variant", "Corolla Ascent" }, { "vehicle_year", "2021" }, { "amount", "27450" },
        { "vehicle_location", "Northside Brisbane" }, { "egc__incl_gst_", "27450" }, { "transfer_fee", "41.20" },
        { "motor_vehicle_duty", "823" }, { "registration_fee", "398" }, { "ctp", "402" },
        { "handover_charges", "645" }, { "vehicle_odometer", "38210" }, { "vehicle_fuel_type", "Hybrid" },
        { "vehicle_transmission", "CVT" }, { "vehicle_body_type", "Sedan" },
        { "vehicle_colour", "Eclipse Black" }, { "vehicle_seats", "5" }, { "ew_price_12_month_finance", "749" },
        { "ew_price_24_month_finance", "1149" }, { "ew_price_36_month_finance", "1449" } };
}

// What the bridge passes on to a reader that listens as Orca does: everything but where things
// are drawn and the making and freeing of objects, which it does not ask for.
bool told(const test::HeardEvents::Event& event)
{
    return event.type != QAccessible::LocationChanged && event.type != QAccessible::ObjectCreated
        && event.type != QAccessible::ObjectDestroyed;
}

int toldCount(const test::HeardEvents& heard)
{
    return int(std::count_if(heard.events().begin(), heard.events().end(), told));
}

bool inside(QObject* object, const QQuickItem* ancestor)
{
    for (auto* item = qobject_cast<QQuickItem*>(object); item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// The place of the first focus told on `name`, and of the first message about anything in `part`;
// -1 for none.
qsizetype focusOn(const test::HeardEvents& heard, const QString& name)
{
    const auto& events = heard.events();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].type == QAccessible::Focus && events[i].name == name)
            return qsizetype(i);
    }
    return -1;
}

qsizetype firstAbout(const test::HeardEvents& heard, const QQuickItem* part)
{
    const auto& events = heard.events();
    for (size_t i = 0; i < events.size(); ++i) {
        if (told(events[i]) && inside(events[i].object, part))
            return qsizetype(i);
    }
    return -1;
}

// Recording a customer with no deal yet, on the whole record page. The CRM answers the first deal
// search with the booked car, the next with the other one, once that search's gate opens.
class CheckInPage {
public:
    // Recording a customer with no deal yet, or, `recording` false, not yet recording.
    explicit CheckInPage(bool recording = true)
    {
        fixture.keychain->put(QStringLiteral("hubspot-token"), QStringLiteral("pat-1"));
        const std::vector<fakes::Answer> found {
            FakeHubSpot::searchAnswer({ FakeHubSpot::record(QStringLiteral("9003"), bookedCar()) }),
            FakeHubSpot::searchAnswer({ FakeHubSpot::record(QStringLiteral("9004"), otherBookedCar()) }) };
        fixture.hubspot.handle("POST", FakeHubSpot::dealSearch,
            [gates = gates, asked = std::make_shared<std::atomic<size_t>>(0), found](const fakes::RecordedRequest&) {
                const size_t search = std::min(asked->fetch_add(1), gates.size() - 1);
                gates[search]->wait();
                return found[search];
            });
        session = &fixture.make();
        test::ControllerFixture::settle();
        if (recording)
            session->desk()->bench()->start(std::nullopt, false);
        shown = std::make_unique<test::ScreenWindow>(QStringLiteral("Shell/RecordPage"),
            QVariantMap { { "session", QVariant::fromValue(session) } }, QSize(620, 3000));
    }
    ~CheckInPage()
    {
        for (const auto& gate : gates)
            gate->open();
    }

    QQuickItem* named(const char* name) const { return test::itemNamed(shown->item(), QString::fromLatin1(name)); }
    void type(const char* text)
    {
        for (const char* key = text; *key; ++key)
            QTest::keyClick(&shown->window(), *key);
    }
    // The deal (the one of that id, given one) is on the page, laid out.
    bool dealShown(const QString& id = {}) const
    {
        QQuickItem* deal = named("embeddedDeal");
        QQuickItem* total = deal ? test::itemNamed(deal, QStringLiteral("totalCard")) : nullptr;
        const auto& current = session->desk()->currentDeal();
        return current && (id.isEmpty() || current->id() == id) && total && total->isVisible();
    }

    // The first search's, then the second's.
    const std::vector<std::shared_ptr<test::AnswerGate>> gates { std::make_shared<test::AnswerGate>(),
        std::make_shared<test::AnswerGate>() };
    test::ControllerFixture fixture;
    SessionViewModel* session = nullptr;
    std::unique_ptr<test::ScreenWindow> shown;
};

// The most a check-in or an added customer tells a reader on the bus: no more than a reader takes
// before it drops (more than 50 waiting), so that a line said as the burst begins is said, and the
// next words come soon. A check-in told some 340-390 before, an added customer some 380; now some
// 15-40, as the event loop splits the turns.
constexpr int mostTold = 50;

// A deal reference typed, Space on "Start recording": the customer is checked in as the recording
// starts, and the card and the deal come in. A reader still working through what came before (held
// here, so that nothing depends on which side runs faster) says "Stop recording", once, and drops
// nothing of what it is told.
TEST(RecordPageHeard, StartingWithATypedReferenceSaysStopRecordingThroughTheCheckIn)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    CheckInPage page(false);
    ASSERT_TRUE(page.shown->item()) << page.shown->error();
    QQuickWindow& window = page.shown->window();
    QQuickItem* entry = page.named("manualEntry");
    QQuickItem* button = page.named("recordButton");
    ASSERT_TRUE(entry && button);
    page.session->desk()->setManualEntry(QStringLiteral("R4TWPL"));
    ASSERT_TRUE(readerOn(reader, window, button, entry, QStringLiteral("Start recording")));
    ASSERT_EQ(window.activeFocusItem(), button);
    reader.forget();
    const int before = reader.taken();

    // The recording starts, then the CRM finds the deal.
    reader.hold();
    QTest::keyClick(&window, Qt::Key_Space);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(face);
    ASSERT_TRUE(test::waitUntil([&] { return face->text(QAccessible::Name) == u"Stop recording"; }));
    test::ControllerFixture::settle();
    page.gates[0]->open();
    ASSERT_TRUE(test::waitUntil([&] { return page.dealShown(); }));
    test::ControllerFixture::settle();
    reader.release();
    ASSERT_TRUE(reader.caughtUp());

    EXPECT_EQ(reader.said().count(QStringLiteral("Stop recording")), 1) << reader.said().join(u'|').toStdString();
    EXPECT_EQ(reader.dropped(), QStringList());
    EXPECT_LE(reader.taken() - before, mostTold);
}

// Checked in by Return in the reference box: the box goes and the sales promise takes the
// keyboard, which a reader is told before anything of the car and the deal the page then lays out;
// and it is told little more than the parts that come, each once.
TEST(RecordPageHeard, ACheckInTellsTheNewPlaceFirstAndThePartsThatCameOnce)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    CheckInPage page;
    ASSERT_TRUE(page.shown->item()) << page.shown->error();
    ASSERT_TRUE(test::activate(&page.shown->window()));
    QQuickItem* field = page.named("liveReference");
    ASSERT_TRUE(field && field->isVisible());
    field->forceActiveFocus(Qt::TabFocusReason);
    page.type("R4TWPL");
    page.gates[0]->open();

    test::HeardEvents heard;
    QTest::keyClick(&page.shown->window(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return page.dealShown(); }));
    test::ControllerFixture::settle();

    const qsizetype focus = focusOn(heard, QStringLiteral("Sales promise"));
    ASSERT_GE(focus, 0) << "the promise is never told to have the keyboard";
    for (const char* part : { "carCard", "embeddedDeal" }) {
        SCOPED_TRACE(part);
        const qsizetype first = firstAbout(heard, page.named(part));
        ASSERT_GE(first, 0);
        EXPECT_LT(focus, first) << "the keyboard's new place is told after the page's new parts";
    }
    // Today's page makes some 170 parts a reader is told of as they come: the car's card and the
    // priced deal. Told each part's showing and name once, and little else, a reader hears under
    // 400 messages (a list a closed menu would make, each part hidden then shown again, would be
    // near 500).
    EXPECT_LT(toldCount(heard), 400);
}

// Another customer added by Return in its field: the keyboard goes on to their chip, which a reader
// is told while the CRM is still looking their deal up; the deal of the customer before goes
// without a word, and the new one is told once.
TEST(RecordPageHeard, AnotherCustomerTellsTheirChipFirstAndTheDealThatCameOnce)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    CheckInPage page;
    ASSERT_TRUE(page.shown->item()) << page.shown->error();
    QQuickWindow& window = page.shown->window();
    ASSERT_TRUE(test::activate(&window));
    // The first customer checked in, their deal laid out.
    page.gates[0]->open();
    page.session->desk()->setLiveReference(QStringLiteral("R4TWPL"));
    QQuickItem* checkIn = page.named("checkInButton");
    ASSERT_TRUE(checkIn);
    ASSERT_TRUE(test::waitUntil([&] { return checkIn->isEnabled(); }));
    checkIn->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return page.dealShown(); }));
    test::ControllerFixture::settle();

    // The next customer's search is held.
    QQuickItem* another = page.named("anotherCustomer");
    ASSERT_TRUE(another);
    another->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Space);
    QQuickItem* strip = page.named("customerStrip");
    ASSERT_TRUE(strip);
    QQuickItem* field = test::itemNamed(strip, QStringLiteral("reference"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(test::waitUntil([&] { return field->isVisible() && field->hasActiveFocus(); }));
    page.type("H5CJXU");

    test::HeardEvents heard;
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return focusOn(heard, QStringLiteral("H5CJXU, recording")) >= 0; }))
        << "the new customer's chip is never told to have the keyboard";
    const qsizetype focus = focusOn(heard, QStringLiteral("H5CJXU, recording"));
    page.gates[1]->open();
    ASSERT_TRUE(test::waitUntil([&] {
        return page.session->desk()->bench()->customers().size() == 2 && page.dealShown(QStringLiteral("9004"));
    }));
    test::ControllerFixture::settle();

    const qsizetype first = firstAbout(heard, page.named("embeddedDeal"));
    ASSERT_GE(first, 0);
    EXPECT_LT(focus, first);
    // The deal before went as the customer was added: hidden, each of its parts would be told as
    // hidden, then as shown again as it was freed, some 270 more; with the new deal made as it comes,
    // near 800 in all.
    EXPECT_LT(toldCount(heard), 500);
}

// Checked in by Return in the reference box, or another customer added by Return in theirs (the
// deal before going, theirs coming): a reader on the bus, still working through what came before,
// is told few messages, drops none, and says where the keys went.
TEST(RecordPageHeard, ACheckInAndAnAddedCustomerTellAReaderLittle)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    CheckInPage page;
    ASSERT_TRUE(page.shown->item()) << page.shown->error();
    QQuickWindow& window = page.shown->window();
    page.gates[0]->open();
    page.gates[1]->open();
    const auto told = [&](const char* what, const char* reference, QQuickItem* field, QQuickItem* elsewhere,
                          const QString& fieldName, const std::function<bool()>& done,
                          const std::function<QString()>& said) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(readerOn(reader, window, field, elsewhere, fieldName));
        page.type(reference);
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();
        const int before = reader.taken();
        reader.hold();
        QTest::keyClick(&window, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil(done));
        test::ControllerFixture::settle();
        reader.release();
        ASSERT_TRUE(reader.caughtUp());
        EXPECT_LE(reader.taken() - before, mostTold) << "messages told a reader";
        EXPECT_EQ(reader.dropped(), QStringList());
        EXPECT_TRUE(reader.said().contains(said())) << reader.said().join(u'|').toStdString();
    };

    told("a check-in", "R4TWPL", page.named("liveReference"), page.named("recordButton"),
        QStringLiteral("Deal reference to check in"), [&] { return page.dealShown(); },
        [] { return QStringLiteral("Sales promise"); });
    if (::testing::Test::HasFatalFailure())
        return;

    QQuickItem* another = page.named("anotherCustomer");
    ASSERT_TRUE(another);
    another->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Space);
    QQuickItem* strip = page.named("customerStrip");
    ASSERT_TRUE(strip);
    QQuickItem* field = test::itemNamed(strip, QStringLiteral("reference"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(test::waitUntil([&] { return field->isVisible() && field->hasActiveFocus(); }));
    told("an added customer", "H5CJXU", field, page.named("recordButton"), QStringLiteral("Reference"),
        [&] { return page.session->desk()->bench()->customers().size() == 2 && page.dealShown(QStringLiteral("9004")); },
        // The new customer's chip, by the name it has once their deal is found.
        [&] {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window.activeFocusItem());
            return face ? face->text(QAccessible::Name) : QString();
        });
}

} // namespace
} // namespace kestrove
