#include "tool.h"

#include "support/service_addresses.h"

namespace kestrove {

namespace Tool {

namespace {

struct Row {
    Case tool;
    const char* raw;
    const char* title;
    const char* symbol;
    SeatSession::Tier tier;
};

using Tier = SeatSession::Tier;

constexpr Row rows[] = {
    { Case::dashboard, "dashboard", "Dashboard", "square.grid.2x2", Tier::bridgetop },
    { Case::record, "record", "Record", "waveform", Tier::recorder },
    { Case::deal, "deal", "Build", "tag", Tier::recorder },
    { Case::aged, "aged", "Aged stock", "clock.badge.exclamationmark", Tier::bridgetop },
    { Case::championship, "championship", "Championship", "trophy", Tier::bridgetop },
    { Case::manager, "manager", "Manager", "chart.bar.xaxis", Tier::manager },
    { Case::iphone, "iphone", "iPhone", "iphone", Tier::recorder },
    { Case::more, "more", "More", "ellipsis.circle", Tier::bridgetop },
};

const Row& row(Case tool)
{
    return rows[static_cast<int>(tool)];
}

} // namespace

QString raw(Case tool)
{
    return QLatin1String(row(tool).raw);
}

std::optional<Case> fromRaw(const QString& raw)
{
    for (const Row& each : rows) {
        if (raw == QLatin1String(each.raw))
            return each.tool;
    }
    return std::nullopt;
}

QString title(Case tool)
{
    return QString::fromUtf8(row(tool).title);
}

QString symbol(Case tool)
{
    return QLatin1String(row(tool).symbol);
}

SeatSession::Tier tier(Case tool)
{
    return row(tool).tier;
}

std::optional<QUrl> webAddress(Case tool)
{
    const ServiceAddresses addresses = ServiceAddresses::current();
    const QUrl address = tool == Case::aged ? addresses.agedStock
        : tool == Case::championship      ? addresses.championship
                                          : QUrl();
    if (address.isEmpty() || !address.isValid())
        return std::nullopt;
    return address;
}

QList<Case> listed(SeatSession::Tier plan)
{
    QList<Case> tools;
    for (const Case tool : all) {
        if (tool != Case::deal && plan >= tier(tool))
            tools << tool;
    }
    return tools;
}

Case afterPlanChange(Case selected, SeatSession::Tier plan)
{
    return plan >= tier(selected) ? selected : Case::record;
}

} // namespace Tool

namespace {

SeatSession::Tier planOf(QObject* seatSession)
{
    const auto* seat = qobject_cast<SeatSession*>(seatSession);
    return seat ? seat->plan() : SeatSession::Tier::recorder;
}

} // namespace

QString Tools::title(const QString& tool)
{
    const auto found = Tool::fromRaw(tool);
    return found ? Tool::title(*found) : QString();
}

QString Tools::symbol(const QString& tool)
{
    const auto found = Tool::fromRaw(tool);
    return found ? Tool::symbol(*found) : QString();
}

QString Tools::webAddress(const QString& tool)
{
    const auto found = Tool::fromRaw(tool);
    const auto address = found ? Tool::webAddress(*found) : std::nullopt;
    return address ? address->toString() : QString();
}

QStringList Tools::listed(QObject* seatSession)
{
    QStringList tools;
    for (const Tool::Case tool : Tool::listed(planOf(seatSession)))
        tools << Tool::raw(tool);
    return tools;
}

QString Tools::afterPlanChange(const QString& tool, QObject* seatSession)
{
    const auto found = Tool::fromRaw(tool);
    return Tool::raw(Tool::afterPlanChange(found.value_or(Tool::Case::record), planOf(seatSession)));
}

} // namespace kestrove
