#pragma once

#include "assigner.h"
#include "manager_view.h"

#include "screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kestrove {

// The manager board for QML: the chosen site and period, everything the page shows of them, and
// the loads and assignments it starts.
class ManagerBoard : public ScreenModel {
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
    // { id, slot, image, customer, arrived, vehicle, assigned, owner, ownerColour, ownerSymbol, divider }.
    Q_PROPERTY(QVariantList drives READ drives NOTIFY diaryChanged)
    // In place of the rows: why the day could not be read, or that nothing is booked; else empty.
    Q_PROPERTY(QString diaryText READ diaryText NOTIFY diaryChanged)
    // { id, name } of every sales person, for the assign menus.
    Q_PROPERTY(QVariantList salesPeople READ salesPeople NOTIFY diaryChanged)
    // The deal whose owner is being written, or empty.
    Q_PROPERTY(QString assigning READ assigning NOTIFY diaryChanged)

public:
    explicit ManagerBoard(QObject* parent = nullptr);
    ~ManagerBoard() override;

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
