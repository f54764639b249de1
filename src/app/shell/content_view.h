#pragma once

#include "screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// What the main window reads of the controller beyond its fields, and how its sheets go away.
class ContentModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The appointment id of the current customer's deal; undefined without a deal or an id.
    Q_PROPERTY(QVariant appointmentID READ appointmentID NOTIFY appointmentIDChanged)
    // The CRM account id for deal links, as every deal link takes it.
    Q_PROPERTY(QString portalID READ portalID NOTIFY sessionChanged)

public:
    explicit ContentModel(QObject* parent = nullptr);

    QVariant appointmentID() const;
    QString portalID() const;

    // The commitments sheet of `visit` (its id, or undefined when the sheet showed none the rep
    // can have seen) went away, by any means: what it holds is committed, and the controller
    // brings the next or clears `confirming` itself. A sheet that shows another visit by now is
    // left alone.
    Q_INVOKABLE void commitmentsDismissed(const QVariant& visit);
    // The drill-down sheet went away: the controller's drill-down goes.
    Q_INVOKABLE void drilldownDismissed();
    // The unplaced sheet went away.
    Q_INVOKABLE void unplacedDismissed();

Q_SIGNALS:
    void appointmentIDChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;
};

} // namespace kestrove
