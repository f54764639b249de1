/*
 * Turns the bench's customers into rows of a Qt list model, one per chip, and works out the words
 * a chip shows and a screen reader hears. Setting a session ties four change signals to one
 * routine, follow(), which reads the bench afresh and edits the held rows by removes, inserts and
 * updates. The data roles answer from those rows, the current id and the spoken names; follow()
 * replaces the last two before it announces any row change, so a view that reads back at once gets
 * matching values.
 */
#include "customer_strip.h"

#include "clock.h"
#include "initials.h"
#include "notes/text_characters.h"
#include "visit_words.h"

#include "audio/customer_bench.h"

namespace kestrove {

namespace {

// Compared with what ActiveCustomer::name() returns to spot a customer without a name, so the two
// texts must match exactly; otherwise the chip would treat this one as a real name.
const QString newCustomer = QStringLiteral("New customer");

} // namespace

namespace CustomerChip {

QString initials(const QString& name)
{
    if (name == newCustomer)
        return {};
    // The namespace is spelt out because the bare name would find this very function and call it
    // without end.
    return kestrove::initials(name);
}

QString title(const ActiveCustomer& customer)
{
    const QString name = customer.name();
    if (name != newCustomer)
        return name;
    return customer.isWalkUp ? QStringLiteral("Walk-up") : QStringLiteral("Finding the deal…");
}

QString status(bool isCurrent, double elapsed)
{
    return isCurrent ? QStringLiteral("recording") : QStringLiteral("paused · ") + Clock::text(elapsed);
}

QStringList heard(const QList<ActiveCustomer>& customers, const QList<VisitWords::Known>& known, const QDateTime& now)
{
    // All titles are gathered first, since whether one needs more words depends on the others: of
    // "Walk-up", "Walk-up" and a third title, the first two get their visit's words and the third
    // stays bare. The result keeps one entry per customer in the order given, which follow()
    // relies on to pair them by index.
    QStringList titles;
    for (const ActiveCustomer& customer : customers)
        titles << title(customer);
    QStringList names;
    for (qsizetype at = 0; at < customers.size(); ++at) {
        const ActiveCustomer& customer = customers.at(at);
        if (titles.count(titles.at(at)) == 1)
            names << titles.at(at);
        else
            names << titles.at(at) + QStringLiteral(", ") + VisitWords::of(known, customer.id, customer.startedAt, now);
    }
    return names;
}

QString finishHelp(const QString& name)
{
    return name + QStringLiteral(" has left — file this visit");
}

} // namespace CustomerChip

namespace CustomerStrip {

QString count(qsizetype customers)
{
    return QString::asprintf("%lld of %d", static_cast<long long>(customers), limit);
}

bool canAdd(qsizetype customers)
{
    // With the limit at 5, four customers still allow another and five do not.
    return customers < limit;
}

} // namespace CustomerStrip

CustomerStripModel::CustomerStripModel(QObject* parent) : QAbstractListModel(parent)
{
}

void CustomerStripModel::setSession(SessionViewModel* session)
{
    if (session_ == session)
        return;
    // Every connection below uses this object as its context, so deleting it cuts them all and the
    // former session can no longer trigger follow().
    delete following_;
    session_ = session;
    if (session) {
        QObject* const watching = following_ = new QObject(this);
        CustomerBench* bench = session->desk()->bench();
        connect(bench, &CustomerBench::customersChanged, watching, [this] { follow(); });
        connect(bench, &CustomerBench::currentIDChanged, watching, [this] { follow(); });
        // Chips told apart by their visits' words, which count the queue's visits too.
        connect(session->filing(), &FilingState::queueChanged, watching, [this] { follow(); });
        connect(session->filing(), &FilingState::confirmationsChanged, watching, [this] { follow(); });
    }
    // Also run for a null session, where the bench counts as empty and all rows go. It comes
    // before the signal so that listeners find the new rows in place.
    follow();
    Q_EMIT sessionChanged();
}

void CustomerStripModel::follow()
{
    const QList<ActiveCustomer> customers
        = session() ? session()->desk()->bench()->customers() : QList<ActiveCustomer>();
    const QUuid current = session() ? session()->desk()->bench()->currentID() : QUuid();
    const QUuid wasCurrent = current_;
    // Taken before current_ and heard_ are replaced, as currentName() reads both.
    const QString wasNamed = currentName();
    current_ = current;
    // The old spoken names are kept for comparison: a second "Walk-up" arriving changes how the
    // first is heard, though that customer has not changed.
    const QHash<QUuid, QString> wasHeard = heard_;
    heard_.clear();
    if (session()) {
        const QStringList heard
            = CustomerChip::heard(customers, VisitWords::known(*session()), session()->now());
        for (qsizetype at = 0; at < customers.size(); ++at)
            heard_.insert(customers.at(at).id, heard.at(at));
    }
    const qsizetype before = rows_.size();

    const auto indexIn = [](const QList<ActiveCustomer>& list, const QUuid& id) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).id == id)
                return i;
        }
        return qsizetype(-1);
    };
    // Customers who left go; the rest keep their rows.
    for (qsizetype row = rows_.size() - 1; row >= 0; --row) {
        // Going from the last row down, a removal never shifts a row still to be checked.
        if (indexIn(customers, rows_.at(row).id) < 0) {
            beginRemoveRows({}, int(row), int(row));
            rows_.removeAt(row);
            endRemoveRows();
        }
    }
    // The bench never reorders its customers; should the order differ all the same, start afresh.
    for (qsizetype row = 1; row < rows_.size(); ++row) {
        // Each row left is on the bench, so both lookups succeed, and comparing neighbours is
        // enough to prove the whole order. Rows A, C against a bench of C, A give 1 > 0 and reset.
        if (indexIn(customers, rows_.at(row - 1).id) > indexIn(customers, rows_.at(row).id)) {
            beginResetModel();
            rows_ = customers;
            endResetModel();
            break;
        }
    }
    // Customers who came take their places; those who stayed show their changes.
    for (qsizetype at = 0; at < customers.size(); ++at) {
        const ActiveCustomer& customer = customers.at(at);
        // Both lists now run in the same order, so a mismatch means a newcomer: rows A, C against
        // a bench of A, B, C insert B at 1, and C then matches at 2.
        if (at >= rows_.size() || rows_.at(at).id != customer.id) {
            beginInsertRows({}, int(at), int(at));
            rows_.insert(at, customer);
            endInsertRows();
            continue;
        }
        // True both for the customer who stopped being recorded and for the one who started, as
        // the status of each chip differs.
        const bool currentChanged = (customer.id == current) != (customer.id == wasCurrent);
        if (rows_.at(at) != customer || currentChanged || wasHeard.value(customer.id) != heard_.value(customer.id)) {
            rows_[at] = customer;
            Q_EMIT dataChanged(index(int(at)), index(int(at)));
        }
    }
    // The properties behind this signal depend on the number of rows alone, so one customer
    // replacing another does not raise it.
    if (rows_.size() != before)
        Q_EMIT customersChanged();
    if (currentName() != wasNamed)
        Q_EMIT currentNameChanged();
}

