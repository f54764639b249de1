#pragma once

#include "deal/commission_plan.h"
#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kestrove {

// Notices value-added products that come off a rep's sold deals, and deals cancelled outright, and
// keeps what it has seen in "vas-watch.json" so a product seen before a restart is known after it.
// Every operation names the rep whose memory it reads and writes, so two passes for two reps that
// interleave never mix their deals. Used from the main thread only.
class VASWatch {
public:
    struct Loss {
        enum class Kind { product, wholeDeal };

        QString id; // "<deal id>|<product>", or "<deal id>|cancelled" for a whole deal
        Kind kind = Kind::product;
        QString dealID;
        QString reference;
        std::optional<QString> customer;
        std::optional<QString> vehicle;
        std::optional<QString> image; // the vehicle photo's address
        QString product; // for a whole deal "the car and 2 products"
        double price = 0; // the product's last recorded price, or the deal's amount
        double margin = 0; // what the loss takes away
        QDateTime noticed;

        // The margin and the price as Australian dollars in the user's locale, whole dollars.
        QString lost() const;
        QString sold() const;
        // When it was noticed, relative to now: "2 hours ago", "yesterday".
        QString when(const QDateTime& now = QDateTime::currentDateTime()) const;

        static Loss fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        friend bool operator==(const Loss&, const Loss&) = default;
    };

    using Clock = std::function<QDateTime()>;

    // The watch over "vas-watch.json" in `directory`, read at once. A file that cannot be read is
    // moved aside (see AtomicFile::keepAside) with one line on standard error, and the watch starts
    // empty. The folder is created only when the file is first written.
    explicit VASWatch(
        const QString& directory, Clock clock = [] { return QDateTime::currentDateTime(); });
    VASWatch(const VASWatch&) = delete;
    VASWatch& operator=(const VASWatch&) = delete;

    // Drops the memory of every rep but `keeping` that has seen more than 200 deals and raised no
    // loss after `before`. Reaches the file at the next save.
    void forget(const QDateTime& before, const QString& keeping);

    // One pass over the rep's sold deals and cancelled deals: raises a loss for each product gone
    // from a deal seen before and for each cancelled deal, records what every deal now holds,
    // saves, and gives the rep's standing losses.
    std::vector<Loss> check(const QString& rep, const std::vector<HubSpotDeal>& sold,
        const std::vector<HubSpotDeal>& cancelled, const CommissionPlan& plan);

    // The rep's losses that were not dismissed, newest first.
    std::vector<Loss> standing(const QString& rep) const;

    // The loss never shows again for the rep, nor is it raised again.
    void dismiss(const QString& rep, const Loss& loss);

    // Records the deal's products for the rep when the deal is new to the rep's memory.
    void alsoWatch(const QString& rep, const HubSpotDeal& deal);

    const QString& file() const { return file_; }

private:
    struct Memory {
        QMap<QString, QMap<QString, double>> seen; // deal id -> product -> price; empty when cancelled
        std::vector<Loss> losses; // in the order raised
        QSet<QString> dismissed;

        bool raisedOrDismissed(const QString& lossID) const;
        static Memory fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
    };

    void load();
    // Prunes the rep's memory (a `seen` past 600 deals starts again; losses older than three days
    // go), stores it and writes the whole book. A failed write leaves the file as it was.
    void save(const QString& rep);
    std::optional<Loss> cancelledLoss(const Memory& memory, const HubSpotDeal& deal, const CommissionPlan& plan) const;

    QString file_;
    Clock clock_;
    QMap<QString, Memory> book_; // by rep; "" holds a memory read from the older one-rep file
    bool mayWrite_ = true; // false when an unreadable file could not be moved aside
};

} // namespace kestrove
