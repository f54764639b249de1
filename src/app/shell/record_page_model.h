#pragma once

#include "session_view_model.h"

#include "record_page.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

class SeatSession;

// The record page's items for QML, kept up to date with the controller and the seat session.
class RecordPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrove::SessionViewModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QObject* seatSession READ seatSession WRITE setSeatSession NOTIFY seatSessionChanged)
    // The names of the items shown, in order (RecordPage::name).
    Q_PROPERTY(QStringList items READ items NOTIFY itemsChanged)

public:
    explicit RecordPageModel(QObject* parent = nullptr);

    SessionViewModel* session() const { return session_; }
    void setSession(SessionViewModel* session);
    QObject* seatSession() const;
    void setSeatSession(QObject* seatSession);
    QStringList items() const { return items_; }

    // What the page is decided from, read off the controller and the seat session.
    static RecordPage::State stateOf(const SessionViewModel& session, const SeatSession* seat);

Q_SIGNALS:
    void sessionChanged();
    void seatSessionChanged();
    void itemsChanged();

private:
    void update();

    QPointer<SessionViewModel> session_;
    QPointer<SeatSession> seat_;
    QList<QMetaObject::Connection> sessionConnections_;
    QMetaObject::Connection seatConnection_;
    QStringList items_;
};

} // namespace kestrove
