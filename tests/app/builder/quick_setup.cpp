// One controller on the fakes for the builder's QML tests, and a fixture to set its build: the
// desk's deal, the loaded deal, the compared cars, and what the fake CRM finds next.

#include "controller_fixture.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include <memory>

namespace kestrove::test {

namespace {

class BuilderFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)

public:
    BuilderFixture()
    {
        fixture_.keychain->put("hubspot-token", "pat-1");
        fixture_.make();
        ControllerFixture::settle();
    }

    QObject* session() const { return fixture_.session.get(); }

    // Every test starts on an empty build: no deal, no cars, nothing chosen or typed.
    Q_INVOKABLE void reset()
    {
        BuildState& build = *fixture_.session->build();
        build.setBuilderDeal(std::nullopt);
        build.setCompared({});
        build.setBuilderProblem(std::nullopt);
        build.leaveComparison();
        fixture_.session->desk()->setCurrentDeal(std::nullopt);
        fixture_.session->clearTheBuild();
        fixture_.hubspot.script("POST", fakes::FakeHubSpot::dealSearch, fakes::FakeHubSpot::searchAnswer({}));
    }

    // The desk's customer has a deal "<name>" priced at `egc`.
    Q_INVOKABLE void seatCustomer(const QString& id, const QString& name, double egc)
    {
        fixture_.session->desk()->setCurrentDeal(deal(id, name, egc));
    }

    // The builder has a deal "<name>" loaded, priced at `egc`.
    Q_INVOKABLE void loadDeal(const QString& id, const QString& name, double egc)
    {
        fixture_.session->build()->setBuilderDeal(deal(id, name, egc));
    }

    // The comparison has the deal "<name>" priced at `egc` added at its end.
    Q_INVOKABLE void compareDeal(const QString& id, const QString& name, double egc)
    {
        std::vector<HubSpotDeal> compared = fixture_.session->build()->compared();
        compared.push_back(deal(id, name, egc));
        fixture_.session->build()->setCompared(std::move(compared));
    }

    // The builder has a whole deal loaded: a car with its specifications, on-road charges, a
    // trade-in and warranty terms.
    Q_INVOKABLE void loadWholeDeal()
    {
        HubSpotDeal whole = deal("9", "HX42QP - Ana Ruiz", 41990.5);
        whole.vehicle = HubSpotDeal::Vehicle(QStringLiteral("Toyota"), QStringLiteral("Hilux SR5"),
            QStringLiteral("2021"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        whole.driveAway.charges = { { "Transfer fee", 41.2 }, { "Registration", 812.5 }, { "CTP", 450 } };
        whole.driveAway.specifications = { { "Odometer|45,000 km", 0 }, { "Fuel|Diesel", 0 }, { "VIN", 0 } };
        whole.driveAway.tradeIn = 3000;
        whole.driveAway.warrantyTerms = { { "3 years", 36, 1299 }, { "5 years", 60, 1899 } };
        fixture_.session->build()->setBuilderDeal(whole);
    }

    // The next look-ups find the deal "<name>" in the CRM.
    Q_INVOKABLE void willFind(const QString& id, const QString& name)
    {
        const QJsonObject properties { { "dealname", name }, { "hs_is_closed", "false" } };
        fixture_.hubspot.putDeal(id, properties);
        fixture_.hubspot.script("POST", fakes::FakeHubSpot::dealSearch,
            fakes::FakeHubSpot::searchAnswer({ fakes::FakeHubSpot::record(id, properties) }));
    }

    // The CRM cannot be reached: every look-up's connection is dropped without an answer.
    Q_INVOKABLE void crmDown()
    {
        fixture_.hubspot.script("POST", fakes::FakeHubSpot::dealSearch, fakes::Answer::dropped());
    }

    Q_INVOKABLE QStringList chosenCategories() const { return fixture_.session->build()->chosenOptions().keys(); }
    // A look-up of a car is under way.
    Q_INVOKABLE bool builderLoading() const { return fixture_.session->build()->builderLoading(); }

    // The build as it stands: the loaded deal's id, the compared cars' ids, the chosen bundle's
    // name (each empty for none), the warranty's price (0 for none) and a worksheet line's amount.
    Q_INVOKABLE QString builderDealID() const
    {
        const std::optional<HubSpotDeal>& loaded = fixture_.session->build()->builderDeal();
        return loaded ? loaded->id() : QString();
    }
    Q_INVOKABLE QStringList comparedIDs() const
    {
        QStringList ids;
        for (const HubSpotDeal& car : fixture_.session->build()->compared())
            ids << car.id();
        return ids;
    }
    Q_INVOKABLE QString chosenBundleName() const
    {
        const std::optional<VASBundle>& bundle = fixture_.session->build()->chosenBundle();
        return bundle ? bundle->name : QString();
    }
    Q_INVOKABLE double warrantyPrice() const
    {
        const std::optional<DriveAway::Term>& warranty = fixture_.session->build()->warranty();
        return warranty ? warranty->price : 0;
    }
    Q_INVOKABLE double worksheetAmount(int index) const
    {
        return fixture_.session->build()->worksheet().at(std::size_t(index)).amount;
    }

private:
    static HubSpotDeal deal(const QString& id, const QString& name, double egc)
    {
        HubSpotDeal made(id, name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
        made.driveAway.egc = egc;
        return made;
    }

    ControllerFixture fixture_;
};

} // namespace

void quickSetup(QQmlEngine&)
{
    // One fixture per engine, which owns it and ends it (its fakes and the controller's threads
    // included) while the application is still there.
    static const bool registered = [] {
        qmlRegisterSingletonType<BuilderFixture>("Kestrove.TestFixtures", 1, 0, "BuilderFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new BuilderFixture; });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kestrove::test

#include "quick_setup.moc"
