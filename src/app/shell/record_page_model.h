#pragma once

#include "screen_model.h"

#include "record_page.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

class SeatSession;

// The record page's items for QML, kept up to date with the controller and the seat session.
class RecordPageModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* seatSession READ seatSession WRITE setSeatSession NOTIFY seatSessionChanged)
    // The names of the items shown, in order (RecordPage::name).
    Q_PROPERTY(QStringList items READ items NOTIFY itemsChanged)

public:
    explicit RecordPageModel(QObject* parent = nullptr);

    QObject* seatSession() const;
    void setSeatSession(QObject* seatSession);
    QStringList items() const { return items_; }

    // What the page is decided from, read off the controller and the seat session.
    static RecordPage::State stateOf(const SessionViewModel& session, const SeatSession* seat);

Q_SIGNALS:
    void seatSessionChanged();
    void itemsChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    void update();

    QPointer<SeatSession> seat_;
    QMetaObject::Connection seatConnection_;
    QStringList items_;
};

} // namespace kestrove
