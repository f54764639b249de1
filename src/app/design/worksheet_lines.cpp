#include "worksheet_lines.h"

#include "pipeline/queued_session.h"

namespace kestrove {

WorksheetLines::WorksheetLines(QObject* parent) : QAbstractListModel(parent) { }

void WorksheetLines::setLines(std::vector<QuoteLine> lines)
{
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
    Q_EMIT linesChanged();
}

bool WorksheetLines::setAmount(int row, double amount)
{
    if (row < 0 || row >= count())
        return false;
    QuoteLine& line = lines_[std::size_t(row)];
    if (line.amount == amount)
        return true;
    line.amount = amount;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, { AmountRole, ReadableRole });
    Q_EMIT amountEdited(row, amount);
    return true;
}

void WorksheetLines::append(const QString& label, double amount, bool isCredit)
{
    beginInsertRows({}, count(), count());
    lines_.emplace_back(label, amount, isCredit);
    endInsertRows();
    Q_EMIT linesChanged();
}

QString WorksheetLines::readable(const QuoteLine& line)
{
    if (line.amount == 0)
        return {};
    return QueuedSession::WorksheetLine { line.label, line.amount, line.isCredit }.readable();
}

int WorksheetLines::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WorksheetLines::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const QuoteLine& line = lines_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return line.label;
    case AmountRole:
        return line.amount;
    case IsCreditRole:
        return line.isCredit;
    case ReadableRole:
        return readable(line);
    default:
        return {};
    }
}

QHash<int, QByteArray> WorksheetLines::roleNames() const
{
    return { { LabelRole, "label" }, { AmountRole, "amount" }, { IsCreditRole, "isCredit" },
        { ReadableRole, "readable" } };
}

} // namespace kestrove
