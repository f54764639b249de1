/*
 * Remembers, for each rep, the products last seen on each deal, and raises a loss when one of them
 * is gone or the deal is cancelled. check() compares the deals it is given with that memory,
 * updates it and returns the losses still standing; alsoWatch() gives a deal its first record, and
 * dismiss() silences a loss by its id. Their changes go through save(), which trims the rep's
 * memory and writes the whole book to one JSON file. The constructor loads that file.
 */
#include "boards/vas_watch.h"

#include "boards/deal_amount.h"
#include "support/atomic_file.h"
#include "support/money_text.h"
#include "support/relative_time.h"
#include "support/stored_json.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace kestrove {

using StoredJson::FormatError;
using StoredJson::optional;
using StoredJson::put;
using StoredJson::required;

namespace {

// A rep's record of seen deals starts again once it holds more than this many deals; another
// rep's whole memory may go once its record holds more than the second.
constexpr qsizetype seenLimit = 600;
constexpr qsizetype otherRepLimit = 200;
// Losses live three days.
constexpr qint64 lossLife = 259200;

// A deal's products by name, with their prices (0 for none); a later entry of a name wins.
QMap<QString, double> productsOf(const HubSpotDeal& deal)
{
    QMap<QString, double> products;
    for (const DealExtras::Extra& extra : deal.extras.sold)
        products.insert(extra.name, extra.price.value_or(0));
    return products;
}

// Copies what a loss shows out of the deal, so a stored loss needs no deal to be displayed. The
// caller supplies the id because it is what keeps a loss from being raised twice: the deal id, a
// bar, and the product name or "cancelled", as in "123|cancelled".
VASWatch::Loss lossOn(const HubSpotDeal& deal, VASWatch::Loss::Kind kind, const QString& id, const QString& product,
    double price, double margin, const QDateTime& noticed)
{
    VASWatch::Loss loss;
    loss.id = id;
    loss.kind = kind;
    loss.dealID = deal.id();
    loss.reference = deal.reference();
    loss.customer = deal.customerName();
    if (deal.vehicle) {
        loss.vehicle = deal.vehicle->description();
        if (deal.vehicle->imageURL)
            loss.image = deal.vehicle->imageURL->toString(QUrl::FullyEncoded);
    }
    loss.product = product;
    loss.price = price;
    loss.margin = margin;
    loss.noticed = noticed;
    return loss;
}

// These words are stored in the file, and Loss::fromJson refuses any others, so renaming one makes
// losses already stored unreadable.
QString kindText(VASWatch::Loss::Kind kind)
{
    return kind == VASWatch::Loss::Kind::product ? QStringLiteral("product") : QStringLiteral("wholeDeal");
}

} // namespace

QString VASWatch::Loss::lost() const
{
    return audText(margin);
}

QString VASWatch::Loss::sold() const
{
    return audText(price);
}

QString VASWatch::Loss::when(const QDateTime& now) const
{
    return relativeText(noticed, now);
}

VASWatch::Loss VASWatch::Loss::fromJson(const QJsonObject& object)
{
    Loss loss;
    loss.id = required<QString>(object, "id");
    const QString kind = required<QString>(object, "kind");
    if (kind == kindText(Kind::product))
        loss.kind = Kind::product;
    else if (kind == kindText(Kind::wholeDeal))
        loss.kind = Kind::wholeDeal;
    else
        throw FormatError(QStringLiteral("\"kind\" is neither product nor wholeDeal"));
    loss.dealID = required<QString>(object, "dealID");
    loss.reference = required<QString>(object, "reference");
    loss.customer = optional<QString>(object, "customer");
    loss.vehicle = optional<QString>(object, "vehicle");
    loss.image = optional<QString>(object, "image");
    loss.product = required<QString>(object, "product");
    loss.price = required<double>(object, "price");
    loss.margin = required<double>(object, "margin");
    loss.noticed = required<QDateTime>(object, "noticed");
    return loss;
}

QJsonObject VASWatch::Loss::toJson() const
{
    QJsonObject object;
    put(object, "id", id);
    put(object, "kind", kindText(kind));
    put(object, "dealID", dealID);
    put(object, "reference", reference);
    put(object, "customer", customer);
    put(object, "vehicle", vehicle);
    put(object, "image", image);
    put(object, "product", product);
    put(object, "price", price);
    put(object, "margin", margin);
    put(object, "noticed", noticed);
    return object;
}

// The dismissed ids are looked up apart from the losses because dismiss() takes the loss itself
// out of the list.
bool VASWatch::Memory::raisedOrDismissed(const QString& lossID) const
{
    return dismissed.contains(lossID)
        || std::any_of(losses.begin(), losses.end(), [&lossID](const Loss& loss) { return loss.id == lossID; });
}

