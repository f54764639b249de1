#include "notes/extraction_passes.h"
#include "notes/vehicle_roster.h"
#include "scripted_model.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::ModelReply;
using fakes::ScriptedModel;
using Role = Vehicle::Role;

Vehicle car(const char* description, Role role, std::optional<QString> mileage = std::nullopt,
    std::optional<QString> notes = std::nullopt)
{
    return { QString::fromUtf8(description), role, std::move(mileage), std::move(notes) };
}

TEST(RosterPrompt, IsTheFixedText)
{
    EXPECT_EQ(QCryptographicHash::hash(VehicleRoster::prompt().toUtf8(), QCryptographicHash::Sha256).toHex(),
        QByteArray("2531a752ff135e6cc15b23244d062b0b2e759b20f622f14f0d896c9f4c33a213"));
}

TEST(Vehicle, LineAndStoredForm)
{
    const Vehicle rav = car("white 2019 RAV4", Role::tradingIn, QStringLiteral("85,000 km"));
    EXPECT_EQ(rav.line(), QStringLiteral("white 2019 RAV4 — trading in, 85,000 km"));
    EXPECT_EQ(car("Ute", Role::other, QString(), QStringLiteral("the neighbour's")).line(),
        QStringLiteral("Ute — not part of this deal (the neighbour's)"));
    EXPECT_EQ(car("Golf", Role::keeping, std::nullopt, QString()).line(), QStringLiteral("Golf — keeping"));

    EXPECT_EQ(rav.toJson(),
        test::props(R"({"description": "white 2019 RAV4", "role": "tradingIn", "mileage": "85,000 km"})"));
    EXPECT_EQ(Vehicle::fromJson(rav.toJson()), rav);
    EXPECT_THROW(Vehicle::fromJson(test::props(R"({"description": "Golf", "role": "trading in"})")),
        StoredJson::FormatError);
}

TEST(RosterSections, CutAtFullStops)
{
    const QString text = QStringLiteral("  One two.  Three four five. Six.");
    // Long enough: the text itself, untrimmed.
    EXPECT_EQ(VehicleRoster::sections(text, 200), QStringList { text });
    EXPECT_EQ(VehicleRoster::sections(text, 33), QStringList { text });
    // "One two. " is 9 characters; adding "Three four five. " (17) would pass 22.
    EXPECT_EQ(VehicleRoster::sections(text, 22),
        (QStringList { QStringLiteral("One two. "), QStringLiteral("Three four five. Six. ") }));
    // A sentence longer than the size stands alone; a point between two digits is a decimal point,
    // not a full stop.
    EXPECT_EQ(VehicleRoster::sections(QStringLiteral("It has a 3.5 litre engine and more"), 5),
        (QStringList { QStringLiteral("It has a 3.5 litre engine and more. ") }));
    EXPECT_EQ(VehicleRoster::sections(QStringLiteral("Finance at 7.5% over 5 years. It was $1.5k.Then tea."), 10),
        (QStringList { QStringLiteral("Finance at 7.5% over 5 years. "), QStringLiteral("It was $1.5k. "),
            QStringLiteral("Then tea. ") }));
    // No full stop at all: one trimmed section with ". " added.
    EXPECT_EQ(VehicleRoster::sections(QStringLiteral(" no stops here "), 4), QStringList { QStringLiteral("no stops here. ") });
    EXPECT_TRUE(VehicleRoster::sections(QStringLiteral("... . ."), 2).isEmpty());
    // Lengths are characters as a reader sees them: an accented letter written as two code points is one.
    const QString accented = QStringLiteral("Cafe\u0301 ok. Yes.");
    EXPECT_EQ(VehicleRoster::sections(accented, 13), QStringList { accented });
}

struct Roster : ::testing::Test {
    std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();

    std::vector<Vehicle> roster(const QString& text, qsizetype size = 16000)
    {
        return test::await(VehicleRoster { model }.vehicles(text, size));
    }
};

TEST_F(Roster, OneQuestionForAShortText)
{
    model->script({}, R"({"vehicles": [
        {"description": "  white 2019 RAV4 ", "role": " Trade-In\t", "mileage": "85,000 km", "notes": null},
        {"description": "   ", "role": "considering"},
        {"description": "Corolla", "role": "looking at", "mileage": "N/A", "notes": " none "},
        {"description": "Hilux", "role": "sold", "notes": "the brother's"},
        {"description": "Ranger", "role": "Selling privately", "mileage": "  "},
        {"description": "Camry", "role": "trading\n"},
        {"description": "Kona"}
    ]})");
    const QString text = QStringLiteral("  We looked at cars. No full stop at the end ");
    EXPECT_EQ(roster(text),
        (std::vector<Vehicle> { car("white 2019 RAV4", Role::tradingIn, QStringLiteral("85,000 km")),
            car("Corolla", Role::considering), car("Hilux", Role::other, std::nullopt, QStringLiteral("the brother's")),
            car("Ranger", Role::keeping), car("Camry", Role::other), car("Kona", Role::other) }));
    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].system, VehicleRoster::prompt());
    EXPECT_EQ(calls[0].user, QStringLiteral("Transcript:\n\n") + text);
    EXPECT_TRUE(calls[0].expectsJSON);
}

