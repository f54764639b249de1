#pragma once

#include "update_check.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kestrove {

class QuietUpdatesBox;

// What keeps Kestrove up to date. It looks for updates on its own schedule from start() on and
// tells `box` what it finds, so scheduled updates reach the quiet card and never the dialog; the
// rep's own check (the menu's "Check for Updates…" and the card's "Install") runs in the dialog of
// check(). Main thread only.
class UpdateFacility : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Present only inside a Flatpak sandbox.
        QString flatpakInfo = QStringLiteral("/.flatpak-info");
        // The bus of the Flatpak portal; asked for only inside a Flatpak.
        std::function<QDBusConnection()> bus = [] { return QDBusConnection::sessionBus(); };
    };

    // The facility for where Kestrove runs: the Flatpak portal inside a Flatpak; outside one, the
    // system's software manager updates Kestrove and nothing here looks or reaches the bus.
    static UpdateFacility* make(QuietUpdatesBox& box, const Options& options, QObject* parent = nullptr);

    UpdateFacility(QuietUpdatesBox& box, QObject* parent);

    // Scheduled checks, from now on.
    virtual void start() = 0;
    // The rep's own check: the dialog opens and follows it to its outcome.
    virtual void checkForUpdates() = 0;
    // At quit: scheduled checks end, as does an install still running.
    virtual QCoro::Task<> close() = 0;

    UpdateCheck* check() const { return check_; }

protected:
    QuietUpdatesBox& box_;
    UpdateCheck* check_;
};

// Outside a Flatpak: no scheduled check finds anything, and the rep's check says where updates
// come from.
class SystemUpdates : public UpdateFacility {
    Q_OBJECT

public:
    using UpdateFacility::UpdateFacility;

    void start() override { }
    void checkForUpdates() override;
    QCoro::Task<> close() override;
};

} // namespace kestrove
