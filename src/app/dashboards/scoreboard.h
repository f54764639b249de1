#pragma once

#include "screen_model.h"
#include "session_view_model.h"

#include "boards/rep_figure.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove::Scoreboard {

// One figure's tile.
struct Tile {
    std::optional<int> value; // none while it is unknown
    QString text; // the value, without grouping; "—" while it is unknown
    QString label; // lower case; shown in capitals
    QString sublabel;
    QString tone; // a colour of `Style` while the value is at least 1: "accent", "good", "delivered", "warning"
    bool enabled = false; // only a value of at least 1 opens its deals
    QString help; // "See these deals" while enabled
    RepFigure figure;
};

// Checked in and sold today, sold and delivered this month, and cancelled this month only when
// there is at least one. An unknown figure shows a dash and opens nothing.
std::vector<Tile> tiles(const RepScore& score);

} // namespace kestrove::Scoreboard

namespace kestrove {

// The scoreboard over the controller's figures, for QML.
class ScoreboardModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // {value (undefined while unknown), text, label, sublabel, tone, enabled, help}
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // Why some figures could not be read: they keep their last values, or show a dash. "" for none.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)

public:
    explicit ScoreboardModel(QObject* parent = nullptr);

    QVariantList tiles() const;
    QString problem() const;

    // Opens the deals behind the tile at `index`, when it is enabled.
    Q_INVOKABLE void open(int index);

protected:
    void follow(SessionViewModel& session, QObject* context) override;
};

} // namespace kestrove
