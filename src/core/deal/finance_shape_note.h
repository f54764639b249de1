#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

namespace kestrove {

// The diagnostic note of the finance-property shapes seen on deals: each new shape line is
// appended once to a file under the data root, up to a limit of lines per run. Nothing reads
// the file back. Safe from any thread.
class FinanceShapeNote {
public:
    static constexpr qsizetype defaultLimit = 200;

    explicit FinanceShapeNote(QString fileName, qsizetype limit = defaultLimit);

    // Writes the line (or "(nothing filled in)" for an empty one) unless it was seen before or
    // the limit is reached. A line whose write failed still counts as seen.
    void note(const QString& shapeLine);

    // The one note of the running process, on "finance-fields.txt".
    static FinanceShapeNote& shared();

private:
    const QString fileName_;
    const qsizetype limit_;
    QMutex financeLock_; // held while the file is written, so two new lines never interleave
    QSet<QString> seenFinanceShapes_;
};

} // namespace kestrove
