#pragma once

#include "accounts/backend.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <compare>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace kestrove {

// Who is signed in on this computer, and the sign-in itself: with Google through the backend
// (the browser opens googleURL(), the desktop hands the callback address to finishGoogle()) or
// with a code sent by e-mail. A signed-in seat leaves its key in the keychain item "seat-key" and
// its holder in the setting "seat-holder". Nothing throws out of it: every failure ends in a
// state and, for the sign-in operations, the text to show. Lives on the main thread.
class SeatSession final : public QObject {
    Q_OBJECT

public:
    // The signed-in seat.
    struct Holder {
        enum class Tier { recorder, bridgetop, manager }; // in this order, lowest first

        std::optional<QString> name;
        std::optional<QString> email;
        QString workspace;
        std::optional<QString> hubSpotOwnerID;
        Tier plan = Tier::recorder;

        // The raw text of a tier, and the tier of exactly that text.
        static QString rawText(Tier tier);
        static std::optional<Tier> tierFromRaw(const QString& text);
        // A tier text from the backend: letter case ignored; anything else, or none, is recorder.
        static Tier tier(const std::optional<QString>& text);

        // Stored as JSON with the field names as keys; "workspace" and "plan" are required.
        static Holder fromJson(const QJsonObject& object); // throws StoredJson::FormatError
        QJsonObject toJson() const;

        bool operator==(const Holder&) const = default;
    };
    using Tier = Holder::Tier;

    class State {
    public:
        enum class Kind {
            unknown, // nothing looked at yet
            needsKey, // signed out
            checking, // waiting for the backend
            allowed, // signed in as holder()
        };

        State() = default;
        static State unknown() { return {}; }
        static State needsKey() { return State(Kind::needsKey); }
        static State checking() { return State(Kind::checking); }
        static State allowed(Holder holder) { return State(Kind::allowed, std::move(holder)); }

        Kind kind() const { return kind_; }
        const std::optional<Holder>& holder() const { return holder_; }

        bool operator==(const State&) const = default;

    private:
        explicit State(Kind kind, std::optional<Holder> holder = std::nullopt)
            : kind_(kind), holder_(std::move(holder))
        {
        }

        Kind kind_ = Kind::unknown;
        std::optional<Holder> holder_;
    };

    using Clock = std::function<QDateTime()>;

    static inline const QString holderSetting = QStringLiteral("seat-holder");
    // Set by a sign-out, so that a seat key the keychain would not let go of is not taken up again
    // at the next start; cleared once the keychain has taken a new sign-in's key.
    static inline const QString signedOutSetting = QStringLiteral("seat-signed-out");
    static inline const QString callbackAddress = QStringLiteral("kestrove://auth");
    static constexpr qint64 pendingFor = 600; // seconds a browser sign-in waits for its callback

    Q_PROPERTY(kestrove::SeatSession::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

    // `defaults` holds "seat-holder"; the shared instance uses the user's settings.
    SeatSession(Backend backend, std::unique_ptr<QSettings> defaults, Clock now = &QDateTime::currentDateTimeUtc,
        QObject* parent = nullptr);
    ~SeatSession() override;

    static SeatSession& shared();

    State state() const { return state_; }
    // Whether this build has a backend to sign in with (else sign-in shows Backend::absentText).
    bool hasBackend() const { return backend_.available(); }
    // Why the backend ended this seat, for the sign-in screen; empty otherwise.
    QString notice() const { return notice_; }

    // The signed-in tier; recorder for every state but allowed.
    Tier plan() const;
    bool has(Tier tier) const { return plan() >= tier; }

    // Starts a browser sign-in and gives the address to open, or none without a backend. The
    // sign-in stays pending (one at a time; a new one replaces it) until its callback is taken,
    // it is cancelled or ten minutes pass.
    std::optional<QUrl> googleURL();
    bool googlePending() const;
    // Ends the browser sign-in, pending or already completing: one that completes never signs in,
    // whenever the backend's answers arrive, and the state goes back to what it was before.
    void cancelGoogle();
    // Completes the pending browser sign-in from its callback address, exchanging its code with the
    // sign-in's verifier: none on success, else the text to show. A callback while no sign-in is
    // pending, and one that brings a token instead of a code, is ignored (none, nothing changes);
    // so is a sign-in cancelled or signed out before it completed.
    QCoro::Task<std::optional<QString>> finishGoogle(QUrl callback);

    // Sign-in with a one-time code sent by e-mail.
    QCoro::Task<std::optional<QString>> sendCode(QString email);
    QCoro::Task<std::optional<QString>> signIn(QString email, QString code);

    // Signs the seat out, and ends a sign-in under way (it never completes).
    void signOut();
    // Restores the signed-in state at start-up, then asks the backend for the holder again. After
    // a sign-out it stays signed out, whatever the keychain still holds, and asks the keychain to
    // let go of the key once more.
    QCoro::Task<> start();
    // Asks the backend for the holder of the stored seat key again.
    QCoro::Task<> refresh();

    // Awaited after every completed sign-in (the workspace's people and rights are loaded there).
    void setAfterSignIn(std::function<QCoro::Task<>()> afterSignIn) { afterSignIn_ = std::move(afterSignIn); }

    // The parameters of a callback address: the fragment's, then the query's over them.
    static QMap<QString, QString> callbackParameters(const QUrl& callback);
    // A PKCE code challenge (S256) for a verifier.
    static QString codeChallenge(const QString& verifier);

Q_SIGNALS:
    void stateChanged(const kestrove::SeatSession::State& state);
    void noticeChanged(const QString& notice);

private:
    // What the backend says of a seat key.
    struct Lookup {
        enum class Kind { found, gone, unreachable };
        Kind kind = Kind::unreachable;
        std::optional<Holder> holder;
        std::optional<QString> why;
    };
    struct Pending {
        QString verifier;
        QDateTime started;
    };
    enum class Wording { account, email };

    void setState(State state);
    void setNotice(QString notice);
    std::optional<Holder> cachedHolder() const;
    void cache(const Holder& holder);
    bool signedOutHere() const;
    void setSignedOutHere(bool signedOut);

    QCoro::Task<std::optional<QJsonObject>> auth(QString path, QJsonObject body, QUrlQuery query = {});
    QCoro::Task<Lookup> lookUp(QString seatKey);
    // A sign-in's access token claimed, then its seat key completed; `attempt` is its number.
    QCoro::Task<std::optional<QString>> claim(QString accessToken, Wording wording, int attempt);
    QCoro::Task<std::optional<QString>> complete(QString seatKey, Wording wording, int attempt);
    // Whether the sign-in numbered `attempt` was cancelled or signed out since it began.
    bool ended(int attempt) const { return attempt != attempts_; }
    // Ends the sign-in under way: its answers, whenever they arrive, change nothing.
    void endAttempt();
    // A sign-in ends its check of the seat in `state`, or with none back in the state before it.
    void settle(std::optional<State> state);
    // Fetches the holder of the stored key again and publishes what it says.
    QCoro::Task<> renewHolder(QString seatKey);

    Backend backend_;
    std::unique_ptr<QSettings> defaults_;
    Clock now_;
    State state_;
    QString notice_;
    std::optional<Pending> pending_;
    int attempts_ = 0; // numbers sign-ins and their ends; the current sign-in holds the latest
    std::optional<State> claimingFrom_; // while a sign-in checks its seat: the state before it
    std::function<QCoro::Task<>()> afterSignIn_;
};

} // namespace kestrove

Q_DECLARE_METATYPE(kestrove::SeatSession::State)
