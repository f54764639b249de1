/*
 * Holds who is selling, either picked from a searchable list or typed by hand while there are no
 * sales people. The rules are free functions over plain values; the model feeds them from the
 * session, its own query and its choosing flag, and gives each getter an answer for when there is
 * no session. A pick is handed to the session rather than stored here, and the name and owner ID
 * are read back from the settings. Those two have signals of their own, while the derived
 * properties share changed().
 */
#include "rep_picker.h"

#include "initials.h"
#include "notes/text_characters.h"

#include <QVariantMap>

namespace kestrove::RepPicker {

std::vector<SalesPerson> matches(const std::vector<SalesPerson>& people, const QString& query)
{
    // Spaces and tabs only: a line break typed into the search is part of what is looked for.
    const QString q = TextCharacters::trimmedOf(query, u" \t").toLower();
    // A query of blanks alone also ends here, so q is never empty in the loop below.
    if (q.isEmpty())
        return people;
    std::vector<SalesPerson> found;
    for (const SalesPerson& person : people) {
        // A missing e-mail is searched as an empty text, which cannot hold a non-empty q. "ANN"
        // becomes "ann" and finds "Joanne" by name.
        if (person.name.toLower().contains(q) || person.email.value_or(QString()).toLower().contains(q))
            found.push_back(person);
    }
    return found;
}

QString initials(const QString& name)
{
    return kestrove::initials(name);
}

Face face(bool hasSalesPeople, bool choosing)
{
    // Having no people outranks choosing: if the people go away while the list is open, the
    // fallback takes its place.
    if (!hasSalesPeople)
        return Face::fallback;
    return choosing ? Face::list : Face::chosen;
}

QString fallbackMessage(bool hasToken)
{
    return hasToken ? QStringLiteral("Couldn't read the team from HubSpot. Type your details for now.")
                    : QStringLiteral("Waiting on HubSpot. Your name fills in by itself once it connects.");
}

} // namespace kestrove::RepPicker

namespace kestrove {

RepPickerModel::RepPickerModel(QObject* parent) : ScreenModel(parent)
{
    // The name and owner ID do not notify through changed(), so a new session has to announce them
    // here.
    connect(this, &ScreenModel::sessionChanged, this, &RepPickerModel::repNameChanged);
    connect(this, &ScreenModel::sessionChanged, this, &RepPickerModel::ownerIDChanged);
}

void RepPickerModel::follow(SessionViewModel& session, QObject* context)
{
    watch(session.readiness(), &ReadinessState::salesPeopleChanged, context);
    watch(session.readiness(), &ReadinessState::hubSpotTokenChanged, context);
    watch(session.readiness(), &ReadinessState::salesPeopleProblemChanged, context);
    // The initials are worked out from the name but notify through changed(), so the name is
    // followed here as well as by its own signal below.
    watch(session.settings(), &SettingsState::repNameChanged, context);
    // Their own signals: a field's text set again would move its cursor.
    connect(session.settings(), &SettingsState::repNameChanged, context, [this] { Q_EMIT repNameChanged(); });
    connect(session.settings(), &SettingsState::ownerIDChanged, context, [this] { Q_EMIT ownerIDChanged(); });
}

void RepPickerModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    Q_EMIT queryChanged();
    // The matches depend on the query and notify through changed(); without it the list would keep
    // showing the old results.
    Q_EMIT changed();
}

void RepPickerModel::setChoosing(bool choosing)
{
    if (choosing == choosing_)
        return;
    choosing_ = choosing;
    Q_EMIT choosingChanged();
    Q_EMIT changed();
}

QString RepPickerModel::face() const
{
    // No session counts as no people, so the face is then the fallback whatever choosing_ says.
    const bool hasPeople = session() && !session()->readiness()->salesPeople().empty();
    switch (RepPicker::face(hasPeople, choosing_)) {
    case RepPicker::Face::fallback:
        return QStringLiteral("fallback");
    case RepPicker::Face::list:
        return QStringLiteral("list");
    case RepPicker::Face::chosen:
        break;
    }
    return QStringLiteral("chosen");
}

QString RepPickerModel::fallbackMessage() const
{
    return RepPicker::fallbackMessage(session() && !session()->readiness()->hubSpotToken().isEmpty());
}

QVariantList RepPickerModel::matches() const
{
    QVariantList list;
    if (!session())
        return list;
    for (const SalesPerson& person : RepPicker::matches(session()->readiness()->salesPeople(), query_))
        list.append(QVariantMap { { "id", person.id() },
            { "name", person.name }, { "email", person.email ? QVariant(*person.email) : QVariant() },
            { "initials", RepPicker::initials(person.name) } });
    return list;
}

QString RepPickerModel::repInitials() const
{
    return RepPicker::initials(session() ? session()->settings()->repName() : QString());
}

QString RepPickerModel::repName() const
{
    return session() ? session()->settings()->repName() : QString();
}

void RepPickerModel::setRepName(const QString& name)
{
    if (session())
        session()->settings()->setRepName(name);
}

QString RepPickerModel::ownerID() const
{
    return session() ? session()->settings()->ownerID() : QString();
}

void RepPickerModel::setOwnerID(const QString& id)
{
    // The session takes the choice of owner, unlike the name, which is written straight to the
    // settings.
    if (session())
        session()->chooseOwnerID(id);
}

QVariant RepPickerModel::salesPeopleProblem() const
{
    return session() ? session()->readiness()->salesPeopleProblemValue() : QVariant();
}

void RepPickerModel::choose(const QString& id)
{
    // An id that matches nobody picks no one, yet the list still closes and the search empties.
    // The loop ends at the first match, so the people are not walked any further once the session
    // has acted on the choice.
    if (session()) {
        for (const SalesPerson& person : session()->readiness()->salesPeople()) {
            if (person.id() == id) {
                session()->choose(person);
                break;
            }
        }
    }
    setChoosing(false);
    setQuery(QString());
}

void RepPickerModel::close()
{
    setChoosing(false);
    setQuery(QString());
}

} // namespace kestrove
