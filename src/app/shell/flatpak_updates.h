#pragma once

#include "update_facility.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

namespace kestrove {

// Updates of Kestrove installed as a Flatpak, through Flatpak's own portal on the session bus. Its
// update monitor polls the application's remote and says when a newer commit is there; the facility
// then installs it quietly (Flatpak verifies and deploys it, and refuses one that asks for more
// permissions than the running one), and the deployed update runs from the next start, which the
// quiet card announces. The rep's own check installs the same way and follows it in the dialog.
// Every call is asynchronous: nothing here waits on the bus.
class FlatpakUpdates : public UpdateFacility {
    Q_OBJECT

public:
    static constexpr const char* service = "org.freedesktop.portal.Flatpak";
    static constexpr const char* path = "/org/freedesktop/portal/Flatpak";
    static constexpr const char* interface = "org.freedesktop.portal.Flatpak";
    static constexpr const char* monitorInterface = "org.freedesktop.portal.Flatpak.UpdateMonitor";
    // What the portal's names carry instead of a version.
    static constexpr const char* version = "update";

    FlatpakUpdates(QuietUpdatesBox& box, QDBusConnection bus, QObject* parent = nullptr);
    ~FlatpakUpdates() override;

    void start() override;
    void checkForUpdates() override;
    QCoro::Task<> close() override;

    // The update monitor's object path once the portal made it; empty before and after.
    QString monitor() const { return monitor_; }

    // The install's progress over all its operations, 0…100, from a Progress signal's fields.
    static int percent(const QVariantMap& info);

private Q_SLOTS:
    void updateAvailable(const QVariantMap& info);
    void progress(const QVariantMap& info);

private:
    enum class Outcome { nothingToDo, done, failed };

    void createMonitor();
    // Hears the monitor's signals at `monitorPath` only (none when empty).
    void listen(const QString& monitorPath);
    void install();
    void finish(Outcome outcome, const QString& problem = {});

    QDBusConnection bus_;
    QString monitor_;
    QString listening_;
    int tokens_ = 0;
    bool creating_ = false;
    QString createProblem_;
    bool installing_ = false;
    int lastPercent_ = -1;
    // The open dialog follows the install running now.
    bool followed_ = false;
    // The rep's check waits for the monitor.
    bool checkWaits_ = false;
    // An update was found while an install ran.
    bool findWaits_ = false;
    // A newer commit than the running one is deployed: it runs from the next start.
    bool deployed_ = false;
    bool closed_ = false;
};

} // namespace kestrove
