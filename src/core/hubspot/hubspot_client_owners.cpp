// Owners, their showroom state and the deal pipeline's stages.

#include "hubspot/crm_owners.h"
#include "hubspot/hubspot_client.h"
#include "hubspot/pipeline_cache.h"

namespace kestrove {

QCoro::Task<std::vector<SalesPerson>> HubSpotClient::salesPeople() const
{
    // One page: the owner list's paging is not followed.
    const Query limit { { QStringLiteral("limit"), QStringLiteral("200") } };
    const QJsonObject answer = co_await get(QStringLiteral("crm/v3/owners"), limit);
    co_return CrmOwners::salesPeople(answer);
}

QCoro::Task<std::optional<QString>> HubSpotClient::site(QString ownerID) const
{
    // An empty id answers nullopt without a request; appended to the path it would name no single
    // owner.
    if (ownerID.isEmpty())
        co_return std::nullopt;
    const QJsonObject owner
        = co_await get(QStringLiteral("crm/v3/owners/") + segment(ownerID, QStringLiteral("Owner")));
    co_return CrmOwners::siteOf(owner);
}

QCoro::Task<std::vector<HubSpotClient::Stage>> HubSpotClient::stages(QString pipeline) const
{
    // A fresh cached list answers without touching the network.
    if (std::optional<std::vector<Stage>> known = PipelineCache::shared().known())
        co_return *known;
    // A failed read throws here, before remember, so the cache keeps what it had. Calls that
    // overlap on a stale cache each send a request, and the last to finish is the one kept.
    std::vector<Stage> read = co_await readStages(pipeline);
    PipelineCache::shared().remember(read);
    co_return read;
}

// Labels in the order stages gives them, which is display order.
QCoro::Task<QStringList> HubSpotClient::stageNames() const
{
    QStringList names;
    for (const Stage& stage : co_await stages(QStringLiteral("default")))
        names << stage.label;
    co_return names;
}

QCoro::Task<std::vector<HubSpotClient::Stage>> HubSpotClient::readStages(QString pipeline) const
{
    // The answer carries the pipelines together; `pipeline` takes no part in the request and only
    // guides the choice made from the answer.
    const QJsonObject answer = co_await get(QStringLiteral("crm/v3/pipelines/deals"));
    co_return PipelineStage::fromPipelines(answer, pipeline);
}

} // namespace kestrove
