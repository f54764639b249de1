/*
 * Decides which tool tabs are listed, how they look and what accompanies the selected one. The
 * free functions in ToolTabs hold the rules; the model keeps the seat session, the selection and
 * the appointment id, and applies the rules to them whenever QML reads a property. Each setter
 * returns early when nothing differs, else stores the value and emits the one changed() signal
 * that all the properties share. The seat session's stateChanged is passed on as the same signal,
 * so the tabs are read again when the seat changes.
 */
#include "tool_tabs.h"

#include "links.h"

namespace kestrove {

namespace ToolTabs {

QList<Tool::Case> listedTools(const SeatSession& seat)
{
    return Tool::listed(seat.plan());
}

QString colour(Tool::Case tool, bool selected, bool hovered)
{
    // Selection is tested before hovering, so a selected tab keeps its colour under the pointer.
    if (selected)
        return tool == Tool::Case::championship ? QStringLiteral("orange") : QStringLiteral("accent");
    return hovered ? QStringLiteral("primary") : QStringLiteral("secondary");
}

bool showsLink(Tool::Case selection)
{
    return Tool::webAddress(selection).has_value();
}

bool showsChip(Tool::Case selection, const std::optional<QString>& appointmentID)
{
    return appointmentID && selection != Tool::Case::record;
}

} // namespace ToolTabs

ToolTabsModel::ToolTabsModel(QObject* parent) : QObject(parent) { }

void ToolTabsModel::setSeatSession(QObject* seat)
{
    // The cast gives null for null and for an object of another type, so either one clears the
    // seat.
    auto* session = qobject_cast<SeatSession*>(seat);
    if (session == seat_)
        return;
    // Must come before seat_ is replaced, or the former session would go on triggering changed()
    // here.
    if (seat_)
        disconnect(seat_, nullptr, this, nullptr);
    seat_ = session;
    if (seat_)
        connect(seat_, &SeatSession::stateChanged, this, &ToolTabsModel::changed);
    Q_EMIT changed();
}

void ToolTabsModel::setSelection(const QString& tool)
{
    // An unknown name selects the record page instead of being ignored, so it moves the selection
    // away from any other tool.
    const Tool::Case chosen = Tool::fromRaw(tool).value_or(Tool::Case::record);
    if (chosen == selection_)
        return;
    selection_ = chosen;
    Q_EMIT changed();
}

QVariant ToolTabsModel::appointmentID() const
{
    // An invalid QVariant reaches QML as undefined, which keeps "no appointment" apart from an
    // empty id.
    return appointmentID_ ? QVariant(*appointmentID_) : QVariant();
}

void ToolTabsModel::setAppointmentID(const QVariant& id)
{
    // Undefined and null from QML both mean no appointment; an empty string stays a value.
    const std::optional<QString> given = id.isValid() && !id.isNull() ? std::optional(id.toString()) : std::nullopt;
    if (given == appointmentID_)
        return;
    appointmentID_ = given;
    Q_EMIT changed();
}

QStringList ToolTabsModel::tools() const
{
    // Without a seat session the strip is a signed-out one: the record page and the phone.
    const QList<Tool::Case> listed
        = seat_ ? ToolTabs::listedTools(*seat_) : Tool::listed(SeatSession::Tier::recorder);
    QStringList raws;
    for (const Tool::Case tool : listed)
        raws << Tool::raw(tool);
    return raws;
}

QString ToolTabsModel::colour(const QString& tool, bool selected, bool hovered)
{
    // A name that is no tool gets the secondary colour even when selected or hovered.
    const std::optional<Tool::Case> found = Tool::fromRaw(tool);
    if (!found)
        return QStringLiteral("secondary");
    return ToolTabs::colour(*found, selected, hovered);
}

QString ToolTabsModel::symbol(const QString& tool)
{
    // Our own icons, named by meaning, for the tools' symbols.
    const std::optional<Tool::Case> found = Tool::fromRaw(tool);
    if (!found)
        return {};
    // Without a default label, the compiler can warn when a tool is added but has no icon here.
    switch (*found) {
    case Tool::Case::dashboard:
        return QStringLiteral("grid");
    case Tool::Case::record:
        return QStringLiteral("waveform");
    case Tool::Case::deal:
        return QStringLiteral("tag");
    case Tool::Case::aged:
        return QStringLiteral("clock-badge");
    case Tool::Case::championship:
        return QStringLiteral("trophy");
    case Tool::Case::manager:
        return QStringLiteral("bars");
    case Tool::Case::iphone:
        return QStringLiteral("phone");
    case Tool::Case::more:
        return QStringLiteral("ellipsis-circle");
    }
    return {};
}

bool ToolTabsModel::openInBrowser() const
{
    const std::optional<QUrl> address = Tool::webAddress(selection_);
    // The address is opened only if there is one; false means there was none or that opening it
    // reported failure.
    return address && Links::shared()->open(*address);
}

} // namespace kestrove
