#pragma once

#include "manager_view.h"
#include "screen_model.h"

#include "boards/executive_board.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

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

namespace kestrove {

// The national board for QML: the controller's national board as the page shows it.
class ExecutiveModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The first load has returned: bars and capsules take their lengths.
    Q_PROPERTY(bool appeared READ appeared NOTIFY appearedChanged)
    // { label, value, colour } of the five headline tiles.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY boardChanged)
    Q_PROPERTY(QString bestDay READ bestDay NOTIFY boardChanged)
    // The bars and capsules hold their full lengths; until `appeared` the page draws them at `least`,
    // so the same rows spring out when the first load returns.
    Q_PROPERTY(double least READ least CONSTANT)
    // { cars, carsShown, height, peak, day }.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY boardChanged)
    // { state, cars, vas, perCar, finance, bare, bareColour }.
    Q_PROPERTY(QVariantList sites READ sites NOTIFY boardChanged)
    // { product, share, top, attach, margin }.
    Q_PROPERTY(QVariantList products READ products NOTIFY boardChanged)
    Q_PROPERTY(QString attachedTo READ attachedTo NOTIFY boardChanged)

public:
    explicit ExecutiveModel(QObject* parent = nullptr);

    bool appeared() const { return appeared_; }
    static double least();
    QVariantList tiles() const;
    QString bestDay() const;
    QVariantList bars() const;
    QVariantList sites() const;
    QVariantList products() const;
    QString attachedTo() const;

    // The page is on screen: loads the board once, then lets the bars grow.
    Q_INVOKABLE void shown();
    QCoro::Task<> appear();

Q_SIGNALS:
    void appearedChanged();
    void boardChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    bool appeared_ = false;
};

} // namespace kestrove
