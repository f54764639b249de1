#pragma once

#include "screen_model.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {

// Rules of the sheet of visits still waiting for the rep.
namespace UnplacedSheet {

// A recording's length from its size, the audio being taken as 8,000 bytes a second, seconds cut
// toward zero: "42s", "3m 7s", "120m 0s" (no hours); "recording" when the size is unknown.
QString lengthText(std::optional<qint64> bytes);

// The length text of the recording at `url`: its size from the file system, "recording" when the
// file cannot be found or is not a local file.
QString lengthOf(const QUrl& url);

// A typed deal reference as the field keeps it: upper-cased (not by the locale's rules), nothing
// trimmed.
QString typed(const QString& text);

// The names a screen reader gives one row's controls, for the visit named `visit` (its
// VisitWords): `reference` ("Deal reference for the visit at 3:07 pm"), `file`, `tryAgain` and
// `discard` ("Discard the visit at 3:07 pm"); and `visit` itself, and what is said once it is
// thrown away, `discarded` ("Discarded the visit at 3:07 pm."), or tried again, `triedAgain`
// ("Trying the visit at 3:07 pm again.").
QVariantMap rowNames(const QString& visit);

} // namespace UnplacedSheet

// The sheet's visits and what it asks of the controller beyond its operations. Each value has a
// signal of its own: the list handed to QML again would make its rows anew. While the sheet is
// open, every change of the queue's counts reads the list again.
class UnplacedSheetModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList visits READ visits NOTIFY visitsChanged) // QueuedSessionRecord values, newest first
    Q_PROPERTY(QVariantList names READ names NOTIFY namesChanged) // UnplacedSheet::rowNames of each visit, in its order
    Q_PROPERTY(QVariant problem READ problem NOTIFY problemChanged) // text, or undefined
    Q_PROPERTY(QVariant placing READ placing NOTIFY placingChanged) // the id of the visit being placed, or undefined

public:
    explicit UnplacedSheetModel(QObject* parent = nullptr);

    QVariantList visits() const;
    QVariantList names() const;
    QVariant problem() const;
    QVariant placing() const;

    // Whether `placing` (an id or undefined) is this visit's (a QueuedSessionRecord).
    Q_INVOKABLE static bool isPlacing(const QVariant& placing, const QVariant& visit);
    // "Try again": the worker takes the visit back as new, then the list is read again, which
    // drops the row.
    Q_INVOKABLE void tryAgain(const QVariant& visit) const;
    // Closes the sheet.
    Q_INVOKABLE void close() const;

Q_SIGNALS:
    void visitsChanged();
    void namesChanged();
    void problemChanged();
    void placingChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    mutable QVariantList named_; // the names last handed out
};

} // namespace kestrove
