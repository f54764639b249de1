#include "controller_test_crm.h"
#include "desk_fixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kestrove {
namespace {

using fakes::FakeBackend;
using fakes::FakeHubSpot;
using test::ControllerFixture;

class CheckIn : public test::DeskTest {
protected:
    void beforeMake() override
    {
        // A signed-in seat's key, which greetings go with.
        fixture.keychain->put("seat-key", "seat-key-1");
        addDeal("101", "B8FNSA - Jo Citizen");
        addDeal("4321", "CX77QP - Al Bloggs");
        fixture.hubspot.script("GET", FakeHubSpot::contactsOfDeal, FakeHubSpot::associations({ "c1" }));
    }

    std::optional<QString> status() const { return session->desk()->checkIn(); }
    bool statusBegins(const QString& text) const
    {
        return ControllerFixture::waitUntil([&] { return status() && status()->startsWith(text); });
    }
    std::vector<fakes::RecordedRequest> dealUpdates() const { return fixture.hubspot.requests("PATCH", FakeHubSpot::deal); }
    std::vector<fakes::RecordedRequest> contactUpdates() const
    {
        return fixture.hubspot.requests("PATCH", FakeHubSpot::contact);
    }
    int greetings() const { return fixture.backend.count("POST", FakeBackend::procedure("greet")); }

    // A recording whose opening clip holds `spoken`, once the recorder has closed it.
    void recordOpening(const QString& spoken)
    {
        fixture.deskSpeech.transcriber->answer(Transcript { { { 0, 3, spoken } }, QStringLiteral("en") });
        session->recorder().setOpeningSeconds(0.2);
        ASSERT_TRUE(session->addCustomer(QString(), true));
        speak(3);
        session->recorder().tick();
        ASSERT_FALSE(session->recorder().openingClipURL().isEmpty());
    }

    // A walk-up recorded until its opening clip is being transcribed; the desk's transcriber holds
    // its answer (an empty opening) until released.
    void recordUntilTheClipIsTaken()
    {
        fixture.deskSpeech.transcriber->hold();
        session->recorder().setOpeningSeconds(0.2);
        ASSERT_TRUE(session->addCustomer(QString(), true));
        speak(3);
        session->recorder().tick();
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return fixture.deskSpeech.transcriber->calls().size() == 1; }));
    }

    // Whether the desk asked the stop of the clip's transcription.
    bool clipStopAsked() const { return fixture.deskSpeech.transcriber->calls().at(0).stop.stop_requested(); }
};

struct TypedRoute {
    const char* name;
    std::function<void(CheckIn&, SessionViewModel&)> type;
    QString dealID;
    QString greeting;
};

class TypedCheckIn : public CheckIn, public ::testing::WithParamInterface<TypedRoute> { };

TEST_P(TypedCheckIn, PutsTheDealOnTheCustomerChecksItInGreetsAndStampsTheArrival)
{
    const TypedRoute& route = GetParam();
    route.type(*this, *session);
    ASSERT_TRUE(statusBegins(QStringLiteral("Checked in ")));
    EXPECT_EQ(status(), QStringLiteral("Checked in ") + route.greeting);
    ASSERT_TRUE(session->desk()->currentDeal());
    EXPECT_EQ(session->desk()->currentDeal()->id(), route.dealID);
    ASSERT_TRUE(bench().current()->deal);
    EXPECT_EQ(bench().current()->deal->id(), route.dealID);

    const std::vector<fakes::RecordedRequest> onDeal = dealUpdates();
    ASSERT_EQ(onDeal.size(), 1u);
    EXPECT_EQ(onDeal[0].path, "/crm/v3/objects/deals/" + route.dealID);
    const QJsonObject properties = onDeal[0].json().value("properties").toObject();
    EXPECT_EQ(properties.value("test_drive_status"), "Checked-In");
    EXPECT_EQ(properties.value("sales_associate_name"), "Sam Reps");
    EXPECT_EQ(properties.value("ticket_owner"), "77");
    const std::vector<fakes::RecordedRequest> onContact = contactUpdates();
    ASSERT_EQ(onContact.size(), 1u);
    EXPECT_EQ(onContact[0].json().value("properties").toObject().value("check_in_walk_in_date").toVariant().toLongLong(),
        fixture.now.toMSecsSinceEpoch());
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return greetings() == 1; }));
    const QJsonObject greeted = fixture.backend.requests("POST", FakeBackend::procedure("greet"))[0].json();
    EXPECT_EQ(greeted.value("deal"), route.dealID);
}

