#pragma once

#include "boards/executive_board.h"
#include "manager_view.h"

#include <QString>

#include <vector>

namespace kestrove::ExecutiveView {

using Tile = ManagerView::Tile;

// The five headline tiles: cars, VAS margin, per car, finance pen., sold bare.
std::vector<Tile> tiles(const ExecutiveBoard& board);

// "best Tue 14 · $3,250" for the day with the most margin; empty without days.
QString bestDay(const ExecutiveBoard& board);

inline constexpr double barTop = 108; // the peak day's bar
inline constexpr double barLeast = 3; // every bar, and all of them until the board first loads

struct Bar {
    QString cars; // the figure above the bar
    bool carsShown = false; // kept in place but not drawn when no car was sold that day
    double height = barLeast;
    bool peak = false; // drawn in the peak's colours
    QString day; // the day of the month
    friend bool operator==(const Bar&, const Bar&) = default;
};
// One bar a day, scaled to the peak day once `appeared`.
std::vector<Bar> bars(const ExecutiveBoard& board, bool appeared);

struct SiteRow {
    QString state;
    QString cars;
    QString vas;
    QString perCar;
    QString finance;
    QString bare;
    QString bareColour;
    friend bool operator==(const SiteRow&, const SiteRow&) = default;
};
std::vector<SiteRow> sites(const ExecutiveBoard& board);

inline constexpr int productsShown = 8;

struct ProductRow {
    QString product;
    double share = 0; // of the bar area, 0 to 1; drawn at least barLeast wide
    bool top = false; // the first row, drawn in the peak's colours
    QString attach;
    QString margin;
    friend bool operator==(const ProductRow&, const ProductRow&) = default;
};
// The first eight products, scaled to the first once `appeared`.
std::vector<ProductRow> products(const ExecutiveBoard& board, bool appeared);
// "attached to 12 cars".
QString attachedTo(const ExecutiveBoard& board);

} // namespace kestrove::ExecutiveView
