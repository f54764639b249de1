#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// The write-up of a filed visit as rows to draw: the note writer's plain text, one row per line.
namespace WriteUp {

struct Row {
    enum class Kind {
        none, // the visit has no write-up: the one row says so
        gap,
        bullet,
        heading, // drawn upper-cased; the text itself stays as written
        paragraph,
    };
    Kind kind = Kind::paragraph;
    QString text;
    friend bool operator==(const Row&, const Row&) = default;
};

inline const QString noNotes = QStringLiteral("No notes were produced for this session.");

// One row per line of `narrative` (split at line feeds only), each trimmed of spaces and tabs; an
// absent or empty narrative gives the one row that says there are no notes.
std::vector<Row> rows(const std::optional<QString>& narrative);

QString kindName(Row::Kind kind); // "none", "gap", "bullet", "heading", "paragraph"

} // namespace WriteUp

// The rows of a write-up for QML: each a {kind, text} object.
class WriteUpModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant narrative READ narrative WRITE setNarrative NOTIFY narrativeChanged) // text, or undefined
    Q_PROPERTY(QVariantList rows READ rows NOTIFY narrativeChanged)

public:
    using QObject::QObject;

    QVariant narrative() const { return narrative_; }
    void setNarrative(const QVariant& narrative);
    QVariantList rows() const;

Q_SIGNALS:
    void narrativeChanged();

private:
    QVariant narrative_;
};

} // namespace kestrove
