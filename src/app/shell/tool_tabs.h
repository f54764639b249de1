#pragma once

#include "tool.h"

#include "accounts/seat_session.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {

// The strip of tool tabs under the window's header.
namespace ToolTabs {

// The tabs a seat sees: every tool its tier grants, in order, never the deal builder.
QList<Tool::Case> listedTools(const SeatSession& seat);
// A tab's colour as Style names it: the accent when selected (orange for the championship), the
// primary colour under the pointer, else the secondary.
QString colour(Tool::Case tool, bool selected, bool hovered);
// "Open in browser" shows for a web tool that has an address.
bool showsLink(Tool::Case selection);
// The car chip shows with an appointment id (even an empty one) on every tool but the record page.
bool showsChip(Tool::Case selection, const std::optional<QString>& appointmentID);

} // namespace ToolTabs

// The strip's rules for QML, for the seat session and the selection it is given.
class ToolTabsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* seatSession READ seatSession WRITE setSeatSession NOTIFY changed)
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY changed)
    Q_PROPERTY(QVariant appointmentID READ appointmentID WRITE setAppointmentID NOTIFY changed) // text or undefined
    Q_PROPERTY(QStringList tools READ tools NOTIFY changed) // raw values
    Q_PROPERTY(bool showsLink READ showsLink NOTIFY changed)
    Q_PROPERTY(bool showsChip READ showsChip NOTIFY changed)
    Q_PROPERTY(QString chipText READ chipText NOTIFY changed)

public:
    explicit ToolTabsModel(QObject* parent = nullptr);

    QObject* seatSession() const { return seat_; }
    void setSeatSession(QObject* seat);
    QString selection() const { return Tool::raw(selection_); }
    void setSelection(const QString& tool);
    QVariant appointmentID() const;
    void setAppointmentID(const QVariant& id);

    QStringList tools() const;
    bool showsLink() const { return ToolTabs::showsLink(selection_); }
    bool showsChip() const { return ToolTabs::showsChip(selection_, appointmentID_); }
    QString chipText() const { return appointmentID_.value_or(QString()); }

    // Selected is asked for, not read from `selection`, so that a binding follows the selection.
    Q_INVOKABLE static QString colour(const QString& tool, bool selected, bool hovered);
    Q_INVOKABLE static QString title(const QString& tool) { return Tools::title(tool); }
    Q_INVOKABLE static QString symbol(const QString& tool);
    // Opens the selected web tool's own address (not the page it shows) in the browser.
    Q_INVOKABLE bool openInBrowser() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<SeatSession> seat_;
    Tool::Case selection_ = Tool::Case::record;
    std::optional<QString> appointmentID_;
};

} // namespace kestrove