VASWatch::Memory VASWatch::Memory::fromJson(const QJsonObject& object)
{
    Memory memory;
    memory.seen = required<QMap<QString, QMap<QString, double>>>(object, "seen");
    memory.losses = required<std::vector<Loss>>(object, "losses");
    const QStringList dismissed = required<QStringList>(object, "dismissed");
    memory.dismissed = QSet<QString>(dismissed.begin(), dismissed.end());
    return memory;
}

QJsonObject VASWatch::Memory::toJson() const
{
    QStringList dismissedIDs(dismissed.begin(), dismissed.end());
    // A set has no fixed order, so sorting makes the same memory give the same file text.
    dismissedIDs.sort();
    QJsonObject object;
    put(object, "seen", seen);
    put(object, "losses", losses);
    put(object, "dismissed", dismissedIDs);
    return object;
}

VASWatch::VASWatch(const QString& directory, Clock clock)
    : file_(QDir(directory).filePath(QStringLiteral("vas-watch.json"))), clock_(std::move(clock))
{
    // load() uses file_, and clock_ too when the file cannot be read, so both must be set before
    // it runs.
    load();
}

void VASWatch::load()
{
    if (!QFileInfo::exists(file_))
        return;
    // Only a successful load returns from inside this block. A failed read and a file in neither
    // format both fall through to the code that starts empty.
    if (const auto bytes = AtomicFile::read(file_)) {
        try {
            const QJsonObject root = StoredJson::parseObject(*bytes);
            // When "byRep" cannot be read, the root is tried again as a single memory, which
            // becomes a book of one entry. If that throws too, the outer catch takes it, since the
            // inner one does not cover its own handler.
            try {
                book_ = required<QMap<QString, Memory>>(root, "byRep");
                return;
            } catch (const FormatError&) {
                // The older file held one rep's memory alone.
                book_ = { { QString(), Memory::fromJson(root) } };
                return;
            }
        } catch (const FormatError&) {
        }
    }
    book_.clear();
    const QString name = QFileInfo(file_).fileName();
    // Moved aside before anything is saved, because the next save writes to the same path and
    // would replace it.
    if (const auto aside = AtomicFile::keepAside(file_, clock_())) {
        std::fprintf(stderr, "%s could not be read; kept as %s, and the watch starts empty\n", qPrintable(name),
            qPrintable(QFileInfo(*aside).fileName()));
    } else {
        // The unreadable file is still in place, so writing is turned off to preserve it; changes
        // then last only for this run.
        mayWrite_ = false;
        std::fprintf(
            stderr, "%s could not be read nor moved aside; it is left as it is for this run\n", qPrintable(name));
    }
}

// Drops a rep's whole memory, dismissals included, only when it is not `keeping`, has no loss
// noticed after `before` and has more than 200 seen deals: 201 can go, 200 stay. The file is not
// written here, so it changes with the next save().
void VASWatch::forget(const QDateTime& before, const QString& keeping)
{
    for (auto it = book_.begin(); it != book_.end();) {
        const Memory& memory = it.value();
        const bool recent = std::any_of(
            memory.losses.begin(), memory.losses.end(), [&before](const Loss& loss) { return loss.noticed > before; });
        if (it.key() != keeping && !recent && memory.seen.size() > otherRepLimit)
            it = book_.erase(it);
        else
            ++it;
    }
}

std::optional<VASWatch::Loss> VASWatch::cancelledLoss(
    const Memory& memory, const HubSpotDeal& deal, const CommissionPlan& plan) const
{
    // The id depends on the deal alone, so a cancelled deal has one whole-deal loss however its
    // products change.
    const QString id = deal.id() + QStringLiteral("|cancelled");
    if (memory.raisedOrDismissed(id))
        return std::nullopt;
    const std::optional<double> amount = dealAmount(deal);
    // The margin is everything the deal would have brought: 1000 on the car, 200 and 150 on two
    // extras and 400 finance income make 1750. The price of the loss is the deal amount alone, 0
    // when that cannot be read.
    double margin = plan.marginOnCarAt(amount);
    for (const DealExtras::Extra& extra : deal.extras.sold)
        margin += plan.marginOnProduct(extra.name, extra.price.value_or(0));
    if (deal.extras.finance.kind == DealExtras::Finance::Kind::inHouse)
        margin += plan.financeIncome;
    const qsizetype count = static_cast<qsizetype>(deal.extras.sold.size());
    // Only a count of 1 takes the singular; a deal without extras reads "the car and 0 products".
    const QString product
        = count == 1 ? QStringLiteral("the car and 1 product") : QStringLiteral("the car and %1 products").arg(count);
    return lossOn(deal, Loss::Kind::wholeDeal, id, product, amount.value_or(0), margin, clock_());
}

