#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

namespace kestrove {

// One stage of a CRM deal pipeline (`HubSpotClient::Stage`).
struct PipelineStage {
    QString id;
    QString label;
    int order = 0;
    bool isClosed = false;

    bool operator==(const PipelineStage&) const = default;

    // The stages of the pipeline chosen from a "crm/v3/pipelines/deals" answer, in display order:
    // the first labelled "primary" (any case), else the one with id `pipeline`, else the first.
    static std::vector<PipelineStage> fromPipelines(const QJsonObject& answer, const QString& pipeline);
};

} // namespace kestrove
