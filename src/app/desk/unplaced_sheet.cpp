#include "unplaced_sheet.h"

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

} // namespace kestrove::UnplacedSheet
