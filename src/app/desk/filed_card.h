#pragma once

#include "controller_values.h"
#include "screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {


// Rules of the card of a filed visit and of its write-up sheet.
namespace FiledCard {

// The customer's name from the deal's name, else the whole name.
QString displayName(const HubSpotDeal& deal);
// Whether there is a write-up to read: the narrative holds at least one character.
bool showsWriteUp(const SessionSummary& summary);

} // namespace FiledCard

// A filed visit as its card and its write-up sheet show it. `portalID` is the CRM account the deal
// link is made for: with a session it is the controller's; the sheet, which has none, keeps the
// one it was made with.
class FiledModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant filed READ filedValue WRITE setFiled NOTIFY filedChanged) // a RecentlyFiled
    Q_PROPERTY(QString portalID READ portalID WRITE setPortalID NOTIFY filedChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY filedChanged)
    Q_PROPERTY(QString description READ description NOTIFY filedChanged) // empty when the car has none
    Q_PROPERTY(QString reference READ reference NOTIFY filedChanged)
    Q_PROPERTY(QString outcome READ outcome NOTIFY filedChanged) // empty when the record has none
    Q_PROPERTY(bool hasOutcome READ hasOutcome NOTIFY filedChanged)
    Q_PROPERTY(QString image READ image NOTIFY filedChanged) // a web address, or empty
    Q_PROPERTY(bool showsWriteUp READ showsWriteUp NOTIFY filedChanged)
    Q_PROPERTY(QVariant narrative READ narrative NOTIFY filedChanged) // text, or undefined
    Q_PROPERTY(QString page READ page NOTIFY filedChanged) // the deal's CRM page, or empty

public:
    using ScreenModel::ScreenModel;

    QVariant filedValue() const { return QVariant::fromValue(filed_); }
    void setFiled(const QVariant& filed);
    const RecentlyFiled& filed() const { return filed_; }
    QString portalID() const { return portalID_; }
    void setPortalID(const QString& portalID);

    QString displayName() const;
    QString description() const;
    QString reference() const;
    QString outcome() const;
    bool hasOutcome() const;
    QString image() const;
    bool showsWriteUp() const;
    QVariant narrative() const;
    QString page() const;

    // Takes the card off the page: every entry of the controller's filed list with this id.
    Q_INVOKABLE void close();
    // Opens the deal's CRM page in the browser.
    Q_INVOKABLE bool openPage() const;

Q_SIGNALS:
    void filedChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    RecentlyFiled filed_;
    QString portalID_;
};

} // namespace kestrove
