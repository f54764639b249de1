/*
 * Turns the rep's score into tiles and opens the deals behind one of them. The free function
 * decides order, text, tone and whether a tile can be opened; the model passes its result to QML
 * and builds the same list again when a tile is pressed, so the index QML sends back refers to
 * that order.
 */
#include "scoreboard.h"

#include <QVariantMap>

namespace kestrove::Scoreboard {

std::vector<Tile> tiles(const RepScore& score)
{
    // Only points at the literals and the figure; the Tile made from it holds its own copies.
    struct Figure {
        std::optional<int> value;
        const char* label;
        const char* sublabel;
        const char* tone;
        const RepFigure& figure;
    };
    std::vector<Figure> figures {
        { score.checkedInToday, "checked in", "today", "accent", RepFigure::checkedInToday },
        { score.soldToday, "sold", "today", "good", RepFigure::soldToday },
        { score.soldThisMonth, "sold", "this month", "good", RepFigure::soldThisMonth },
        { score.deliveredThisMonth, "delivered", "this month", "delivered", RepFigure::deliveredThisMonth },
    };
    // An empty optional compares less than any number, so an unknown count adds no tile, just as 0
    // does. This tile comes last, so its coming and going never shifts the indexes 0 to 3.
    if (score.cancelledThisMonth >= 1)
        figures.push_back({ score.cancelledThisMonth, "cancelled", "this month", "warning", RepFigure::cancelledThisMonth });
    std::vector<Tile> result;
    for (const Figure& figure : figures) {
        // The same comparison covers three cases: unknown gives a dash and 0 gives "0", both
        // disabled in the secondary tone, while 3 gives "3" in the figure's own tone.
        const bool enabled = figure.value >= 1;
        result.push_back({ figure.value, figure.value ? QString::number(*figure.value) : QStringLiteral("—"),
            QString::fromLatin1(figure.label), QString::fromLatin1(figure.sublabel),
            enabled ? QString::fromLatin1(figure.tone) : QStringLiteral("secondary"),
            enabled, enabled ? QStringLiteral("See these deals") : QString(), figure.figure });
    }
    return result;
}

} // namespace kestrove::Scoreboard

namespace kestrove {

ScoreboardModel::ScoreboardModel(QObject* parent) : ScreenModel(parent) { }

void ScoreboardModel::follow(SessionViewModel& session, QObject* context)
{
    watch(session.pay(), &PayState::scoreChanged, context);
    watch(session.pay(), &PayState::scoreProblemChanged, context);
}

QVariantList ScoreboardModel::tiles() const
{
    QVariantList list;
    for (const Scoreboard::Tile& tile : Scoreboard::tiles(session() ? session()->pay()->score() : RepScore::unknown()))
        list.append(QVariantMap { { "value", optionalValue(tile.value) }, { "text", tile.text }, { "label", tile.label },
            { "sublabel", tile.sublabel }, { "tone", tile.tone }, { "enabled", tile.enabled }, { "help", tile.help } });
    return list;
}

QString ScoreboardModel::problem() const
{
    return session() ? session()->pay()->scoreProblem().value_or(QString()) : QString();
}

void ScoreboardModel::open(int index)
{
    if (!session())
        return;
    // Worked out afresh from the current score, so a press on index 4 does nothing if the
    // cancellations have since dropped to 0.
    const std::vector<Scoreboard::Tile> tiles = Scoreboard::tiles(session()->pay()->score());
    if (index < 0 || std::size_t(index) >= tiles.size() || !tiles[std::size_t(index)].enabled)
        return;
    session()->openDrilldown(tiles[std::size_t(index)].figure);
}

} // namespace kestrove
