/*
 * Tests the builder's model together with the session's build state. The usual path is a round
 * trip: the model lists choices, a chosen value goes back through the model to become a record,
 * the build takes that record, and the model then shows the new state. Build and model share one
 * session, so a change to the build or to the desk's deal is read back through the model without
 * passing it on by hand.
 */
#include "builder_model.h"
#include "choices.h"
#include "deals.h"

#include "controller_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::pricedDeal;

// The order of the members matters: session and build are references set from the fixture above
// them, and the model, declared last, is destroyed before the session it was given.
class Model : public ::testing::Test {
protected:
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    BuildState& build = *session.build();
    BuilderModel model;

    void SetUp() override { model.setSession(&session); }

    // A name that is not listed gives an empty map, whose values read as null and false.
    QVariantMap category(const QString& name) const
    {
        for (const QVariant& row : model.categories()) {
            if (row.toMap().value("name").toString() == name)
                return row.toMap();
        }
        return {};
    }

    // Wraps the bundle in the record type that chooseBundle() takes. An unknown name gives an
    // invalid value, the same thing that stands for no bundle.
    QVariant bundleNamed(const QString& name) const
    {
        for (const VASBundle& bundle : VASBundle::all()) {
            if (bundle.name == name)
                return QVariant::fromValue(BundleRecord(bundle));
        }
        return {};
    }
};

TEST_F(Model, APickedOptionGoesBehindTheBundleThatCoversItAndComesBack)
{
    build.setBuilderDeal(pricedDeal("1", "AB123 - Kim", 20000));
    // Option values join category and name with a bar, so the same option name in two categories
    // stays distinct.
    build.chooseOption("Tint", model.option("Tint", "Tint|Ceramic"));
    EXPECT_EQ(category("Tint").value("value"), "Tint|Ceramic");
    EXPECT_FALSE(category("Tint").value("covered").toBool());

    build.chooseBundle(bundleNamed("Lumen Pack"));
    EXPECT_TRUE(category("Tint").value("covered").toBool());
    EXPECT_EQ(category("Tint").value("value"), "Tint|Ceramic"); // still chosen, unseen
    EXPECT_EQ(model.bundleSaving(), QStringLiteral("saving $395"));

    // A click on the chosen card leaves none chosen; on another it moves the choice.
    EXPECT_FALSE(model.bundleAfterClick("Lumen Pack").isValid());
    // Lumen Pack is still chosen here, so clicking another card replaces it. The same click
    // repeated below returns an invalid value, and choosing that clears the bundle.
    build.chooseBundle(model.bundleAfterClick("Cobalt Armor"));
    ASSERT_TRUE(build.chosenBundle());
    EXPECT_EQ(build.chosenBundle()->name, "Cobalt Armor");
    build.chooseBundle(model.bundleAfterClick("Cobalt Armor"));
    EXPECT_FALSE(build.chosenBundle());
    EXPECT_FALSE(category("Tint").value("covered").toBool());
    EXPECT_EQ(model.bundleSaving(), QString());

    // "None" takes the category out of the dictionary.
    build.chooseOption("Tint", model.option("Tint", QVariant::fromValue(nullptr)));
    EXPECT_FALSE(build.chosenOptions().contains("Tint"));
    EXPECT_TRUE(category("Tint").value("value").isNull());
}

TEST_F(Model, ACategoryIsCoveredByItsFirstOptionOnly)
{
    // "Fullcover Shield" pays for interior and exterior protection: the first option is exterior.
    build.chooseBundle(bundleNamed("Fullcover Shield"));
    EXPECT_TRUE(category("Protection").value("covered").toBool());
    EXPECT_FALSE(category("Dashcam").value("covered").toBool());
    // Plates are never covered, and priced as bare digits.
    const QVariantList plates = model.platesChoices();
    EXPECT_EQ(plates.first().toMap().value("label"), "None");
    EXPECT_TRUE(plates.first().toMap().value("value").isNull());
}

