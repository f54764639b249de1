#pragma once

#include "screen_model.h"

#include "accounts/seat_session.h"
#include "accounts/team.h"
#include "hubspot/sales_person.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kestrove::SeatsView {

// The seats sheet's rules: its roster and the adding of people.

enum class Action { menu, takeBack, giveBack };
enum class Confirmation { ownSeat, ownersSeat };

// MARK: Roster

// "—" when the seat is off; "never"; "today", "yesterday", "{d} days ago" to 29 whole days,
// then the abbreviated date.
QString lastSeen(const Team::Person& person, const QDateTime& now, const QLocale& locale = QLocale());
bool lastSeenWarns(const Team::Person& person);
// Each word with its first letter upper-cased and the rest lower-cased.
QString planText(const QString& plan);
bool showsPlanMenu(bool viewerOwns, bool active, bool hasTiers);
Action action(bool viewerOwns, bool active);
// "Take back" or "Give back" as a screen reader hears it, saying whose seat: "Take back Priya's
// seat" (the e-mail when the seat has no name); empty for the menu.
QString actionName(Action action, const Team::Person& person);
// Whether switching off this seat first asks: the signed-in holder's own (by e-mail, trimmed
// and lower-cased) or the owner's.
std::optional<Confirmation> confirmation(const Team::Person& person, const std::optional<QString>& holderEmail);
QString confirmationTitle(Confirmation confirmation);
QString confirmationMessage(Confirmation confirmation);

// MARK: Adding

// Unicode's lower case, whatever the locale.
QString lowered(const QString& text);
// Space separators and tabs off both ends (line breaks stay).
QString trimmedForSearch(const QString& text);
// Characters as a reader counts them (grapheme clusters).
int characters(const QString& text);
// The tick key of a CRM person: their e-mail, lower-cased.
QString tickKey(const SalesPerson& person);
// The CRM's people who have an e-mail that no seat has yet, in the CRM's order.
std::vector<SalesPerson> pickable(const std::vector<SalesPerson>& salesPeople, const QList<Team::Person>& seats);
// One at a time: nobody below two characters of search; else those whose name or e-mail holds it.
std::vector<SalesPerson> matches(const std::vector<SalesPerson>& pickable, const QString& search);
// Several at once: everyone for an empty filter; else those whose name or e-mail holds it.
std::vector<SalesPerson> listed(const std::vector<SalesPerson>& pickable, const QString& search);
QString nobodyText(bool haveSalesPeople);
std::optional<Team::Tier> defaultTier(const QList<Team::Tier>& tiers);
QString selectionSummary(int chosen, const std::optional<Team::Tier>& tier);
QString addManyTitle(int chosen);
QString moreText(int matches); // empty up to six
QString freshTitle(const Team::Person& person);
std::optional<QString> batchLine(const QStringList& added);
std::optional<QString> failuresLine(const QStringList& failures);
// Whether a trimmed address has the form of one: one "@", something before it, a "." after
// it, and no white space.
bool looksLikeEmail(const QString& email);
// What is sent for a typed name or e-mail: white space and line breaks off both ends.
QString sendable(const QString& text);
inline const QString badEmail = QStringLiteral("That doesn't look like an email address.");

} // namespace kestrove::SeatsView

namespace kestrove {

// The seats sheet: the counts, the roster with its seat controls, and the adding of people from
// the CRM's sales people or by hand. The rules are plain functions; the model holds the
// sheet's own state (what is typed, ticked and shown) and calls the team, which stores every
// change at the backend. Its state lives as long as the sheet and is never stored.
class SeatsModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

    // The counts and the roster.
    Q_PROPERTY(int onFloor READ onFloor NOTIFY changed)
    Q_PROPERTY(int neverOpened READ neverOpened NOTIFY changed)
    // One entry per person in roster order: { id, name, email, active, plan, planMenu, lastSeen,
    // lastSeenWarns, action ("menu", "Take back" or "Give back"), actionName (the action saying
    // whose seat), role, manageText, last }.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed) // "Loading" or "Nobody yet."
    Q_PROPERTY(QStringList tiers READ tierNames NOTIFY changed)
    // The question before a seat is taken back from its own holder or the owner: { title,
    // message }, or undefined.
    Q_PROPERTY(QVariant confirming READ confirmingValue NOTIFY changed)

