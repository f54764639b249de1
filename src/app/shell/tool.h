#pragma once

#include "accounts/seat_session.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace kestrove {

// The main window's tools, in the order of the tab strip: their titles, symbols, the seat tier
// each needs and, for the two web tools, their address.
namespace Tool {

enum class Case { dashboard, record, deal, aged, championship, manager, iphone, more };

inline constexpr std::array<Case, 8> all { Case::dashboard, Case::record, Case::deal, Case::aged, Case::championship,
    Case::manager, Case::iphone, Case::more };

QString raw(Case tool);
// Exactly one of the raw values, else none.
std::optional<Case> fromRaw(const QString& raw);

QString title(Case tool);
QString symbol(Case tool);
SeatSession::Tier tier(Case tool);
// The web tools' addresses (from the outside addresses in force); none for every other tool.
std::optional<QUrl> webAddress(Case tool);

// The tools of the strip for a seat of `plan`: every tool it may use, in order, but never `deal`.
QList<Case> listed(SeatSession::Tier plan);

// The tool shown after the seat's tier changed: the same one while the tier still grants it, else
// the record page, which every seat may use.
Case afterPlanChange(Case selected, SeatSession::Tier plan);

} // namespace Tool

// The tools for QML, by raw value ("record", "dashboard", …).
class Tools : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Tools(QObject* parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE static QString title(const QString& tool);
    Q_INVOKABLE static QString symbol(const QString& tool);
    // The web tool's address, or empty.
    Q_INVOKABLE static QString webAddress(const QString& tool);
    Q_INVOKABLE static QStringList listed(QObject* seatSession);
    // The tool to show once the seat session's tier changed.
    Q_INVOKABLE static QString afterPlanChange(const QString& tool, QObject* seatSession);
};

} // namespace kestrove
