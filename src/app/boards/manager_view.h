#pragma once

#include "assigner.h"
#include "screen_model.h"

#include "boards/vas_board.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrove::ManagerView {

// The manager board's showrooms, in the picker's order; the raw value is the picker's label and
// the state code the loads are asked for. QLD is live; VIC and NSW are coming; CEO is the national
// board.
enum class Site { qld, vic, nsw, national };
inline constexpr std::array<Site, 4> sites { Site::qld, Site::vic, Site::nsw, Site::national };

enum class Period { today, yesterday, week, month };
inline constexpr std::array<Period, 4> periods { Period::today, Period::yesterday, Period::week, Period::month };

QString raw(Site site);
QString raw(Period period);
// A raw value ("QLD", "7 days") or a case name ("qld", "week"); none for any other text.
std::optional<Site> siteFrom(const QString& text);
std::optional<Period> periodFrom(const QString& text);

struct Range {
    QDateTime since;
    std::optional<QDateTime> until; // none: no end
    friend bool operator==(const Range&, const Range&) = default;
};

// The period's window seen at `now`, in calendar days of `zone`: today from the start of today;
// yesterday from the start of the day before to the start of today; 7 days from the start of the
// seventh day before; the month from its first day.
Range range(Period period, const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The header: "The floor" or "The country", and below it "Today · Saturday" (the period and
// today's weekday) or, for the national board, "December 2026 so far".
QString title(Site site);
QString subtitle(Site site, Period period, const QDateTime& now);
// The widest the page's column grows.
int columnWidth(Site site);

// Colours are named as the design system's Style names them ("accent", "good", "secondary", …);
// empty for clear.
struct Tile {
    QString label;
    QString value;
    QString colour;
    friend bool operator==(const Tile&, const Tile&) = default;
};

// The two rows of headline tiles.
std::array<std::vector<Tile>, 2> tiles(const VASBoard& board);

struct ProductRow {
    QString product;
    QString nameColour;
    double fill = 0; // of the bar's width, 0 to 1
    QString fillColour;
    QString figure; // the attachment
    QString figureColour;
    QString revenue;
    friend bool operator==(const ProductRow&, const ProductRow&) = default;
};
std::vector<ProductRow> products(const VASBoard& board);

struct RepRow {
    QString place;
    QString name;
    QString inHouse; // the pill's text; empty: no pill
    QString vas;
    QString cars;
    friend bool operator==(const RepRow&, const RepRow&) = default;
};
// The leaderboard, named by `nameFor` (the controller's name for an owner id); empty: no card.
std::vector<RepRow> reps(const VASBoard& board, const std::function<QString(const QString&)>& nameFor);

// The card of a site that is not live yet.
QString comingNext(Site site);
inline const QString comingNextSentence
    = QStringLiteral("Queensland is live today. The same board, the same numbers, once the floor is on it.");

} // namespace kestrove::ManagerView

namespace kestrove {

// The manager board for QML: the chosen site and period, everything the page shows of them, and
// the loads and assignments it starts.
class ManagerModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // Raw values ("QLD", "7 days"); case names ("qld", "week") are taken too.
    Q_PROPERTY(QString site READ site WRITE setSite NOTIFY siteChanged)
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(QStringList sites READ sites CONSTANT)
    Q_PROPERTY(QStringList periods READ periods CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY siteChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(int columnWidth READ columnWidth NOTIFY siteChanged)
    // "live" (QLD), "coming" (VIC, NSW) or "national" (CEO).
    Q_PROPERTY(QString content READ content NOTIFY siteChanged)
    Q_PROPERTY(QString comingNext READ comingNext NOTIFY siteChanged)
    // Two rows of { label, value, colour }.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY boardChanged)
    // { product, nameColour, fill, fillColour, figure, figureColour, revenue }.
    Q_PROPERTY(QVariantList products READ products NOTIFY boardChanged)
    // { place, name, inHouse, vas, cars }; empty: no leaderboard.
    Q_PROPERTY(QVariantList reps READ reps NOTIFY boardChanged)
    // { text, colour }, or empty for no badge.
    Q_PROPERTY(QVariantMap badge READ badge NOTIFY diaryChanged)
    // { id, slot, image, customer, arrived, vehicle, assigned, owner, ownerName, ownerColour,
    // ownerSymbol, divider }.
    Q_PROPERTY(QVariantList drives READ drives NOTIFY diaryChanged)
    // In place of the rows: why the day could not be read, or that nothing is booked; else empty.
    Q_PROPERTY(QString diaryText READ diaryText NOTIFY diaryChanged)
    // { id, name } of every sales person, for the assign menus.
    Q_PROPERTY(QVariantList salesPeople READ salesPeople NOTIFY diaryChanged)
    // The deal whose owner is being written, or empty.
    Q_PROPERTY(QString assigning READ assigning NOTIFY diaryChanged)
    // The value-added board, and the diary's day, are being read.
    Q_PROPERTY(bool vasLoading READ vasLoading NOTIFY vasLoadingChanged)
    Q_PROPERTY(bool floorLoading READ floorLoading NOTIFY floorLoadingChanged)

public:
    explicit ManagerModel(QObject* parent = nullptr);
    ~ManagerModel() override;

    QString site() const { return ManagerView::raw(site_); }
    void setSite(const QString& site);
    QString period() const { return ManagerView::raw(period_); }
    void setPeriod(const QString& period);

    QStringList sites() const;
    QStringList periods() const;
    QString title() const { return ManagerView::title(site_); }
    QString subtitle() const;
    int columnWidth() const { return ManagerView::columnWidth(site_); }
    QString content() const;
    QString comingNext() const { return ManagerView::comingNext(site_); }
    QVariantList tiles() const;
    QVariantList products() const;
    QVariantList reps() const;
    QVariantMap badge() const;
    QVariantList drives() const;
    QString diaryText() const;
    QVariantList salesPeople() const;
    QString assigning() const;
    bool vasLoading() const;
    bool floorLoading() const;

    // The page is on screen: loads what it shows, and again at every change of site or period.
    Q_INVOKABLE void shown();
    // Gives the deal `dealID` to the sales person `personID`.
    Q_INVOKABLE void assign(const QString& dealID, const QString& personID);

    // The board's loads: the value-added board, then the diary's day. Nothing for the national
    // board, which loads its own.
    QCoro::Task<> reload();
    // What the diary shows now, if anything.
    std::optional<Assigner::Day> diaryDay() const;

Q_SIGNALS:
    void siteChanged();
    void periodChanged();
    void headerChanged();
    void boardChanged();
    void diaryChanged();
    void vasLoadingChanged();
    void floorLoadingChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    ManagerView::Range range() const;
    QString nameFor(const QString& ownerID) const;

    ManagerView::Site site_ = ManagerView::Site::qld;
    ManagerView::Period period_ = ManagerView::Period::today;
    bool shown_ = false;
    std::unique_ptr<Assigner> assigner_;
};

} // namespace kestrove
