/*
 * Turns a team's seats and the CRM's sales people into what the seats sheet shows, and carries out
 * the changes asked for there. The plain functions in SeatsView decide texts, choices and filters.
 * SeatsModel feeds them from the session's team, seat and sales people whenever a property is
 * read, so the roster is not cached here. Setters and actions change the model's own fields and
 * emit changed(), the one notifier that all properties share. Team changes run in coroutines that
 * hold guarded pointers to the model and the team, because either may be gone once an awaited
 * answer arrives.
 */
#include "seats_view.h"

#include "abbreviated_date.h"

#include <QTextBoundaryFinder>

namespace kestrove {

namespace {

const QString emDash = QStringLiteral("\u2014");
const QString separatorDot = QStringLiteral(" \u00b7 ");
// Shared by matchRows(), which stops at this many, and moreText(), which counts the rest, so the
// two always add up.
constexpr int shownMatches = 6;

// The query must already be trimmed and lower-cased, since only the person's side is folded here.
// A missing e-mail becomes empty text, which holds no query but an empty one.
bool holds(const SalesPerson& person, const QString& query)
{
    return SeatsView::lowered(person.name).contains(query)
        || SeatsView::lowered(person.email.value_or(QString())).contains(query);
}

// The key has to come from tickKey(), because tick() stores it in chosen_ and put() compares it
// with freshly computed keys.
QVariantMap personRow(const SalesPerson& person)
{
    return QVariantMap { { QStringLiteral("name"), person.name },
        { QStringLiteral("email"), person.email.value_or(QString()) },
        { QStringLiteral("key"), SeatsView::tickKey(person) } };
}

// An invalid QVariant reaches QML as undefined, which lets a binding tell "no text" from an empty
// text.
QVariant optionalValue(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

namespace SeatsView {

// MARK: Roster

QString lastSeen(const Team::Person& person, const QDateTime& now, const QLocale& locale)
{
    // Tested before the missing date, so a switched-off seat that was never opened shows the dash
    // and not "never".
    if (!person.active)
        return emDash;
    if (!person.lastSeen)
        return QStringLiteral("never");
    // Whole days elapsed in the local calendar, not changes of date.
    const QDateTime from = person.lastSeen->toLocalTime();
    const QDateTime to = now.toLocalTime();
    // daysTo() counts changes of date, so a day that is not yet complete is taken off again. From
    // Monday 23:00 to Tuesday 01:00 it gives 1, but Monday plus one day is Tuesday 23:00, which is
    // later than the present, so days becomes 0 and the text is "today".
    qint64 days = from.daysTo(to);
    if (from.addDays(days) > to)
        --days;
    // Also catches a last-seen time ahead of the clock, where days is zero or negative.
    if (days < 1)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 30)
        return QString::number(days) + QStringLiteral(" days ago");
    return abbreviatedDate(from.date(), locale);
}

// Keep these conditions in step with lastSeen(): they hold exactly when it answers "never".
bool lastSeenWarns(const Team::Person& person)
{
    return person.active && !person.lastSeen;
}

QString planText(const QString& plan)
{
    // Lower-casing everything first leaves the loop only the first character of each word to
    // raise. Only white space starts a new word, so "PRO-team plus" becomes "Pro-team Plus".
    QString text = plan.toLower();
    bool wordStart = true;
    for (QChar& c : text) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return text;
}

bool showsPlanMenu(bool viewerOwns, bool active, bool hasTiers)
{
    return viewerOwns && active && hasTiers;
}

// Being inactive outranks owning: a switched-off seat offers only giving back, even to the owner.
// On an active seat the owner gets the menu, and others get the direct action.
Action action(bool viewerOwns, bool active)
{
    if (!active)
        return Action::giveBack;
    return viewerOwns ? Action::menu : Action::takeBack;
}

QString actionName(Action action, const Team::Person& person)
{
    if (action == Action::menu)
        return {};
    const QString verb = action == Action::takeBack ? QStringLiteral("Take back") : QStringLiteral("Give back");
    return verb + u' ' + person.known() + QStringLiteral("'s seat");
}

std::optional<Confirmation> confirmation(const Team::Person& person, const std::optional<QString>& holderEmail)
{
    const QString own = lowered(sendable(holderEmail.value_or(QString())));
    if (!own.isEmpty() && lowered(sendable(person.email)) == own)
        return Confirmation::ownSeat;
    // Comes after the own-seat test, so an owner switching off their own seat is told about being
    // signed out. The role comparison is case-sensitive.
    if (person.role() == QStringLiteral("Owner"))
        return Confirmation::ownersSeat;
    return std::nullopt;
}

QString confirmationTitle(Confirmation confirmation)
{
    return confirmation == Confirmation::ownSeat ? QStringLiteral("Take back your own seat?")
                                                 : QStringLiteral("Take back the owner's seat?");
}

QString confirmationMessage(Confirmation confirmation)
{
    return confirmation == Confirmation::ownSeat
        ? QStringLiteral("You'll be signed out on this computer until someone gives it back.")
        : QStringLiteral("The owner can't open Kestrove until it's given back.");
}

// MARK: Adding

QString lowered(const QString& text)
{
    // Search, tick keys and e-mail comparisons all fold through here. Both sides of a comparison
    // must do so, or equal addresses would stop matching.
    return text.toLower();
}

QString trimmedForSearch(const QString& text)
{
    // The range from start to end is half open. For "  a " start stops at 2 and end at 3, so
    // mid(2, 1) gives "a"; for text that is all blank they meet and the result is empty.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

int characters(const QString& text)
{
    // The finder starts at position 0, and each step lands on the end of one cluster until -1 says
    // there are no more. An "e" followed by a combining accent is two QChars but counts as 1, and
    // empty text counts as 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString tickKey(const SalesPerson& person)
{
    return lowered(person.email.value_or(QString()));
}

// Seat addresses go into a set first, so each sales person costs one lookup. An empty key is
// skipped because it identifies nobody: everyone without an e-mail would share it.
std::vector<SalesPerson> pickable(const std::vector<SalesPerson>& salesPeople, const QList<Team::Person>& seats)
{
    QSet<QString> seated;
    for (const Team::Person& seat : seats)
        seated.insert(lowered(seat.email));
    std::vector<SalesPerson> people;
    for (const SalesPerson& person : salesPeople) {
        const QString key = tickKey(person);
        if (key.isEmpty() || seated.contains(key))
            continue;
        people.push_back(person);
    }
    return people;
}

// The length is measured after trimming, so "a " counts as one character and finds nobody. The raw
// search is handed on because listed() normalises it itself.
std::vector<SalesPerson> matches(const std::vector<SalesPerson>& pickable, const QString& search)
{
    const QString query = lowered(trimmedForSearch(search));
    if (characters(query) < 2)
        return {};
    return listed(pickable, search);
}

std::vector<SalesPerson> listed(const std::vector<SalesPerson>& pickable, const QString& search)
{
    const QString query = lowered(trimmedForSearch(search));
    if (query.isEmpty())
        return pickable;
    std::vector<SalesPerson> people;
    for (const SalesPerson& person : pickable) {
        if (holds(person, query))
            people.push_back(person);
    }
    return people;
}

// Having no sales people at all is presented as HubSpot being out of reach; having some means that
// the search or the seats left nobody to show.
QString nobodyText(bool haveSalesPeople)
{
    return haveSalesPeople ? QStringLiteral("Nobody by that name without a seat.")
                           : QStringLiteral("Couldn't reach HubSpot. Add them by email instead.");
}

// The first tier whose name contains the word wins, in any letter case and wherever it stands in
// the list. Otherwise the first tier serves, and an empty list gives none.
std::optional<Team::Tier> defaultTier(const QList<Team::Tier>& tiers)
{
    for (const Team::Tier& tier : tiers) {
        if (lowered(tier.name).contains(QStringLiteral("bridgetop")))
            return tier;
    }
    if (tiers.isEmpty())
        return std::nullopt;
    return tiers.first();
}

// Three ticks and a tier named "Pro" give "3 selected · Pro"; without a tier the text ends after
// "selected".
QString selectionSummary(int chosen, const std::optional<Team::Tier>& tier)
{
    if (chosen == 0)
        return QStringLiteral("Tick everyone who needs a seat.");
    QString text = QString::number(chosen) + QStringLiteral(" selected");
    if (tier)
        text += separatorDot + tier->name;
    return text;
}

QString addManyTitle(int chosen)
{
    if (chosen == 1)
        return QStringLiteral("Add 1 person");
    return QStringLiteral("Add %1 people").arg(chosen);
}

// For 8 matches the line says that 2 more exist, as six are already shown.
QString moreText(int matches)
{
    if (matches <= shownMatches)
        return {};
    return QStringLiteral("%1 more \u2014 keep typing.").arg(matches - shownMatches);
}

QString freshTitle(const Team::Person& person)
{
    return person.known() + QStringLiteral(" is on.");
}

// No additions give no line at all, so assigning the result also clears bulk_. A single entry is
// named, and several are only counted.
std::optional<QString> batchLine(const QStringList& added)
{
    if (added.isEmpty())
        return std::nullopt;
    if (added.size() == 1)
        return added.first() + QStringLiteral(" is on. Nothing to send \u2014 they sign in with Google.");
    return QStringLiteral("%1 people are on. Nothing to send \u2014 they sign in with Google.").arg(added.size());
}

std::optional<QString> failuresLine(const QStringList& failures)
{
    if (failures.isEmpty())
        return std::nullopt;
    return QStringLiteral("Couldn't add: ") + failures.join(QStringLiteral(", "));
}

bool looksLikeEmail(const QString& email)
{
    if (email.count(u'@') != 1)
        return false;
    for (const QChar c : email) {
        if (c.isSpace())
            return false;
    }
    const qsizetype at = email.indexOf(u'@');
    return at > 0 && email.indexOf(u'.', at + 1) != -1;
}

QString sendable(const QString& text)
{
    return text.trimmed();
}

} // namespace SeatsView

// Stores the function and not a time, so each call of now_() reads the clock anew.
SeatsModel::SeatsModel(QObject* parent) : ScreenModel(parent), now_(&QDateTime::currentDateTime) { }

// The team is found through session() and not through the parameter, so the session must already
// be set when this runs; otherwise only the sales people are watched.
void SeatsModel::follow(SessionViewModel& session, QObject* context)
{
    watch(session.readiness(), &ReadinessState::salesPeopleChanged, context);
    if (Team* team = this->team()) {
        watch(team, &Team::peopleChanged, context);
        watch(team, &Team::loadingChanged, context);
        watch(team, &Team::isOwnerChanged, context);
        watch(team, &Team::tiersChanged, context);
    }
}

// Null without a session as well as when its environment has no team, so callers must test the
// result.
Team* SeatsModel::team() const
{
    return session() ? session()->environment().team : nullptr;
}

SeatSession* SeatsModel::seat() const
{
    return session() ? session()->environment().seat : nullptr;
}

std::vector<SalesPerson> SeatsModel::salesPeople() const
{
    return session() ? session()->readiness()->salesPeople() : std::vector<SalesPerson> {};
}

// Computed afresh on each call, so a person drops out of the picker as soon as the team lists a
// seat with their e-mail.
std::vector<SalesPerson> SeatsModel::pickableNow() const
{
    const Team* team = this->team();
    return SeatsView::pickable(salesPeople(), team ? team->people() : QList<Team::Person> {});
}

// Returns a copy, which callers can keep across an await while the roster changes. An id no longer
// in the roster gives nullopt, and the controls then do nothing.
std::optional<Team::Person> SeatsModel::person(const QString& id) const
{
    if (const Team* team = this->team()) {
        for (const Team::Person& person : team->people()) {
            if (person.id == id)
                return person;
        }
    }
    return std::nullopt;
}

int SeatsModel::onFloor() const
{
    const Team* team = this->team();
    return team ? int(team->onFloor().size()) : 0;
}

int SeatsModel::neverOpened() const
{
    const Team* team = this->team();
    return team ? team->neverOpened() : 0;
}

QVariantList SeatsModel::rows() const
{
    QVariantList rows;
    const Team* team = this->team();
    if (!team)
        return rows;
    // Read once for all rows, so that no two rows are measured against different times.
    const QDateTime now = now_();
    const QList<Team::Person>& people = team->people();
    for (const Team::Person& person : people) {
        const SeatsView::Action act = SeatsView::action(team->isOwner(), person.active);
        // The id is what the sheet hands back to the roster controls, and "last" is decided by it
        // too, so ids have to be unique within the roster.
        rows.append(QVariantMap {
            { QStringLiteral("id"), person.id },
            { QStringLiteral("name"), person.name.value_or(emDash) },
            { QStringLiteral("email"), person.email },
            { QStringLiteral("active"), person.active },
            { QStringLiteral("plan"), SeatsView::planText(person.plan) },
            { QStringLiteral("planMenu"),
                SeatsView::showsPlanMenu(team->isOwner(), person.active, !team->tiers().isEmpty()) },
            { QStringLiteral("lastSeen"), SeatsView::lastSeen(person, now) },
            { QStringLiteral("lastSeenWarns"), SeatsView::lastSeenWarns(person) },
            { QStringLiteral("action"),
                act == SeatsView::Action::menu           ? QStringLiteral("menu")
                    : act == SeatsView::Action::takeBack ? QStringLiteral("Take back")
                                                         : QStringLiteral("Give back") },
            { QStringLiteral("actionName"), SeatsView::actionName(act, person) },
            { QStringLiteral("role"), person.role() },
            { QStringLiteral("manageText"),
                person.manages ? QStringLiteral("Stop them managing seats") : QStringLiteral("Let them manage seats") },
            { QStringLiteral("last"), person.id == people.last().id },
        });
    }
    return rows;
}

QString SeatsModel::placeholder() const
{
    const Team* team = this->team();
    return team && team->loading() ? QStringLiteral("Loading") : QStringLiteral("Nobody yet.");
}

QStringList SeatsModel::tierNames() const
{
    QStringList names;
    if (const Team* team = this->team()) {
        for (const Team::Tier& tier : team->tiers())
            names.append(tier.name);
    }
    return names;
}

QVariant SeatsModel::confirmingValue() const
{
    if (!confirming_)
        return {};
    const SeatSession* seat = this->seat();
    const std::optional<QString> email = seat && seat->state().holder() ? seat->state().holder()->email : std::nullopt;
    // The kind is worked out again on each read and not stored with the question. If the holder or
    // role no longer gives a reason to ask, the owner's wording stands in, so an open question
    // always has text.
    const SeatsView::Confirmation kind
        = SeatsView::confirmation(*confirming_, email).value_or(SeatsView::Confirmation::ownersSeat);
    return QVariantMap { { QStringLiteral("title"), SeatsView::confirmationTitle(kind) },
        { QStringLiteral("message"), SeatsView::confirmationMessage(kind) } };
}

// Like the other setters, it stays silent for an unchanged value, which keeps a two-way QML
// binding from signalling in circles.
void SeatsModel::setName(const QString& value)
{
    if (value == name_)
        return;
    name_ = value;
    Q_EMIT changed();
}

void SeatsModel::setEmail(const QString& value)
{
    if (value == email_)
        return;
    email_ = value;
    Q_EMIT changed();
}

void SeatsModel::setSearch(const QString& value)
{
    if (value == search_)
        return;
    search_ = value;
    Q_EMIT changed();
}

void SeatsModel::setByHand(bool value)
{
    if (value == byHand_)
        return;
    byHand_ = value;
    Q_EMIT changed();
}

void SeatsModel::setSeveral(bool value)
{
    if (value == several_)
        return;
    several_ = value;
    // Ticks belong to one spell of choosing several, so changing mode in either direction drops
    // them. Setting the same mode again returns earlier and keeps them.
    chosen_.clear();
    Q_EMIT changed();
}

QVariant SeatsModel::problemValue() const
{
    return optionalValue(problem_);
}

QVariant SeatsModel::bulkValue() const
{
    return optionalValue(bulk_);
}

QVariant SeatsModel::freshTitleValue() const
{
    return fresh_ ? QVariant(SeatsView::freshTitle(*fresh_)) : QVariant();
}

QString SeatsModel::searchPlaceholder() const
{
    return several_ ? QStringLiteral("Filter by name") : QStringLiteral("Start typing a name");
}

// Uses the same threshold of two as SeatsView::matches(); change both together, or the sheet would
// claim to search while no match can appear.
bool SeatsModel::searching() const
{
    return SeatsView::characters(SeatsView::trimmedForSearch(search_)) >= 2;
}

QVariantList SeatsModel::matchRows() const
{
    QVariantList rows;
    const std::vector<SalesPerson> found = SeatsView::matches(pickableNow(), search_);
    for (size_t i = 0; i < found.size() && i < size_t(shownMatches); ++i)
        rows.append(personRow(found[i]));
    return rows;
}

QString SeatsModel::moreText() const
{
    return SeatsView::moreText(int(SeatsView::matches(pickableNow(), search_).size()));
}

// The filter affects only what is listed. Ticks on people it hides stay in chosen_, still count in
// chosenCount() and are still added by addingMany().
QVariantList SeatsModel::listedRows() const
{
    QVariantList rows;
    for (const SalesPerson& person : SeatsView::listed(pickableNow(), search_)) {
        QVariantMap row = personRow(person);
        row.insert(QStringLiteral("ticked"), chosen_.contains(SeatsView::tickKey(person)));
        rows.append(row);
    }
    return rows;
}

QString SeatsModel::nobodyText() const
{
    return SeatsView::nobodyText(!salesPeople().empty());
}

QString SeatsModel::selectionSummary() const
{
    const Team* team = this->team();
    return SeatsView::selectionSummary(
        chosenCount(), SeatsView::defaultTier(team ? team->tiers() : QList<Team::Tier> {}));
}

QString SeatsModel::addManyTitle() const
{
    return SeatsView::addManyTitle(chosenCount());
}

void SeatsModel::load()
{
    if (Team* team = this->team())
        team->load();
}

// MARK: Roster actions

QCoro::Task<> SeatsModel::changing(std::function<QCoro::Task<std::optional<QString>>(Team&)> change)
{
    // The shared path of plan, manager and seat changes. The callback is taken by value, so it and
    // its captures live in the coroutine's frame until the answer arrives.
    QPointer<Team> team(this->team());
    if (!team)
        co_return;
    QPointer<SeatsModel> self(this);
    const std::optional<QString> answer = co_await change(*team);
    if (!self)
        co_return;
    // The answer replaces the old problem either way: text is shown, and nullopt clears an earlier
    // message.
    problem_ = answer;
    Q_EMIT changed();
}

// QCoro tasks start at once and run on when the returned task is dropped, so this returns without
// waiting. The lambda holds its own copy of the row, untouched by a roster reload meanwhile.
void SeatsModel::putPlan(const QString& id, const QString& tier)
{
    if (const std::optional<Team::Person> row = person(id))
        changing([row = *row, tier](Team& team) { return team.put(row, Team::Tier { tier }); });
}

void SeatsModel::toggleManage(const QString& id)
{
    if (const std::optional<Team::Person> row = person(id))
        changing([row = *row](Team& team) { return team.let_(row, !row.manages); });
}

// Goes through setSeat() like toggleSeat(), so both ways of taking a seat back meet the same
// question.
void SeatsModel::takeSeatBack(const QString& id)
{
    if (const std::optional<Team::Person> row = person(id))
        setSeat(*row, false);
}

void SeatsModel::toggleSeat(const QString& id)
{
    if (const std::optional<Team::Person> row = person(id))
        setSeat(*row, !row->active);
}

void SeatsModel::setSeat(Team::Person person, bool on)
{
    const SeatSession* seat = this->seat();
    const std::optional<QString> email = seat && seat->state().holder() ? seat->state().holder()->email : std::nullopt;
    // Switching off one's own seat or the owner's could lock the workspace out: that asks first.
    if (!on && SeatsView::confirmation(person, email)) {
        // Nothing is sent yet: the person waits here until confirmTakeBack() or cancelTakeBack().
        // Giving a seat back never gets this far, because the condition requires on to be false.
        confirming_ = std::move(person);
        Q_EMIT changed();
        return;
    }
    changing([person = std::move(person), on](Team& team) { return team.set(person, on); });
}

void SeatsModel::confirmTakeBack()
{
    if (!confirming_)
        return;
    // Emptying confirming_ before the change starts closes the question and makes a second
    // confirmation do nothing. The change is called directly, since setSeat() would only ask
    // again.
    const Team::Person person = *std::exchange(confirming_, std::nullopt);
    Q_EMIT changed();
    changing([person](Team& team) { return team.set(person, false); });
}

void SeatsModel::cancelTakeBack()
{
    if (!confirming_)
        return;
    confirming_.reset();
    Q_EMIT changed();
}

// MARK: Adding

void SeatsModel::tick(const QString& key)
{
    // remove() returns false when the key was not there, and only then is it inserted, so a second
    // tick undoes the first.
    if (!chosen_.remove(key))
        chosen_.insert(key);
    problem_.reset();
    Q_EMIT changed();
}

void SeatsModel::clearTicks()
{
    chosen_.clear();
    Q_EMIT changed();
}

// Looks the key up among those pickable now, so a person who has gained a seat since the row was
// drawn is ignored. The fields are filled before add() because adding() reads its input from them.
void SeatsModel::put(const QString& key)
{
    for (const SalesPerson& person : pickableNow()) {
        if (SeatsView::tickKey(person) != key)
            continue;
        name_ = person.name;
        email_ = person.email.value_or(QString());
        search_.clear();
        add();
        return;
    }
}

void SeatsModel::add()
{
    adding();
}

void SeatsModel::addMany()
{
    addingMany();
}

QCoro::Task<> SeatsModel::adding()
{
    QPointer<Team> team(this->team());
    if (!team || busy_)
        co_return;
    // Set before the first await so that a second add, single or batch, returns at once. Every
    // later exit on which the model still exists has to reset it, or adding would stay blocked.
    busy_ = true;
    problem_.reset();
    fresh_.reset();
    // Taken as local copies before the await, so typing during the request does not alter what is
    // sent.
    const QString name = SeatsView::sendable(name_);
    const QString email = SeatsView::sendable(email_);
    if (!SeatsView::looksLikeEmail(email)) {
        problem_ = SeatsView::badEmail;
        busy_ = false;
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    QPointer<SeatsModel> self(this);
    const Team::Added added = co_await team->add(name, email);
    if (!self)
        co_return;
    // Only success empties the fields; after a refusal the typed name and e-mail stay for another
    // try.
    if (added.isDone()) {
        fresh_ = added.person();
        name_.clear();
        email_.clear();
    } else {
        problem_ = added.text();
    }
    busy_ = false;
    Q_EMIT changed();
}

QCoro::Task<> SeatsModel::addingMany()
{
    QPointer<Team> team(this->team());
    if (!team || busy_)
        co_return;
    // Copied before any await, because each successful add can shrink pickableNow() and the ticks
    // may change while the batch runs.
    std::vector<SalesPerson> people;
    for (const SalesPerson& person : pickableNow()) {
        if (chosen_.contains(SeatsView::tickKey(person)))
            people.push_back(person);
    }
    // Leaves before busy_ is set, so there is nothing to undo.
    if (people.empty())
        co_return;
    busy_ = true;
    problem_.reset();
    fresh_.reset();
    bulk_.reset();
    Q_EMIT changed();

    QPointer<SeatsModel> self(this);
    QStringList added;
    QStringList failures;
    // People are added one after another, and a refusal is noted without stopping the rest. The
    // loop uses only local variables, so it carries on even if the model is destroyed meanwhile;
    // just the report below is then dropped.
    for (const SalesPerson& person : people) {
        const QString email = SeatsView::sendable(person.email.value_or(QString()));
        if (!SeatsView::looksLikeEmail(email)) {
            failures.append(person.name + QStringLiteral(" (") + SeatsView::badEmail + QStringLiteral(")"));
            continue;
        }
        if (!team)
            break;
        const Team::Added answer = co_await team->add(SeatsView::sendable(person.name), email);
        if (answer.isDone())
            added.append(person.name);
        else
            failures.append(person.name + QStringLiteral(" (") + answer.text() + QStringLiteral(")"));
    }
    if (!self)
        co_return;
    // All ticks go, including those of people who failed, who are named in problem_ instead. With
    // three ticked and one refused, bulk_ says that 2 people are on, and problem_ gives the third
    // name with its reason.
    chosen_.clear();
    bulk_ = SeatsView::batchLine(added);
    problem_ = SeatsView::failuresLine(failures);
    busy_ = false;
    Q_EMIT changed();
}

} // namespace kestrove