TEST_F(Model, TheCoverPickersOfferWhatTheDealCarries)
{
    EXPECT_TRUE(model.warrantyChoices().isEmpty()); // no deal
    HubSpotDeal deal = pricedDeal("1", "AB123 - Kim", 20000);
    build.setBuilderDeal(deal);
    // A deal is loaded now, but it carries no warranty terms, so there is still nothing to pick.
    // Servicing differs: it falls back to the catalogue.
    EXPECT_TRUE(model.warrantyChoices().isEmpty()); // "Priced per car …"
    const QVariantList servicing = model.servicingChoices();
    ASSERT_EQ(servicing.size(), 17); // "None", then the catalogue's sixteen
    EXPECT_EQ(servicing[1].toMap().value("label"), "1 service · 12 months · cat 1 — $399");

    deal.driveAway.warrantyTerms = { DriveAway::Term("3 years", 36, 1299.99) };
    // The deal is set again so that the build takes the changed terms.
    build.setBuilderDeal(deal);
    const QVariantList warranty = model.warrantyChoices();
    ASSERT_EQ(warranty.size(), 2);
    // The label drops the cents, but the chosen term keeps the full 1299.99 for the quote.
    EXPECT_EQ(warranty[1].toMap().value("label"), "3 years — $1,299");
    build.chooseWarranty(model.warrantyTerm(warranty[1].toMap().value("value")));
    ASSERT_TRUE(build.warranty());
    EXPECT_EQ(build.warranty()->price, 1299.99);
    // Position 0 is "None", so the only term is found at 1.
    EXPECT_EQ(Choices::indexOf(warranty, model.warrantyValue()), 1);
    EXPECT_EQ(model.quote().added.front().name, "Warranty");

    build.chooseWarranty(model.warrantyTerm(QVariant::fromValue(nullptr)));
    EXPECT_FALSE(build.warranty());
    EXPECT_TRUE(model.warrantyValue().isNull());
}

TEST_F(Model, AChosenTermShowsChosenOnlyWhereTheDealOffersTheWholeTerm)
{
    // Pointers to members let one body run for both pickers. The two differ in the deal's list of
    // terms, the model's functions and the build's getter.
    const struct {
        const char* name;
        std::vector<DriveAway::Term> DriveAway::*terms;
        QVariantList (BuilderModel::*choices)() const;
        QVariant (BuilderModel::*value)() const;
        QVariant (BuilderModel::*term)(const QVariant&) const;
        const std::optional<DriveAway::Term>& (BuildState::*chosen)() const;
    } pickers[] = {
        { "warranty", &DriveAway::warrantyTerms, &BuilderModel::warrantyChoices, &BuilderModel::warrantyValue,
            &BuilderModel::warrantyTerm, &BuildState::warranty },
        { "servicing", &DriveAway::servicingTerms, &BuilderModel::servicingChoices, &BuilderModel::servicingValue,
            &BuilderModel::servicingTerm, &BuildState::servicing },
    };
    for (const auto& p : pickers) {
        SCOPED_TRACE(p.name);
        // Starts each pass without the deal and the term that the pass before left chosen.
        session.clearTheBuild();
        HubSpotDeal first = pricedDeal("1", "AB123 - Kim", 20000);
        (first.driveAway.*p.terms) = { DriveAway::Term("3 years", 36, 1099) };
        build.setBuilderDeal(first);
        const QVariant chosen = (model.*p.choices)()[1].toMap().value("value");
        const QVariant term = (model.*p.term)(chosen);
        // The table holds no pointer for choosing, so the branch picks the setter by comparing the
        // list of terms.
        if (p.terms == &DriveAway::warrantyTerms)
            build.chooseWarranty(term);
        else
            build.chooseServicing(term);
        EXPECT_EQ(Choices::indexOf((model.*p.choices)(), (model.*p.value)()), 1);

        // Another car's "3 years" costs more: the quote still prices the chosen term, so the
        // picker shows nothing chosen rather than the other price.
        HubSpotDeal second = pricedDeal("2", "CD456 - Lee", 30000);
        (second.driveAway.*p.terms) = { DriveAway::Term("3 years", 36, 1299), DriveAway::Term("5 years", 60, 1899) };
        build.setBuilderDeal(second);
        // Name and months agree with the second car's first term and only the price differs, 1099
        // against 1299, which is enough for no match.
        EXPECT_EQ(Choices::indexOf((model.*p.choices)(), (model.*p.value)()), -1);
        ASSERT_TRUE((build.*p.chosen)());
        EXPECT_EQ((build.*p.chosen)()->price, 1099);
        // A value from the first car is not this car's term.
        EXPECT_FALSE((model.*p.term)(chosen).isValid());

        const QVariant offered = (model.*p.choices)()[1].toMap().value("value");
        // Picking the same row anew takes the price of the car now loaded.
        EXPECT_EQ((model.*p.term)(offered).value<TermRecord>().record->price, 1299);
    }
}

