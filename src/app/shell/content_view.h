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
    // A customer is being recorded: the wash turns red.
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // The window is drawn solid rather than over the backdrop.
    Q_PROPERTY(bool solidBackground READ solidBackground NOTIFY solidBackgroundChanged)
    // The sheets show while the controller has something for them.
    Q_PROPERTY(bool showsCommitments READ showsCommitments NOTIFY showsCommitmentsChanged)
    Q_PROPERTY(bool showsUnplaced READ showsUnplaced NOTIFY showsUnplacedChanged)
    Q_PROPERTY(QVariant drilldown READ drilldown NOTIFY drilldownChanged) // Drilldown, or undefined
    Q_PROPERTY(bool showsDrilldown READ showsDrilldown NOTIFY drilldownChanged)

public:
    explicit ContentModel(QObject* parent = nullptr);

    QVariant appointmentID() const;
    QString portalID() const;
    bool recording() const;
    bool solidBackground() const;
    bool showsCommitments() const;
    bool showsUnplaced() const;
    QVariant drilldown() const;
    bool showsDrilldown() const;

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
    void recordingChanged();
    void solidBackgroundChanged();
    void showsCommitmentsChanged();
    void showsUnplacedChanged();
    void drilldownChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;
};

} // namespace kestrove