    // Adding someone.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool byHand READ byHand WRITE setByHand NOTIFY changed)
    Q_PROPERTY(bool several READ several WRITE setSeveral NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariant problem READ problemValue NOTIFY changed) // text, or undefined
    Q_PROPERTY(QVariant bulk READ bulkValue NOTIFY changed) // text, or undefined
    Q_PROPERTY(QVariant freshTitle READ freshTitleValue NOTIFY changed) // "{who} is on.", or undefined
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder NOTIFY changed)
    // One at a time: the first six matches ({ name, email, key }), the line of the rest, and
    // whether the search is long enough to show anything.
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QVariantList matchRows READ matchRows NOTIFY changed)
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed) // empty when there are no more
    // Several at once: every listed person ({ name, email, key, ticked }).
    Q_PROPERTY(QVariantList listedRows READ listedRows NOTIFY changed)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed)
    Q_PROPERTY(QString nobodyText READ nobodyText NOTIFY changed)
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString addManyTitle READ addManyTitle NOTIFY changed)

public:
    explicit SeatsModel(QObject* parent = nullptr);

    // The clock of the last-seen texts; the wall clock unless a test sets one.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    int onFloor() const;
    int neverOpened() const;
    QVariantList rows() const;
    QString placeholder() const;
    QStringList tierNames() const;
    QVariant confirmingValue() const;

    const QString& name() const { return name_; }
    void setName(const QString& value);
    const QString& email() const { return email_; }
    void setEmail(const QString& value);
    const QString& search() const { return search_; }
    void setSearch(const QString& value);
    bool byHand() const { return byHand_; }
    void setByHand(bool value);
    bool several() const { return several_; }
    void setSeveral(bool value);
    bool busy() const { return busy_; }
    const std::optional<QString>& problem() const { return problem_; }
    QVariant problemValue() const;
    QVariant bulkValue() const;
    QVariant freshTitleValue() const;
    const std::optional<Team::Person>& fresh() const { return fresh_; }
    QString searchPlaceholder() const;
    bool searching() const;
    QVariantList matchRows() const;
    QString moreText() const;
    QVariantList listedRows() const;
    int chosenCount() const { return int(chosen_.size()); }
    QString nobodyText() const;
    QString selectionSummary() const;
    QString addManyTitle() const;

    // The sheet showed: the roster loads.
    Q_INVOKABLE void load();

    // The roster's controls, by the person's id.
    Q_INVOKABLE void putPlan(const QString& id, const QString& tier);
    Q_INVOKABLE void toggleManage(const QString& id);
    // "Take the seat back" of the person menu.
    Q_INVOKABLE void takeSeatBack(const QString& id);
    // "Take back" or "Give back".
    Q_INVOKABLE void toggleSeat(const QString& id);
    // The answers to the question of `confirming`.
    Q_INVOKABLE void confirmTakeBack();
    Q_INVOKABLE void cancelTakeBack();

    // Adding.
    Q_INVOKABLE void tick(const QString& key);
    Q_INVOKABLE void clearTicks();
    // Picks a CRM person (by tick key) in one-at-a-time mode and adds them.
    Q_INVOKABLE void put(const QString& key);
    Q_INVOKABLE void add();
    Q_INVOKABLE void addMany();

    // The same, to await in tests.
    QCoro::Task<> adding();
    QCoro::Task<> addingMany();
    QCoro::Task<> changing(std::function<QCoro::Task<std::optional<QString>>(Team&)> change);

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    Team* team() const;
    SeatSession* seat() const;
    std::vector<SalesPerson> salesPeople() const;
    std::vector<SalesPerson> pickableNow() const;
    std::optional<Team::Person> person(const QString& id) const;
    void setSeat(Team::Person person, bool on);

    std::function<QDateTime()> now_;

    QString name_;
    QString email_;
    QString search_;
    bool byHand_ = false;
    bool several_ = false;
    QSet<QString> chosen_;
    std::optional<QString> bulk_;
    std::optional<Team::Person> fresh_;
    std::optional<QString> problem_;
    bool busy_ = false;
    std::optional<Team::Person> confirming_; // waiting to be switched off
};

} // namespace kestrove
