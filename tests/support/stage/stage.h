#pragma once

#include "demo_crm.h"
#include "fake_bucket.h"
#include "stage_backend.h"

#include "support/service_addresses.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kestrove::stage {

// Everything Kestrove talks to, faked on loopback with one dealership's demo data: the CRM, the
// hosted backend with its workspace, and the download bucket with the fake engine's package and
// model. Its addresses go into a services file that a build with service overrides reads. It also
// puts a tiny speech model into the application's data folder and writes the script the fake
// engine answers from, so that a recorded visit is transcribed, written up and filed.
class Stage {
public:
    struct Options {
        QString folder; // the services file, the engine's script and its record go here
        QString dataRoot; // the application's data folder (its Models folder gets the speech model)
        QDateTime now = QDateTime::currentDateTime(); // the demo day
    };

    // The seats of the workspace, by e-mail address.
    static inline const QString ownerEmail = QStringLiteral("dana@northside.example");
    static inline const QString managerEmail = QStringLiteral("sam@northside.example");
    static inline const QString repEmail = QStringLiteral("priya@northside.example");
    static inline const QString recorderEmail = QStringLiteral("tom@northside.example");

    // The deal the whole-application test records a visit for.
    static inline const QString demoDeal = QStringLiteral("9001");
    static inline const QString demoReference = QStringLiteral("B8FNSA");
    // A customer whose name holds markup, shown literally on every screen.
    static inline const QString markupName = QStringLiteral("<b>Jo</b> Smith");
    // That customer's deal, booked and arrived today.
    static inline const QString markupReference = QStringLiteral("K7QX2M");

    explicit Stage(Options options);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    DemoCrm& crm() { return crm_; }
    StageBackend& backend() { return backend_; }
    test::FakeBucket& bucket() { return bucket_; }

    // The stage's addresses, as written to servicesFile().
    const ServiceAddresses& services() const { return services_; }
    QString servicesFile() const;
    // KESTROVE_FAKE_ENGINE_SCRIPT and KESTROVE_FAKE_ENGINE_RECORD for the application's process.
    QString engineScript() const;
    QString engineRecord() const;
    // The variables a process of the application needs to use the stage, as NAME=value.
    QStringList environment() const;

    // The seat key of a workspace seat.
    QString seatKey(const QString& email) const;

    // The words the speech model hears in every recording.
    static QStringList heard();

private:
    void fill(const QDateTime& now);
    void publishEngine();
    void writeSpeechModel();
    void writeEngineScript();

    Options options_;
    DemoCrm crm_;
    StageBackend backend_;
    test::FakeBucket bucket_;
    ServiceAddresses services_;
};

} // namespace kestrove::stage