std::vector<VASWatch::Loss> VASWatch::check(const QString& rep, const std::vector<HubSpotDeal>& sold,
    const std::vector<HubSpotDeal>& cancelled, const CommissionPlan& plan)
{
    // Makes an empty memory for a rep not met before. The reference is used up to save(), and
    // nothing before that adds to or removes from the book.
    Memory& memory = book_[rep];
    QSet<QString> cancelledIDs;
    // Cancelled deals go first so that their ids are known below: a deal in both lists raises its
    // whole-deal loss and no product losses besides.
    for (const HubSpotDeal& deal : cancelled) {
        if (auto loss = cancelledLoss(memory, deal, plan))
            memory.losses.push_back(std::move(*loss));
        // Recorded with no products, so if the deal later turns up as sold again, the first
        // comparison finds nothing missing.
        memory.seen.insert(deal.id(), {});
        cancelledIDs.insert(deal.id());
    }

    // One time for the whole pass, so product losses raised together tie and the stable sort in
    // standing() keeps them in the order raised.
    const QDateTime now = clock_();
    for (const HubSpotDeal& deal : sold) {
        if (cancelledIDs.contains(deal.id()))
            continue;
        QMap<QString, double> products = productsOf(deal);
        // A deal seen for the first time is only recorded; a price change raises nothing.
        const auto previous = memory.seen.constFind(deal.id());
        // With A at 500 and B at 300 on record and only A at 450 on the deal now, B is raised and
        // A's new price is merely recorded.
        if (previous != memory.seen.constEnd()) {
            for (auto it = previous->constBegin(); it != previous->constEnd(); ++it) {
                const QString id = deal.id() + QLatin1Char('|') + it.key();
                if (products.contains(it.key()) || memory.raisedOrDismissed(id))
                    continue;
                // Price and margin come from the recorded price, as the deal no longer carries the
                // product.
                memory.losses.push_back(lossOn(deal, Loss::Kind::product, id, it.key(), it.value(),
                    plan.marginOnProduct(it.key(), it.value()), now));
            }
        }
        // Must follow the comparison, because it replaces the entry `previous` points to. A
        // product now gone leaves the record with it, so later checks do not look for it unless it
        // is sold again.
        memory.seen.insert(deal.id(), std::move(products));
    }
    // Saving comes first because it drops losses that are too old, which must not appear in the
    // list returned.
    save(rep);
    return standing(rep);
}

std::vector<VASWatch::Loss> VASWatch::standing(const QString& rep) const
{
    // A plain lookup, so asking about an unknown rep adds no entry to the book.
    const auto found = book_.constFind(rep);
    if (found == book_.constEnd())
        return {};
    std::vector<Loss> losses;
    // dismiss() already removes the loss from the list; this filter covers a loaded memory that
    // holds the same id in both places.
    std::copy_if(found->losses.begin(), found->losses.end(), std::back_inserter(losses),
        [&found](const Loss& loss) { return !found->dismissed.contains(loss.id); });
    std::stable_sort(losses.begin(), losses.end(), [](const Loss& a, const Loss& b) { return a.noticed > b.noticed; });
    return losses;
}

void VASWatch::dismiss(const QString& rep, const Loss& loss)
{
    Memory& memory = book_[rep];
    // The id outlives the loss, so a later check that meets the same cancellation or missing
    // product stays quiet.
    memory.dismissed.insert(loss.id);
    std::erase_if(memory.losses, [&loss](const Loss& stored) { return stored.id == loss.id; });
    save(rep);
}

void VASWatch::alsoWatch(const QString& rep, const HubSpotDeal& deal)
{
    Memory& memory = book_[rep];
    // An existing record is left alone: overwriting it with today's products would hide one that
    // has gone since the last check.
    if (memory.seen.contains(deal.id()))
        return;
    memory.seen.insert(deal.id(), productsOf(deal));
    save(rep);
}

void VASWatch::save(const QString& rep)
{
    Memory& memory = book_[rep];
    // After clearing, each deal counts as seen for the first time at the next check and raises
    // nothing then. Losses and dismissals stay.
    if (memory.seen.size() > seenLimit)
        memory.seen.clear();
    const QDateTime oldest = clock_().addSecs(-lossLife);
    // Only this rep's losses are trimmed. One noticed exactly three days ago is kept, as the
    // comparison is strict.
    std::erase_if(memory.losses, [&oldest](const Loss& loss) { return loss.noticed < oldest; });
    // Comes after the trimming, so the memory is kept in bounds even in a run that may not write.
    if (!mayWrite_)
        return;
    QJsonObject root;
    // The whole book goes out, not just this rep's part, because the write replaces the file and
    // would otherwise lose the other reps.
    put(root, "byRep", book_);
    // A failed write is not reported: the book stays in memory and goes out with the next save.
    AtomicFile::write(file_, StoredJson::serialize(root));
}

} // namespace kestrove
