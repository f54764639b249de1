#pragma once

#include "session_link.h"
#include "session_view_model.h"

#include "boards/rep_figure.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kestrove::Scoreboard {

// One figure's tile.
struct Tile {
    int value = 0;
    QString text; // the value, without grouping
    QString label; // lower case; shown in capitals
    QString sublabel;
    QString tone; // a colour of `Style` while the value is at least 1: "accent", "good", "delivered", "warning"
    bool enabled = false; // only a value of at least 1 opens its deals
    QString help; // "See these deals" while enabled
    RepFigure figure;
};

// Checked in and sold today, sold and delivered this month, and cancelled this month only when
// there is at least one.
std::vector<Tile> tiles(const RepScore& score);

} // namespace kestrove::Scoreboard

namespace kestrove {

// The scoreboard over the controller's figures, for QML.
class ScoreboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrove::SessionViewModel* session READ session WRITE setSession NOTIFY sessionChanged)
    // {value, text, label, sublabel, tone, enabled, help}
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)

public:
    explicit ScoreboardModel(QObject* parent = nullptr);

    SessionViewModel* session() const { return session_.get(); }
    void setSession(SessionViewModel* session);

    QVariantList tiles() const;

    // Opens the deals behind the tile at `index`, when it is enabled.
    Q_INVOKABLE void open(int index);

Q_SIGNALS:
    void sessionChanged();
    void changed();

private:
    SessionLink session_;
};

} // namespace kestrove
