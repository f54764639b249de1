#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kestrove::test {

class FakeUpdateMonitor;

// Flatpak's portal as far as updates go, on a bus of the test's own: it owns
// org.freedesktop.portal.Flatpak, makes update monitors named as the real one names them, records
// every call and sends the monitor's signals when the test says so. Update answers at once; how
// the install goes is up to the test (progress()).
class FakeFlatpakPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Flatpak")

public:
    struct Call {
        QString method;
        QString path;
        QVariantList arguments;
    };

    // A D-Bus error to answer with.
    struct Refusal {
        QString name;
        QString message;
    };

    explicit FakeFlatpakPortal(QDBusConnection bus);
    ~FakeFlatpakPortal() override;

    // Owns the portal's name and serves its object.
    bool registered() const { return registered_; }

    QList<Call> calls;
    QStringList methods() const;
    int count(const QString& method) const { return int(methods().count(method)); }

    std::optional<Refusal> refuseCreate;
    std::optional<Refusal> refuseUpdate;

    // The monitor's path while it is open; empty before and after.
    QString monitor() const;

    // The monitor's signals, to the caller that made it.
    void findUpdate(const QString& running, const QString& local, const QString& remote);
    void progress(const QVariantMap& info);
    static QVariantMap running(uint op, uint operations, uint progress);
    static QVariantMap ended(uint status, const QString& errorMessage = {});

public Q_SLOTS:
    Q_SCRIPTABLE QDBusObjectPath CreateUpdateMonitor(const QVariantMap& options);

private:
    friend class FakeUpdateMonitor;
    void send(const QString& name, const QVariantMap& argument);

    QDBusConnection bus_;
    bool registered_ = false;
    std::unique_ptr<FakeUpdateMonitor> monitor_;
    QString owner_;
};

class FakeUpdateMonitor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Flatpak.UpdateMonitor")

public:
    FakeUpdateMonitor(FakeFlatpakPortal& portal, QString path) : portal_(portal), path_(std::move(path)) { }
    QString path() const { return path_; }

public Q_SLOTS:
    Q_SCRIPTABLE void Update(const QString& parentWindow, const QVariantMap& options);
    Q_SCRIPTABLE void Close();

private:
    FakeFlatpakPortal& portal_;
    QString path_;
};

} // namespace kestrove::test
