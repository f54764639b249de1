#pragma once

#include "session_view_model.h"

#include "visit_words.h"

#include "audio/active_customer.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// One customer at the desk, as its chip on the strip shows it.
namespace CustomerChip {

// Up to two initials of a name, each a whole character as the reader sees it (an accented letter
// or an emoji is never cut in two), upper-cased; "?" for a name without any; empty for
// "New customer", whose avatar is the walking figure.
QString initials(const QString& name);
// The name, or for a customer without one "Walk-up" or "Finding the deal…".
QString title(const ActiveCustomer& customer);
// What a screen reader hears for each customer (in the bench's order) to tell them apart: the
// title, and where another customer has the same title ("Walk-up", twice), their visit's
// VisitWords: "Walk-up, the visit at 3:07 pm".
QStringList heard(const QList<ActiveCustomer>& customers, const QList<VisitWords::Known>& known, const QDateTime& now);
// "recording" for the customer being recorded, else "paused · " and the talk time.
QString status(bool isCurrent, double elapsed);
// The finish mark's tooltip.
QString finishHelp(const QString& name);

} // namespace CustomerChip

namespace CustomerStrip {

// The strip's own limit: the add control shows only below it.
inline constexpr int limit = 5;

// "3 of 5", with the bench's real count.
QString count(qsizetype customers);
bool canAdd(qsizetype customers);

} // namespace CustomerStrip

// The customers on the bench, one row per chip in bench order, for QML. A row stays with its
// customer while others come and go, so a chip keeps its own state (hover) across changes.
class CustomerStripModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrove::SessionViewModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY customersChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY customersChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY customersChanged)
    // The chip of the customer being recorded as a screen reader names it ("Walk-up, recording",
    // with their CustomerChip::heard words); empty while nobody is.
    Q_PROPERTY(QString currentName READ currentName NOTIFY currentNameChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the customer's id (a QUuid), for the controller's operations
        TitleRole,
        HeardRole, // CustomerChip::heard
        InitialsRole,
        StatusRole,
        IsCurrentRole,
        FinishHelpRole,
    };

    explicit CustomerStripModel(QObject* parent = nullptr);

    SessionViewModel* session() const { return session_; }
    void setSession(SessionViewModel* session);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString countText() const { return CustomerStrip::count(rows_.size()); }
    bool canAdd() const { return CustomerStrip::canAdd(rows_.size()); }
    QString currentName() const;

    // What the add control hands the controller for a typed reference: trimmed of spaces and
    // tabs (not line breaks); empty, it stands for none.
    Q_INVOKABLE static QString reference(const QString& typed);

Q_SIGNALS:
    void sessionChanged();
    void customersChanged();
    void currentNameChanged();

private:
    void follow(); // brings the rows in line with the bench

    // A list model for the strip's views, so not a ScreenModel: it holds the controller itself,
    // with the bench's connections made in `following_`, which goes with the session.
    QPointer<SessionViewModel> session_;
    QPointer<QObject> following_;
    QList<ActiveCustomer> rows_;
    QHash<QUuid, QString> heard_; // CustomerChip::heard of each customer on the bench
    QUuid current_;
};

} // namespace kestrove