INSTANTIATE_TEST_SUITE_P(Routes, TypedCheckIn,
    ::testing::Values(
        TypedRoute { "typed_before_recording",
            [](CheckIn&, SessionViewModel& session) {
                session.desk()->setManualEntry(QStringLiteral(" b8fnsa "));
                session.toggleRecording();
            },
            "101", "Jo Citizen" },
        TypedRoute { "typed_during_recording",
            [](CheckIn& test, SessionViewModel& session) {
                ASSERT_TRUE(session.addCustomer(QString(), false));
                session.desk()->setLiveReference(QStringLiteral("  b8fnsa\n"));
                session.attachTypedReference();
                // Until the CRM answers, the desk says what it is doing.
                EXPECT_EQ(session.desk()->checkIn(), QStringLiteral("Checking in B8FNSA…"));
                EXPECT_EQ(session.desk()->liveReference(), "");
                EXPECT_EQ(test.customer(session.bench().currentID())->reference, "b8fnsa");
            },
            "101", "Jo Citizen" },
        TypedRoute { "deal_number",
            [](CheckIn&, SessionViewModel& session) { ASSERT_TRUE(session.addCustomer(QStringLiteral("4321"), false)); },
            "4321", "Al Bloggs" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckIn, ACustomerAlreadyWaitingOnTheFloorIsNotStampedAsArrivingAgain)
{
    session->floor()->setWaiting({ WaitingCustomer { "101", "B8FNSA", std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, fixture.now, std::nullopt, std::nullopt } });
    ASSERT_TRUE(session->addCustomer(QStringLiteral("B8FNSA"), false));
    ASSERT_TRUE(statusBegins(QStringLiteral("Checked in ")));
    ASSERT_EQ(contactUpdates().size(), 1u);
    const QJsonObject stamped = contactUpdates()[0].json().value("properties").toObject();
    EXPECT_FALSE(stamped.contains("check_in_walk_in_date"));
    EXPECT_EQ(stamped.value("sales_associate_"), "77");
}

struct UnsettledCase {
    const char* name;
    QString typed;
    std::function<void(ControllerFixture&)> arrange;
    QString status; // the whole line
};

class UnsettledCheckIn : public CheckIn, public ::testing::WithParamInterface<UnsettledCase> { };

// A reference that names no single deal says so; a CRM that could not be asked says that instead,
// once, so that the rep does not retype a right reference.
TEST_P(UnsettledCheckIn, ChecksNothingInAndSaysWhy)
{
    const UnsettledCase& c = GetParam();
    c.arrange(fixture);
    ASSERT_TRUE(session->addCustomer(c.typed, false));
    ASSERT_TRUE(ControllerFixture::waitUntil(
        [&] { return status() && !status()->startsWith(QStringLiteral("Checking in ")); }));
    EXPECT_EQ(status(), c.status);
    EXPECT_TRUE(dealUpdates().empty());
    EXPECT_EQ(session->desk()->currentDeal(), std::nullopt);
    EXPECT_EQ(bench().current()->deal, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Answers, UnsettledCheckIn,
    ::testing::Values(UnsettledCase { "no_match", "zz99zz", [](ControllerFixture&) {}, "Couldn't find ZZ99ZZ" },
        UnsettledCase { "no_single_deal", "b8fnxx", [](ControllerFixture&) {}, "Couldn't find B8FNXX" },
        UnsettledCase { "no_such_deal_number", "9876", [](ControllerFixture&) {}, "Couldn't find 9876" },
        UnsettledCase { "search_failed", "b8fnsa",
            [](ControllerFixture& fixture) {
                fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(400, "Bad search"));
            },
            "HubSpot returned 400: Bad search" },
        UnsettledCase { "deal_read_failed", "5555",
            [](ControllerFixture& fixture) {
                fixture.hubspot.script("GET", FakeHubSpot::deal, FakeHubSpot::error(400, "Bad request"));
            },
            "HubSpot returned 400: Bad request" },
        UnsettledCase { "crm_unreachable", "b8fnsa",
            [](ControllerFixture& fixture) {
                fixture.hubspot.script("POST", FakeHubSpot::dealSearch, fakes::Answer::dropped());
            },
            "Could not reach HubSpot: Connection closed" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckIn, ADealFoundAfterTheRepMovedOnGoesOnItsCustomerAndNotOnTheDesk)
{
    // Shared with the fake's thread, which may still ask it as the test ends (the fake outlives
    // the test's body).
    const auto search = std::make_shared<test::AnswerGate>();
    fixture.hubspot.setGate([search](const fakes::RecordedRequest& request) -> std::optional<fakes::Answer> {
        if (request.method == "POST")
            search->wait();
        return std::nullopt;
    });
    ASSERT_TRUE(session->addCustomer(QStringLiteral("B8FNSA"), false));
    const QUuid first = bench().currentID();
    const bool second = session->addCustomer(QString(), true);
    search->open();
    ASSERT_TRUE(second);
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return customer(first) && customer(first)->deal; }));
    EXPECT_EQ(customer(first)->deal->id(), "101");
    // The walk-up being recorded has no deal, and nothing says it was checked in.
    EXPECT_EQ(session->desk()->currentDeal(), std::nullopt);
    EXPECT_EQ(status(), std::nullopt);
}

TEST_F(CheckIn, ACheckInTheCRMRefusesKeepsTheDealOnTheCustomerButIsNeverShownAsDone)
{
    fixture.hubspot.script("PATCH", FakeHubSpot::deal, FakeHubSpot::error(400, "Property values were not valid"));
    ASSERT_TRUE(session->addCustomer(QStringLiteral("B8FNSA"), false));
    ASSERT_TRUE(statusBegins(QStringLiteral("Couldn't check in: ")));
    EXPECT_GT(status()->size(), QStringLiteral("Couldn't check in: ").size());
    EXPECT_FALSE(status()->contains(QStringLiteral("Checked in")));
    // The visit still files on the deal.
    ASSERT_TRUE(bench().current()->deal);
    EXPECT_EQ(bench().current()->deal->id(), "101");
    ControllerFixture::settle();
    EXPECT_EQ(greetings(), 0);
}

TEST_F(CheckIn, WithoutATokenATypedReferenceStaysOnTheCustomerAndNothingIsAsked)
{
    session->readiness()->setHubSpotToken(QString());
    ASSERT_TRUE(session->addCustomer(QString(), false));
    session->desk()->setLiveReference(QStringLiteral("b8fnsa"));
    session->attachTypedReference();
    ControllerFixture::settle();
    EXPECT_EQ(customer(bench().currentID())->reference, "b8fnsa");
    EXPECT_EQ(status(), std::nullopt);
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::dealSearch), 0);
}

