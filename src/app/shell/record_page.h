#pragma once

#include "screen_model.h"

#include "pipeline/queue_status.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// Which parts the record page shows, in their order, decided from the desk's state.
namespace RecordPage {

enum class Item {
    recordPanel,
    carCard,
    customerStrip,
    builder, // the embedded deal builder
    scoreboard,
    todayPanel,
    confirmCards, // one per pending confirmation
    filedCards, // one per recently filed visit
    failureCard,
    quietState,
};

struct State {
    bool hasCurrentDeal = false;
    int customers = 0; // at the desk
    QString ownerID; // the rep's CRM owner id
    bool grantsBridgetop = false; // the seat may see bridgetop tools
    int filedToday = 0;
    QueueStatus queue;
    int confirmations = 0;
    int recentlyFiled = 0;
    bool failed = false; // the desk failed, with a message
    bool recording = false;
};

QList<Item> items(const State& state);

QString name(Item item);

} // namespace RecordPage

class SeatSession;

// The record page's items for QML, kept up to date with the controller and the seat session.
class RecordPageModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* seatSession READ seatSession WRITE setSeatSession NOTIFY seatSessionChanged)
    // The names of the items shown, in order (RecordPage::name).
    Q_PROPERTY(QStringList items READ items NOTIFY itemsChanged)
    // The customer's deal for the car card: DealRecord, or undefined.
    Q_PROPERTY(QVariant currentDeal READ currentDeal NOTIFY currentDealChanged)
    // The cards: PendingConfirmation and RecentlyFiled values.
    Q_PROPERTY(QVariantList confirmations READ confirmations NOTIFY confirmationsChanged)
    Q_PROPERTY(QVariantList recentlyFiled READ recentlyFiled NOTIFY recentlyFiledChanged)
    // The failure card's message; empty unless the desk failed.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    explicit RecordPageModel(QObject* parent = nullptr);

    QObject* seatSession() const;
    void setSeatSession(QObject* seatSession);
    QStringList items() const { return items_; }
    QVariant currentDeal() const;
    QVariantList confirmations() const;
    QVariantList recentlyFiled() const;
    QString failure() const;

    // What the page is decided from, read off the controller and the seat session.
    static RecordPage::State stateOf(const SessionViewModel& session, const SeatSession* seat);

Q_SIGNALS:
    void seatSessionChanged();
    void itemsChanged();
    void currentDealChanged();
    void confirmationsChanged();
    void recentlyFiledChanged();
    void failureChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    void update();

    QPointer<SeatSession> seat_;
    QMetaObject::Connection seatConnection_;
    QStringList items_;
};

} // namespace kestrove
