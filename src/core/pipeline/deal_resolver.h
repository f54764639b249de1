#pragma once

#include "deal/hubspot_deal.h"
#include "hubspot/hubspot_client.h"
#include "notes/routing_extraction.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kestrove {

// Which CRM deal a visit belongs to: the deal when it is certain, a short list to pick from with
// the question to ask, or why nothing was found. The reasons are shown to the rep as they are.
struct DealResolution {
    enum class Kind { resolved, needsConfirmation, unresolved };

    Kind kind = Kind::unresolved;
    std::optional<HubSpotDeal> deal; // resolved only
    std::vector<HubSpotDeal> candidates; // needsConfirmation only: at most 3, best first
    QString reason; // not for resolved

    static DealResolution resolved(HubSpotDeal deal);
    static DealResolution needsConfirmation(std::vector<HubSpotDeal> candidates, QString reason);
    static DealResolution unresolved(QString reason);

    friend bool operator==(const DealResolution&, const DealResolution&) = default;
};

// Turns what was heard at the start of a visit, or what the rep typed, into its CRM deal. Each
// call works on its own copy of the resolver, so the resolver may go away while a call runs.
struct DealResolver {
    HubSpotClient client;
    double confidenceFloor = 0.8; // the least confidence at which a single match is taken unasked

    // A spoken reference first, then a deal number, then a phone number. CRM failures pass on as
    // HubSpotError, except a deal number the CRM does not know, which is an answer.
    QCoro::Task<DealResolution> resolve(RoutingExtraction extraction) const;
    // A typed reference (six letters and digits), deal number (4 to 8 digits) or phone number
    // (9 or more digits, unless a deal has that number). Fully confident; nothing counts as heard.
    QCoro::Task<DealResolution> resolveTyped(QString text) const;

private:
    static QCoro::Task<DealResolution> resolving(DealResolver self, RoutingExtraction extraction);
    static QCoro::Task<DealResolution> resolvingTyped(DealResolver self, QString text);
    static QCoro::Task<DealResolution> resolveReference(
        DealResolver self, QStringList candidates, double confidence, std::optional<QString> heard);
    static QCoro::Task<DealResolution> resolveDeal(
        DealResolver self, QString id, double confidence, std::optional<QString> heard);
    static QCoro::Task<DealResolution> resolveByPhone(DealResolver self, QString phone, double confidence);
};

} // namespace kestrove
