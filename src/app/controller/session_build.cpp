// The deal build: the car looked up for the builder, the lines the build makes, and the
// commitments confirmed at the end of a visit.

#include "session_view_model.h"

#include "hubspot/hubspot_client.h"
#include "pipeline/session_processor.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"

#include <algorithm>

namespace kestrove {

QCoro::Task<bool> SessionViewModel::loadBuilderDeal(QString reference, bool comparing)
{
    const QString typed = reference.trimmed();
    if (typed.isEmpty())
        co_return false;
    // Each car added to the comparison keeps its own message, which no other add takes away.
    const auto failed = [this, comparing, typed](const QString& problem) {
        build_->setBuilderProblem(problem);
        if (comparing)
            build_->setComparisonProblem(typed.toUpper(), problem);
    };
    if (readiness_->hubSpotToken().isEmpty()) {
        failed(QStringLiteral("Not connected to HubSpot"));
        co_return false;
    }
    // (Locals that outlive the wait are declared before it, and its callee is named: GCC 12
    // destroys some inner locals and temporaries of a wait twice.)
    const QPointer<SessionViewModel> self(this);
    // The loaded car is the last one asked for; cars added to the comparison are a list the rep
    // adds to, so no add drops another.
    const int load = comparing ? 0 : ++builderLoads_;
    const HubSpotClient crm = client();
    std::optional<HubSpotDeal> car;
    std::optional<QString> failure;
    ++builderLookUpsRunning_;
    build_->setBuilderLoading(true);
    try {
        car = co_await crm.car(typed);
    } catch (const std::exception& error) {
        failure = unreachable(error);
    }
    if (!self)
        co_return false;
    const bool superseded = !comparing && load != builderLoads_;
    if (superseded) {
        car.reset();
    } else if (failure) {
        failed(*failure);
    } else if (!car) {
        failed(QStringLiteral("Nothing in HubSpot matches ") + typed.toUpper() + u'.');
    } else {
        build_->setBuilderProblem(std::nullopt);
        if (!comparing) {
            // Loaded for the customer in hand, if any: that visit takes it away.
            build_->setBuilderDeal(car, inHand());
        } else {
            build_->setComparisonProblem(typed.toUpper(), std::nullopt);
            std::vector<HubSpotDeal> compared = build_->compared();
            const bool there = std::any_of(
                compared.begin(), compared.end(), [&](const HubSpotDeal& deal) { return deal.id() == car->id(); });
            if (!there) {
                compared.push_back(*car);
                build_->setCompared(std::move(compared));
            }
        }
    }
    build_->setBuilderLoading(--builderLookUpsRunning_ > 0);
    co_return car.has_value();
}

std::vector<QuoteLine> SessionViewModel::builtExtras() const
{
    std::vector<QuoteLine> lines;
    if (const std::optional<VASBundle>& bundle = build_->chosenBundle())
        lines.emplace_back(bundle->name, bundle->price, false);
    if (const std::optional<DriveAway::Term>& warranty = build_->warranty())
        lines.emplace_back(QStringLiteral("Warranty — ") + warranty->label, warranty->price, false);
    if (const std::optional<DriveAway::Term>& servicing = build_->servicing())
        lines.emplace_back(QStringLiteral("Service plan — ") + servicing->label, servicing->price, false);
    if (const std::optional<VASCatalogue::Option>& plates = build_->plates())
        lines.emplace_back(plates->label, plates->price, false);
    std::vector<VASCatalogue::Option> options(build_->chosenOptions().cbegin(), build_->chosenOptions().cend());
    std::stable_sort(options.begin(), options.end(),
        [](const VASCatalogue::Option& a, const VASCatalogue::Option& b) { return a.label < b.label; });
    for (const VASCatalogue::Option& option : options)
        lines.emplace_back(option.label, option.price, false);
    return lines;
}

std::vector<QuoteLine> SessionViewModel::commitments() const
{
    std::vector<QuoteLine> lines;
    for (const QuoteLine& line : build_->worksheet()) {
        if (line.amount != 0)
            lines.push_back(line);
    }
    const std::vector<QuoteLine> built = builtExtras();
    lines.insert(lines.end(), built.begin(), built.end());
    return lines;
}

std::optional<QString> SessionViewModel::builtVehicleName() const
{
    const std::optional<HubSpotDeal>& built = build_->builderDeal();
    if (!built)
        return std::nullopt;
    const std::optional<HubSpotDeal>& current = desk_->currentDeal();
    if (current && current->id() == built->id())
        return std::nullopt;
    return SessionProcessor::vehicleText(*built);
}

void SessionViewModel::clearTheBuild()
{
    build_->setChosenBundle(std::nullopt);
    build_->setChosenOptions({});
    build_->setWarranty(std::nullopt);
    build_->setServicing(std::nullopt);
    build_->setPlates(std::nullopt);
    std::vector<QuoteLine> worksheet = build_->worksheet();
    for (QuoteLine& line : worksheet)
        line.amount = 0;
    build_->setWorksheet(std::move(worksheet));
    build_->setSalesPromise(QString());
    buildFor_ = QUuid();
}

void SessionViewModel::confirmCommitments(const QUuid& id)
{
    const std::optional<Commitments> shown = build_->confirming();
    if (!shown || shown->id != id)
        return;
    const std::vector<QueuedSession::WorksheetLine> agreed = shown->agreed();
    const QString promise = shown->promise.trimmed();
    const SessionQueue::Saved saved = queueStore_->commit(id,
        promise.isEmpty() ? std::nullopt : std::optional<QString>(promise),
        agreed.empty() ? std::nullopt : std::optional(agreed), shown->outcome);
    if (!saved)
        desk_->setState(AppState::failed(*saved.failure));
    build_->closeSheet(id);
    worker_->wake(); // the visit may be waiting for these to be filed
}

void SessionViewModel::confirmEverySheet()
{
    while (const std::optional<Commitments> shown = build_->confirming())
        confirmCommitments(shown->id);
    // The rep is not asked again: the window is going.
    sheetsClosed_ = true;
}

} // namespace kestrove