TEST_F(Model, TheDealAndItsPlaceholderFollowTheLoadedThenTheDesksDeal)
{
    EXPECT_FALSE(model.hasDeal());
    EXPECT_EQ(model.referencePlaceholder(), "Deal reference, appointment or stock number");
    // The spy has to exist before the desk's deal changes, or that signal would be missed. At
    // least one is asked for, since a single change may signal more than once.
    QSignalSpy changed(&model, &BuilderModel::changed);
    session.desk()->setCurrentDeal(pricedDeal("2", "CD456 - Lee", 30000));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.vehicle().value("reference"), "CD456");
    EXPECT_EQ(model.referencePlaceholder(), "Pricing a different car? Reference here");
    // The desk still holds its deal, but the one loaded in the builder goes first.
    build.setBuilderDeal(pricedDeal("1", "AB123 - Kim", 20000));
    EXPECT_EQ(model.vehicle().value("reference"), "AB123");
    EXPECT_EQ(model.vehicle().value("customer"), "Kim");
    EXPECT_EQ(model.vehicle().value("egc"), "$20,000");
}

TEST_F(Model, TypedAmountsReachTheTotalAndTheShareOnlyThePay)
{
    build.setBuilderDeal(pricedDeal("1", "AB123 - Kim", 30000));
    EXPECT_EQ(model.total().value("driveAway"), "$30,000");
    build.setWorksheetAmount(0, 5000); // Trade-in
    // 30,000 less the trade-in of 5,000.
    EXPECT_EQ(model.total().value("driveAway"), "$25,000");
    EXPECT_TRUE(model.worksheet()[0].toMap().value("comesOff").toBool());
    build.setWorksheetAmount(1, -200); // Discount, a credit whatever its sign
    // 25,000 less 200: typing the discount as a negative does not add it to the price.
    EXPECT_EQ(model.driveAway(), 24800);
    EXPECT_FALSE(model.worksheet()[1].toMap().value("comesOff").toBool());

    // Created after the amounts are in, so it counts only the signal that the share sends.
    QSignalSpy earnings(&model, &BuilderModel::earningsChanged);
    EXPECT_EQ(model.earnings().value("pay"), "$25");
    model.setShare(0.125);
    EXPECT_EQ(earnings.count(), 1);
    EXPECT_EQ(model.earnings().value("share"), "12.5%");
    EXPECT_EQ(model.earnings().value("pay"), "$31");
    EXPECT_EQ(model.total().value("driveAway"), "$24,800"); // the share changes no other figure
}

TEST(BuilderModel, ALoadableReferenceHoldsMoreThanSpacesAndTabs)
{
    EXPECT_FALSE(BuilderModel::loadable(""));
    // Spaces and tabs are trimmed before the check for an empty text, so a reference made of these
    // alone cannot be loaded.
    EXPECT_FALSE(BuilderModel::loadable(" \t "));
    EXPECT_TRUE(BuilderModel::loadable(" ab12 "));
    EXPECT_TRUE(BuilderModel::loadable("\n")); // line breaks are not trimmed here
}

} // namespace
} // namespace kestrove
