#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kestrove {

class CrmBorrow;

// The broker of the CRM access token: exchanges the signed-in seat's key at the hosted backend for
// a short-lived token, hands the same token to every caller with that key while more than five
// minutes of it are left, and lets callers that ask at the same moment share one request.
// Lives on the main thread.
class CRM : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // `home` is the hosted backend's base address; an empty one borrows nothing.
    explicit CRM(QUrl home, Clock now = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);
    ~CRM() override;

    // The one broker of the application, over backendHome(); created on first use.
    static CRM& shared();

    // The token to use now for this seat key, or none (no key, no backend, or the borrow failed).
    // Never throws.
    QCoro::Task<std::optional<QString>> token(QString seatKey);
    // Drops what is held, then borrows afresh.
    QCoro::Task<std::optional<QString>> renew(QString seatKey);
    // Drops the held token and ends a borrow in flight with nothing for everyone waiting on it.
    void forget();

    // The CRM did not take this token (it answered 401): every broker holding it drops it, so that
    // the next caller borrows afresh. A newer token stays.
    static void refused(const QString& token);

private:
    struct Borrowed {
        QString token;
        QDateTime until;
        QString seatKey; // the key it was borrowed with; no other key gets it
    };
    friend class CrmBorrow;

    // The one request to the backend; nothing for any failure.
    static QCoro::Task<std::optional<Borrowed>> fetch(
        QUrl home, QString seatKey, Clock now, QPointer<CrmBorrow> borrow = nullptr);
    static QCoro::Task<> run(QPointer<CrmBorrow> borrow, QUrl home, QString seatKey, Clock now);
    // Stores what a borrow gave (unless it was cancelled) and releases everyone waiting on it.
    void end(CrmBorrow* borrow, const std::optional<Borrowed>& result);

    QUrl home_;
    Clock now_;
    std::optional<Borrowed> borrowed_;
    QPointer<CrmBorrow> inFlight_;
};

} // namespace kestrove