QString CustomerStripModel::currentName() const
{
    // As the chip names itself.
    for (const ActiveCustomer& customer : rows_) {
        // The status asked for is the recording one, which ignores the talk time, so the name
        // stays the same while the clock runs.
        if (customer.id == current_)
            return heard_.value(customer.id) + QStringLiteral(", ") + CustomerChip::status(true, customer.elapsed);
    }
    return {};
}

int CustomerStripModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a row has no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CustomerStripModel::data(const QModelIndex& index, int role) const
{
    // Past this check the row number is within range and can index the list directly.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ActiveCustomer& customer = rows_.at(index.row());
    const bool isCurrent = customer.id == current_;
    switch (role) {
    case IdRole:
        return QVariant::fromValue(customer.id);
    case TitleRole:
        return CustomerChip::title(customer);
    case HeardRole:
        return heard_.value(customer.id);
    case InitialsRole:
        return CustomerChip::initials(customer.name());
    case StatusRole:
        return CustomerChip::status(isCurrent, customer.elapsed);
    case IsCurrentRole:
        return isCurrent;
    case FinishHelpRole:
        return CustomerChip::finishHelp(customer.name());
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerStripModel::roleNames() const
{
    return {
        { IdRole, "customerID" },
        { TitleRole, "title" },
        { HeardRole, "heard" },
        { InitialsRole, "initials" },
        { StatusRole, "status" },
        { IsCurrentRole, "isCurrent" },
        { FinishHelpRole, "finishHelp" },
    };
}

QString CustomerStripModel::reference(const QString& typed)
{
    return TextCharacters::trimmedOf(typed, u" \t");
}

} // namespace kestrove
