/*
 * Gives the sheet of unplaced visits its rows, their spoken names and their length texts, and
 * passes retry and close on to the session. visits() and names() are parallel lists over the same
 * unplaced visits, so they are announced together when that list changes. Names can also change
 * with other visits the rep knows of; named_ keeps the last list handed out, so such changes are
 * announced only when a name differs. A change of the queue loads the list again while the sheet
 * is open.
 */
#include "unplaced_sheet.h"

#include "records.h"
#include "session_view_model.h"
#include "visit_words.h"

#include "audio/customer_bench.h"

#include "pipeline/session_worker.h"

#include <QFileInfo>

namespace kestrove::UnplacedSheet {

QString lengthText(std::optional<qint64> bytes)
{
    if (!bytes || *bytes < 0)
        return QStringLiteral("recording");
    // Whole bytes: integer division cuts toward zero exactly as the seconds' floor would.
    const qint64 seconds = *bytes / 8000;
    // 1,500,000 bytes make 187 seconds, which read "3m 7s"; 7,999 bytes make 0 and read "0s".
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    return QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60);
}

QString lengthOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return lengthText(std::nullopt);
    const QFileInfo file(url.toLocalFile());
    // A missing file has size 0 in QFileInfo and would read "0s", so it is sorted out first; a
    // directory fails here too.
    if (!file.isFile())
        return lengthText(std::nullopt);
    return lengthText(file.size());
}

QString typed(const QString& text)
{
    return text.toUpper();
}

QVariantMap rowNames(const QString& visit)
{
    return {
        { QStringLiteral("visit"), visit },
        { QStringLiteral("discarded"), QStringLiteral("Discarded ") + visit + u'.' },
        { QStringLiteral("triedAgain"), QStringLiteral("Trying ") + visit + QStringLiteral(" again.") },
        { QStringLiteral("reference"), QStringLiteral("Deal reference for ") + visit },
        { QStringLiteral("file"), QStringLiteral("File ") + visit },
        { QStringLiteral("tryAgain"), QStringLiteral("Try again for ") + visit },
        { QStringLiteral("discard"), QStringLiteral("Discard ") + visit },
    };
}

} // namespace kestrove::UnplacedSheet

namespace kestrove {

UnplacedSheetModel::UnplacedSheetModel(QObject* parent) : ScreenModel(parent)
{
    // Each property notifies through a signal of its own, so a change of session has to announce
    // all four.
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        Q_EMIT visitsChanged();
        Q_EMIT namesChanged();
        Q_EMIT problemChanged();
        Q_EMIT placingChanged();
    });
}

QVariantList UnplacedSheetModel::visits() const
{
    return session() ? session()->filing()->unplacedValue() : QVariantList();
}

QVariantList UnplacedSheetModel::names() const
{
    QVariantList names;
    // Cleared before the session check, so that without a session no names of an earlier one are
    // left to compare with.
    named_.clear();
    if (!session())
        return names;
    const QList<VisitWords::Known> known = VisitWords::known(*session());
    for (const QueuedSession& visit : session()->filing()->unplaced())
        names << UnplacedSheet::rowNames(VisitWords::of(known, visit.id, visit.recordedAt, session()->now()));
    named_ = names;
    return names;
}

QVariant UnplacedSheetModel::problem() const
{
    return session() ? session()->filing()->unplacedProblemValue() : QVariant();
}

QVariant UnplacedSheetModel::placing() const
{
    return session() ? session()->filing()->placingValue() : QVariant();
}

bool UnplacedSheetModel::isPlacing(const QVariant& placing, const QVariant& visit)
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionRecord>(visit);
    return record && placing.canConvert<QUuid>() && placing.value<QUuid>() == record->id;
}

void UnplacedSheetModel::tryAgain(const QVariant& visit) const
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionRecord>(visit);
    if (!session() || !record)
        return;
    // The worker must have the visit back before the list is read, or the row could still be in
    // it.
    session()->worker().tryAgain(record->id);
    session()->loadUnplaced();
}

void UnplacedSheetModel::close() const
{
    if (session())
        session()->filing()->setShowingUnplaced(false);
}

void UnplacedSheetModel::follow(SessionViewModel& session, QObject* context)
{
    FilingState* filing = session.filing();
    connect(filing, &FilingState::unplacedChanged, context, [this] {
        Q_EMIT visitsChanged();
        Q_EMIT namesChanged();
    });
    // The rows' visits are named among every visit the rep can hear of.
    const auto renamed = [this] {
        // A copy, because names() replaces named_ while it runs; a reference would compare the new
        // list with itself.
        const QVariantList was = named_;
        if (names() != was)
            Q_EMIT namesChanged();
    };
    connect(filing, &FilingState::confirmationsChanged, context, renamed);
    connect(session.desk()->bench(), &CustomerBench::customersChanged, context, renamed);
    connect(filing, &FilingState::unplacedProblemChanged, context, [this] { Q_EMIT problemChanged(); });
    connect(filing, &FilingState::placingChanged, context, [this] { Q_EMIT placingChanged(); });
    // While the sheet is open it follows the queue: a visit tried again that fails again comes
    // back, one that files goes.
    connect(filing, &FilingState::queueChanged, context, [&session, renamed] {
        // While the sheet is closed the list is not read again, but the names are still compared.
        if (session.filing()->showingUnplaced())
            session.loadUnplaced();
        renamed();
    });
}

} // namespace kestrove
