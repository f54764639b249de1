#pragma once

#include "deal/quote_line.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kestrove {

// Worksheet lines as rows for QML, edited in place: only amounts change here, labels and credit
// flags stay as given.
class WorksheetLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY linesChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, AmountRole, IsCreditRole, ReadableRole };

    explicit WorksheetLines(QObject* parent = nullptr);

    const std::vector<QuoteLine>& lines() const { return lines_; }
    void setLines(std::vector<QuoteLine> lines);
    int count() const { return int(lines_.size()); }

    // Sets the amount of the line in `row`; false for a row that is not there.
    Q_INVOKABLE bool setAmount(int row, double amount);
    // Adds a line at the end (for screens and previews that build a worksheet in QML).
    Q_INVOKABLE void append(const QString& label, double amount, bool isCredit);

    // The line as the visit note will read it, "$1,500 tint"; empty while its amount is 0.
    static QString readable(const QuoteLine& line);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void linesChanged();
    // The user changed an amount.
    void amountEdited(int row, double amount);

private:
    std::vector<QuoteLine> lines_;
};

} // namespace kestrove
