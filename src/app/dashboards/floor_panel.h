#pragma once

#include "clocked_model.h"

#include "accounts/seat_session.h"
#include "accounts/team.h"
#include "hubspot/waiting_customer.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <variant>
#include <vector>

namespace kestrove::FloorPanel {

using Greetings = QMap<QString, Team::Greeting>;
// The site picked on this dashboard: absent (follow the rep's own), present but empty ("All"), or
// a state code.
using Picked = std::optional<std::optional<QString>>;

// The showrooms' states, in the order of their pills.
inline const QStringList sites { QStringLiteral("QLD"), QStringLiteral("NSW"), QStringLiteral("VIC") };

// A check-in nobody greeted goes from the floor 90 whole minutes after it was made.
bool isReal(const WaitingCustomer& person, const Greetings& greeted, const QDateTime& now);
std::vector<WaitingCustomer> real(const std::vector<WaitingCustomer>& waiting, const Greetings& greeted,
    const QDateTime& now);

// The site whose floor is shown: a manager's pick, else the rep's own; none for every site.
std::optional<QString> siteInView(bool isManager, const Picked& picked, const std::optional<QString>& mySite);

// The customers shown, in the controller's order: those of the site in view (all of them with no
// site in view), less the check-ins nobody greeted in time.
std::vector<WaitingCustomer> onFloor(const std::vector<WaitingCustomer>& waiting, const Greetings& greeted,
    const QDateTime& now, const std::optional<QString>& site);

// The longest wait, in minutes, of the customers shown that nobody has greeted; none without one.
std::optional<qint64> longestWait(const std::vector<WaitingCustomer>& shown, const Greetings& greeted,
    const QDateTime& now);

// The floor button's count and, from 20 minutes, its wait pill ("25m").
QString buttonText(qsizetype shown);
std::optional<QString> waitPill(const std::optional<qint64>& longestWait);

// The floor list's title: "On the floor" once the rep's site is known, else "Where are you?".
QString title(const std::optional<QString>& mySite);

struct Pill {
    std::optional<QString> state; // none for "All"
    QString label;
    bool selected = false;
    qsizetype count = 0;

    friend bool operator==(const Pill&, const Pill&) = default;
};

// The site pills: while the rep's site is not known, or for a manager, one per showroom; then
// "All" for a manager whose site is known. Each with whether it is selected and its count.
std::vector<Pill> pills(bool isManager, const Picked& picked, const std::optional<QString>& mySite,
    const std::vector<WaitingCustomer>& waiting, const Greetings& greeted, const QDateTime& now);

// What a tap on a pill does: before the rep's site is known it becomes the rep's site (stored);
// after, it is picked on this dashboard only.
struct StoreSite {
    QString site;
    friend bool operator==(const StoreSite&, const StoreSite&) = default;
};
struct Pick {
    std::optional<QString> site;
    friend bool operator==(const Pick&, const Pick&) = default;
};
using Tap = std::variant<StoreSite, Pick>;
Tap tap(const std::optional<QString>& pillState, const std::optional<QString>& mySite);

} // namespace kestrove::FloorPanel

namespace kestrove {

// The floor button and the floor list over the controller's waiting customers, at the dashboard's
// `now`. It holds the site picked on this dashboard, which is never stored.
class FloorPanelModel : public ClockedModel {
    Q_OBJECT
    QML_ELEMENT
    // The seat whose tier makes a manager; the controller's seat unless one is set.
    Q_PROPERTY(QObject* seatSession READ seatSessionObject WRITE setSeatSession NOTIFY changed)
    Q_PROPERTY(bool isManager READ isManager NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QString waitPill READ waitPill NOTIFY changed) // "25m", or empty
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool needsSite READ needsSite NOTIFY changed) // the rep's showroom is not set yet
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged) // WaitingCustomerRecord values
    Q_PROPERTY(QVariantList pills READ pills NOTIFY pillsChanged) // objects with label, selected, count
    Q_PROPERTY(QString prompt READ prompt CONSTANT)

public:
    explicit FloorPanelModel(QObject* parent = nullptr);

    QObject* seatSessionObject() const { return seat(); }
    void setSeatSession(QObject* seat);

    bool isManager() const;
    QString buttonText() const;
    QString waitPill() const;
    QString title() const;
    bool needsSite() const;
    bool loading() const;
    QVariantList rows() const { return rows_; }
    QVariantList pills() const { return pills_; }

    // A tap on the pill at `index` of pills.
    Q_INVOKABLE void tapPill(int index);

    static QString prompt() { return QStringLiteral("Pick your showroom once. It is in Settings after that."); }

Q_SIGNALS:
    void rowsChanged();
    void pillsChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    void refresh();
    SeatSession* seat() const;
    std::vector<WaitingCustomer> shown() const;
    std::vector<FloorPanel::Pill> pillList() const;
    const std::optional<QString>& mySite() const;

    QPointer<SeatSession> seat_;
    QMetaObject::Connection seatWatch_;
    FloorPanel::Picked picked_;
    std::vector<WaitingCustomer> shown_;
    QVariantList rows_;
    QVariantList pills_;
};

} // namespace kestrove
