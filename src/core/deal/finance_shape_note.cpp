/*
 * Appends each new finance shape to a text file, with one process-wide instance whose mutex guards
 * both the set of seen lines and the write.
 */
#include "deal/finance_shape_note.h"

#include "support/data_root.h"

#include <QDir>
#include <QFile>

namespace kestrove {

FinanceShapeNote::FinanceShapeNote(QString fileName, qsizetype limit) : fileName_(std::move(fileName)), limit_(limit)
{
}

FinanceShapeNote& FinanceShapeNote::shared()
{
    static FinanceShapeNote note(QStringLiteral("finance-fields.txt"));
    return note;
}

void FinanceShapeNote::note(const QString& shapeLine)
{
    QMutexLocker guard(&financeLock_);
    // The limit counts lines remembered, not lines written; once it is reached, new shapes are
    // dropped unrecorded.
    if (seenFinanceShapes_.size() >= limit_ || seenFinanceShapes_.contains(shapeLine))
        return;
    seenFinanceShapes_.insert(shapeLine);

    // Every failure is ignored: the note is a diagnostic and must never disturb reading a deal.
    const QString folder = DataRoot::ensureFolder();
    if (folder.isEmpty())
        return;
    // Opened anew for each line and closed on return.
    QFile file(QDir(folder).filePath(fileName_));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString text = shapeLine.isEmpty() ? QStringLiteral("(nothing filled in)") : shapeLine;
    file.write((text + u'\n').toUtf8());
}

} // namespace kestrove
