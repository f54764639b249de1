/*
 * Turns the CRM's pipelines answer into one pipeline's sorted stage list. A pipeline is chosen
 * first, then its stages are read one by one, with odd or missing values replaced by defaults
 * rather than failing the whole list.
 */
#include "hubspot/pipeline_stage.h"

#include "hubspot/crm_answer.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>
#include <optional>

namespace kestrove {

namespace {

// Gives 0 for a value that is no whole number or does not fit an int; the range is checked before
// the cast, which would otherwise change the number.
int displayOrder(const QJsonValue& value)
{
    const std::optional<qint64> number = CrmAnswer::wholeNumber(value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(*number);
}

// The flag may arrive as text or as a boolean. {"isClosed": "true", "probability": "1.0"} closes
// the stage, while a boolean true beside that same text does not.
bool closes(const QJsonValue& metadata)
{
    if (!metadata.isObject())
        return false;
    const QJsonObject object = metadata.toObject();
    const QJsonValue flag = object.value(QStringLiteral("isClosed"));
    // Only the exact lowercase text counts; "True" gives false.
    if (flag.isString())
        return flag.toString() == QLatin1String("true");
    // Only a metadata object of booleans alone is trusted for a boolean flag.
    const bool allBooleans = std::all_of(object.begin(), object.end(), [](const QJsonValue& v) { return v.isBool(); });
    return allBooleans && flag.toBool(false);
}

} // namespace

std::vector<PipelineStage> PipelineStage::fromPipelines(const QJsonObject& answer, const QString& pipeline)
{
    const std::vector<QJsonObject> pipelines = CrmAnswer::results(answer);
    if (pipelines.empty())
        return {};
    auto chosen = std::find_if(pipelines.begin(), pipelines.end(), [](const QJsonObject& p) {
        const QJsonValue label = p.value(QStringLiteral("label"));
        return label.isString() && label.toString().contains(QLatin1String("primary"), Qt::CaseInsensitive);
    });
    // The id is tried only when no label matched, so a "primary" label wins over the id asked for.
    if (chosen == pipelines.end()) {
        chosen = std::find_if(pipelines.begin(), pipelines.end(), [&](const QJsonObject& p) {
            const QJsonValue id = p.value(QStringLiteral("id"));
            return id.isString() && id.toString() == pipeline;
        });
    }
    // The list is known not to be empty here, so `chosen` can be dereferenced below.
    if (chosen == pipelines.end())
        chosen = pipelines.begin();

    std::vector<PipelineStage> stages;
    for (const QJsonObject& stage : CrmAnswer::objects(chosen->value(QStringLiteral("stages")))) {
        const QJsonValue id = stage.value(QStringLiteral("id"));
        // A stage without a text id is dropped, whereas a missing label just becomes an empty
        // string.
        if (!id.isString())
            continue;
        stages.push_back({ id.toString(), stage.value(QStringLiteral("label")).toString(),
            displayOrder(stage.value(QStringLiteral("displayOrder"))),
            closes(stage.value(QStringLiteral("metadata"))) });
    }
    // Stable, so stages with equal order, including those that fell back to 0, keep the CRM's
    // sequence.
    std::stable_sort(stages.begin(), stages.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    return stages;
}

} // namespace kestrove