class TypedCheckInWhileListening;

struct TypedWhileListening {
    const char* name;
    // Starts recording with the opening clip at 0.2 s, and has the typed check-in of Jo Citizen
    // land before the clip is taken or while it is transcribed.
    std::function<void(TypedCheckInWhileListening&, SessionViewModel&)> record;
    size_t transcriptions;
    bool stopsTheClip; // the clip's transcription is asked to stop before it has answered
};

class TypedCheckInWhileListening : public CheckIn, public ::testing::WithParamInterface<TypedWhileListening> {
public:
    using CheckIn::recordUntilTheClipIsTaken;
    using CheckIn::statusBegins;
};

// The customer checked in by a typed reference is listened for no more: its opening is not
// transcribed, or its transcription is stopped and what it gave dropped, and the desk keeps saying
// whom it checked in.
TEST_P(TypedCheckInWhileListening, EndsTheListening)
{
    GetParam().record(*this, *session);
    ASSERT_FALSE(HasFatalFailure());
    if (GetParam().transcriptions > 0) {
        EXPECT_EQ(clipStopAsked(), GetParam().stopsTheClip);
    }
    fixture.deskSpeech.transcriber->release();
    ControllerFixture::settle();
    EXPECT_EQ(fixture.deskSpeech.transcriber->calls().size(), GetParam().transcriptions);
    EXPECT_EQ(status(), QStringLiteral("Checked in Jo Citizen"));
    EXPECT_EQ(dealUpdates().size(), 1u);
    EXPECT_EQ(session->desk()->checkedInDeal, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Moments, TypedCheckInWhileListening,
    ::testing::Values(
        TypedWhileListening { "before_the_clip",
            [](TypedCheckInWhileListening& test, SessionViewModel& session) {
                session.recorder().setOpeningSeconds(0.2);
                ASSERT_TRUE(session.addCustomer(QStringLiteral("B8FNSA"), false));
                ASSERT_TRUE(test.statusBegins(QStringLiteral("Checked in ")));
                test.speak(3);
                session.recorder().tick();
                ASSERT_FALSE(session.recorder().openingClipURL().isEmpty());
            },
            0, false },
        TypedWhileListening { "while_the_clip_is_transcribed",
            [](TypedCheckInWhileListening& test, SessionViewModel& session) {
                test.recordUntilTheClipIsTaken();
                session.desk()->setLiveReference(QStringLiteral("b8fnsa"));
                session.attachTypedReference();
                ASSERT_TRUE(test.statusBegins(QStringLiteral("Checked in ")));
            },
            1, true },
        // The walk-up's clip is still transcribed when the rep starts the next customer by a
        // reference: the walk-up is still at the desk, but what its opening gave is not said of
        // the customer in hand.
        TypedWhileListening { "another_customer_started_by_reference",
            [](TypedCheckInWhileListening& test, SessionViewModel& session) {
                test.recordUntilTheClipIsTaken();
                ASSERT_TRUE(session.addCustomer(QStringLiteral("B8FNSA"), false));
                ASSERT_TRUE(test.statusBegins(QStringLiteral("Checked in ")));
            },
            1, false }),
    [](const auto& info) { return std::string(info.param.name); });

// The clip of a customer checked in by a typed reference stays unheard, also once the customer
// has left and the recorder has stopped.
TEST_F(CheckIn, TheClipOfACustomerCheckedInByReferenceIsNotHeardWhenTheyLeave)
{
    session->recorder().setOpeningSeconds(0.2);
    ASSERT_TRUE(session->addCustomer(QStringLiteral("B8FNSA"), false));
    ASSERT_TRUE(statusBegins(QStringLiteral("Checked in ")));
    speak(3);
    session->recorder().tick();
    ASSERT_FALSE(session->recorder().openingClipURL().isEmpty());
    ControllerFixture::settle();
    session->finish(bench().currentID());
    ASSERT_TRUE(queuedCount(1));
    ControllerFixture::settle();
    EXPECT_TRUE(fixture.deskSpeech.transcriber->calls().empty());
    EXPECT_EQ(status(), std::nullopt);
}

// A customer who leaves while their opening clip is transcribed is checked in no more from it: the
// visit files on its deal from its whole recording, and the clip's transcription stops.
TEST_F(CheckIn, TheClipOfACustomerWhoLeavesIsHeardNoMore)
{
    recordUntilTheClipIsTaken();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(clipStopAsked());
    session->finish(bench().currentID());
    EXPECT_TRUE(clipStopAsked());
    ASSERT_TRUE(queuedCount(1));
    fixture.deskSpeech.transcriber->release();
    ControllerFixture::settle();
}

struct OpeningCase {
    const char* name;
    QString spoken;
    QString status;
    bool checksIn;
};

class Openings : public CheckIn {
protected:
    void beforeMake() override
    {
        CheckIn::beforeMake();
        for (const char* name : { "B8FN11 - Ann Ames", "B8FN22 - Ben Bose", "B8FN33 - Cy Cole" })
            addDeal(QString::fromUtf8(name).left(6), QString::fromUtf8(name));
        // Nothing written in the opening: the model hears nothing either.
        fixture.engine.setScript(QJsonObject { { "chat",
            QJsonArray { QJsonObject { { "content",
                R"({"reference_phrase": null, "deal_phrase": null, "phone_phrase": null, "confidence": 0})" } } } } });
    }
};

class OpeningClip : public Openings, public ::testing::WithParamInterface<OpeningCase> { };

TEST_P(OpeningClip, ChecksInOnlyOnADealItIsSureOf)
{
    const OpeningCase& opening = GetParam();
    recordOpening(opening.spoken);
    ASSERT_TRUE(statusBegins(opening.status.left(8)));
    EXPECT_EQ(status(), opening.status);
    ASSERT_EQ(fixture.deskSpeech.transcriber->calls().size(), 1u);
    EXPECT_EQ(fixture.deskSpeech.transcriber->calls()[0].path, session->recorder().openingClipURL());
    // The opening's check-in is the desk's own: the customer's deal is left to filing.
    EXPECT_EQ(session->desk()->currentDeal(), std::nullopt);
    EXPECT_FALSE(bench().current()->deal);
    if (opening.checksIn) {
        ASSERT_EQ(dealUpdates().size(), 1u);
        EXPECT_EQ(dealUpdates()[0].path, "/crm/v3/objects/deals/101");
        ASSERT_TRUE(session->desk()->checkedInDeal);
        EXPECT_EQ(session->desk()->checkedInDeal->id(), "101");
    } else {
        EXPECT_TRUE(dealUpdates().empty());
        EXPECT_EQ(session->desk()->checkedInDeal, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Openings, OpeningClip,
    ::testing::Values(OpeningCase { "resolved", "Okay, recording. Deal B8FNSA. Right, take a seat.",
                          "Checked in Jo Citizen", true },
        OpeningCase { "ambiguous", "Okay, recording. Deal B8FNQX. Right, take a seat.",
            "Heard \"B8FNQX\" — you'll pick the deal at the end", false },
        OpeningCase { "no_match", "Okay, recording. Deal QQ42RT. Right, take a seat.",
            "No deal in HubSpot matches QQ42RT — heard \"QQ42RT\".", false },
        OpeningCase { "nothing_heard", "So what brings you in today?", "Listening for the deal reference", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Openings, NothingHeardAsksTheCRMNothing)
{
    recordOpening(QStringLiteral("So what brings you in today?"));
    ASSERT_TRUE(statusBegins(QStringLiteral("Listening")));
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::dealSearch), 0);
}

TEST_F(Openings, OnceADealIsCheckedInNoLaterClipIsHeard)
{
    recordOpening(QStringLiteral("Deal B8FNSA, take a seat."));
    ASSERT_TRUE(statusBegins(QStringLiteral("Checked in ")));
    fixture.deskSpeech.transcriber->answer(Transcript { { { 0, 3, QStringLiteral("Deal B8FN22.") } }, QStringLiteral("en") });
    ASSERT_TRUE(session->addCustomer(QString(), true));
    speak(3);
    session->recorder().tick();
    ControllerFixture::settle();
    EXPECT_EQ(fixture.deskSpeech.transcriber->calls().size(), 1u);
}

} // namespace
} // namespace kestrove
