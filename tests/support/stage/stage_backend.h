#pragma once

#include "fake_backend.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace kestrove::stage {

// A fake hosted backend holding one dealership's workspace: its seats with their tiers and
// rights, greetings, the CRM connection and the CRM token it lends, and the Google sign-in. A
// sign-in is approved by the test (or the browser page) for an e-mail address; the token exchange
// that follows only succeeds with the PKCE verifier of the challenge that was approved.
class StageBackend : public fakes::FakeBackend {
public:
    struct Seat {
        QString id;
        QString name;
        QString email;
        QString key; // the seat key
        QString plan; // recorder, bridgetop or manager
        std::optional<QString> ownerID; // the CRM owner id
        bool manages = false;
        bool bills = false; // owns the workspace
        bool active = true;
        std::optional<QDateTime> lastSeen;
    };

    static inline const QString workspace = QStringLiteral("Northside Motors");
    static inline const QString crmToken = QStringLiteral("stage-crm-token");

    StageBackend();
    ~StageBackend() override;

    void addSeat(const Seat& seat);
    // Takes the seat of `email` out of the workspace, as if it had never been added.
    void removeSeat(const QString& email);
    std::optional<Seat> seat(const QString& email) const;
    // Whether the seat of `email` may manage seats and owns the workspace.
    void setRights(const QString& email, bool manages, bool bills);

    // A greeting of a waiting customer's deal, as a rep's "Start" leaves it; `rep` is the name shown.
    void greet(const QString& deal, const QString& rep, const QDateTime& at);

    // The e-mail address the browser page approves a sign-in for.
    void setBrowserAccount(const QString& email);

    // Approves the sign-in that `googleURL` started (its PKCE challenge) for the seat of `email`,
    // as Google and the backend would, and gives the callback link the browser would open.
    QUrl approve(const QUrl& googleURL, const QString& email);
    // Code exchanges that came with the right verifier, and those that did not.
    int verifiedExchanges() const;
    int refusedExchanges() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kestrove::stage