TEST_F(Roster, SectionsAreAskedInOrderAndMerged)
{
    model->script({}, { R"({"vehicles": [
                            {"description": "2019 RAV4", "role": "considering", "mileage": "40,000"},
                            {"description": "VW Golf", "role": "keeping"},
                            {"description": "ute", "role": "other"},
                            {"description": "a 4WD", "role": "other"}]})",
                          R"({"vehicles": [
                            {"description": "2021 RAV4", "role": "trading in", "mileage": "12,000", "notes": "hers"},
                            {"description": "Golf, VW", "role": "considering"},
                            {"description": "a GT", "role": "considering"}]})",
                          R"({"vehicles": null})" });
    const std::vector<Vehicle> merged
        = roster(QStringLiteral("First part of the talk. Second part of it. Third and last."), 25);
    EXPECT_EQ(model->count(), 3);
    const auto calls = model->calls();
    EXPECT_EQ(calls[1].user, QStringLiteral("Transcript:\n\nSecond part of it. "));
    // RAV4s share the key "rav": trading in wins, the first description (equal length) and mileage
    // stay, the notes come from the second. "VW Golf" and "Golf, VW" share "golf": the longer
    // description wins. Descriptions without a word of three letters share the empty key.
    EXPECT_EQ(merged,
        (std::vector<Vehicle> { car("2019 RAV4", Role::tradingIn, QStringLiteral("40,000"), QStringLiteral("hers")),
            car("Golf, VW", Role::considering), car("ute", Role::other), car("a 4WD", Role::considering) }));
}

TEST_F(Roster, AFailingSectionFailsTheRoster)
{
    model->script({}, { R"({"vehicles": []})", ModelReply::badResponse(), R"({"vehicles": []})" });
    EXPECT_THROW(roster(QStringLiteral("One. Two. Three."), 4), LanguageModelError);
    EXPECT_EQ(model->count(), 2);
}

TEST_F(Roster, RepliesOfTheWrongTypeFailTheQuestion)
{
    for (const char* reply : { R"({"vehicles": [{"description": "Golf", "mileage": 85000}]})",
             R"({"vehicles": "Golf"})", R"({"vehicles": ["Golf"]})", R"({"vehicles": [{"description": 7}]})",
             R"(no json here)" }) {
        model->script({}, reply);
        try {
            roster(QStringLiteral("A visit."));
            ADD_FAILURE() << reply;
        } catch (const LanguageModelError& error) {
            EXPECT_EQ(error.kind(), LanguageModelError::Kind::unparseable) << reply;
        }
    }
    model->script({}, R"({"other": 1})");
    EXPECT_TRUE(roster(QStringLiteral("A visit.")).empty());
}

TEST(RosterBrief, ListsOursThenTheCarsToLeaveOut)
{
    EXPECT_EQ(ExtractionPasses::rosterBrief({}), QString());
    const std::vector<Vehicle> roster { car("white 2019 RAV4", Role::tradingIn, QStringLiteral("85,000 km")),
        car("Ute", Role::other, QStringLiteral("200,000"), QStringLiteral("brother's")),
        car("Corolla Ascent", Role::considering, std::nullopt, QStringLiteral("red")) };
    EXPECT_EQ(ExtractionPasses::rosterBrief(roster),
        QStringLiteral("The cars in this visit, already worked out. Use these exact descriptions:\n"
                       "- white 2019 RAV4 — trading in, 85,000 km\n"
                       "- Corolla Ascent — considering (red)\n\n"
                       "These came up but are nothing to do with this deal — a relative's car, another customer's, "
                       "or a conversation at the next desk. Never attach a figure, a mileage or a next step to them, "
                       "and do not mention them:\n"
                       "- Ute"));
    EXPECT_TRUE(ExtractionPasses::rosterBrief({ car("Ute", Role::other) })
                    .startsWith(QStringLiteral("The cars in this visit, already worked out. Use these exact "
                                               "descriptions:\n\n\nThese came up")));
}

} // namespace
} // namespace kestrove
