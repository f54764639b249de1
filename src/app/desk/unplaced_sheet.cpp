#include "unplaced_sheet.h"

#include "confirm_card.h"
#include "records.h"
#include "session_view_model.h"

#include "pipeline/session_worker.h"

#include <QFileInfo>

namespace kestrove::UnplacedSheet {

QString lengthText(std::optional<qint64> bytes)
{
    if (!bytes || *bytes < 0)
        return QStringLiteral("recording");
    // Whole bytes: integer division cuts toward zero exactly as the seconds' floor would.
    const qint64 seconds = *bytes / 8000;
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    return QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60);
}

QString lengthOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return lengthText(std::nullopt);
    const QFileInfo file(url.toLocalFile());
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
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        Q_EMIT visitsChanged();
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
    if (!session())
        return names;
    QList<QDateTime> shown;
    for (const QueuedSession& visit : session()->filing()->unplaced())
        shown << visit.recordedAt;
    for (const QString& visit : ConfirmCard::visitNames(shown, session()->now()))
        names << UnplacedSheet::rowNames(visit);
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
    connect(filing, &FilingState::unplacedChanged, context, [this] { Q_EMIT visitsChanged(); });
    connect(filing, &FilingState::unplacedProblemChanged, context, [this] { Q_EMIT problemChanged(); });
    connect(filing, &FilingState::placingChanged, context, [this] { Q_EMIT placingChanged(); });
    // While the sheet is open it follows the queue: a visit tried again that fails again comes
    // back, one that files goes.
    connect(filing, &FilingState::queueChanged, context, [&session] {
        if (session.filing()->showingUnplaced())
            session.loadUnplaced();
    });
}

} // namespace kestrove
