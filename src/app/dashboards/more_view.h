#pragma once

#include "screen_model.h"
#include "session_view_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove::MoreView {

// The More page's pages, in the switch's order.
enum class Page { day, pay };

QString raw(Page page); // "day", "pay"
std::optional<Page> fromRaw(const QString& raw);
QString title(Page page); // "My day", "Pay"
QString symbol(Page page); // the design system's icon

// The pages the switch offers: "My day" always, "Pay" only to a seat with the pay screen's tier.
std::vector<Page> offered(bool hasPay);
// The page shown under the switch: the pay screen only while it is chosen and offered. The choice
// itself stays, so the pay screen comes back with the tier.
Page shown(Page chosen, bool hasPay);

} // namespace kestrove::MoreView

namespace kestrove {

// The More page's switch over the controller's signed-in seat, for QML. `page` is the chosen
// page's raw value; a new More page opens on "day".
class MoreModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed) // {page, title, symbol, selected}
    Q_PROPERTY(QString shown READ shown NOTIFY changed) // "day" or "pay"

public:
    explicit MoreModel(QObject* parent = nullptr);

    QString page() const { return MoreView::raw(page_); }
    void setPage(const QString& page);

    QVariantList buttons() const;
    QString shown() const;

Q_SIGNALS:
    void pageChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    bool hasPay() const;

    MoreView::Page page_ = MoreView::Page::day;
};

} // namespace kestrove
