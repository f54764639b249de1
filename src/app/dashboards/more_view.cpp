/*
 * Decides which pages a switch offers and which one it shows, from the chosen page and whether the
 * seat holds the needed tier. The free functions hold the rules; the model supplies the choice and
 * looks the tier up afresh on each read. Losing the tier does not rewrite the stored choice.
 */
#include "more_view.h"

#include "accounts/seat_session.h"

#include <QVariantMap>

namespace kestrove::MoreView {

QString raw(Page page)
{
    return page == Page::pay ? QStringLiteral("pay") : QStringLiteral("day");
}

std::optional<Page> fromRaw(const QString& raw)
{
    if (raw == QLatin1String("day"))
        return Page::day;
    if (raw == QLatin1String("pay"))
        return Page::pay;
    return std::nullopt;
}

QString title(Page page)
{
    return page == Page::pay ? QStringLiteral("Pay") : QStringLiteral("My day");
}

QString symbol(Page page)
{
    return page == Page::pay ? QStringLiteral("dollar-circle") : QStringLiteral("calendar");
}

std::vector<Page> offered(bool hasPay)
{
    if (hasPay)
        return { Page::day, Page::pay };
    return { Page::day };
}

Page shown(Page chosen, bool hasPay)
{
    // With pay chosen and no tier this gives day; once the tier is back, the same stored choice
    // gives pay again.
    return chosen == Page::pay && hasPay ? Page::pay : Page::day;
}

} // namespace kestrove::MoreView

namespace kestrove {

MoreModel::MoreModel(QObject* parent) : ScreenModel(parent) { }

void MoreModel::follow(SessionViewModel& session, QObject* context)
{
    watch(session.environment().seat, &SeatSession::stateChanged, context);
}

void MoreModel::setPage(const QString& page)
{
    const std::optional<MoreView::Page> found = MoreView::fromRaw(page);
    // Text that names no page leaves the current choice alone, and a repeated choice emits
    // nothing.
    if (!found || *found == page_)
        return;
    page_ = *found;
    Q_EMIT pageChanged();
    // buttons() and shown() are computed from page_ but notify through changed(), so pageChanged()
    // alone would leave them stale.
    Q_EMIT changed();
}

bool MoreModel::hasPay() const
{
    const SessionViewModel* session = this->session();
    return session && session->environment().seat && session->environment().seat->has(SeatSession::Tier::bridgetop);
}

QVariantList MoreModel::buttons() const
{
    QVariantList list;
    for (const MoreView::Page page : MoreView::offered(hasPay()))
        list.append(QVariantMap { { "page", MoreView::raw(page) }, { "title", MoreView::title(page) },
            { "symbol", MoreView::symbol(page) }, { "selected", page == page_ } });
    return list;
}

QString MoreModel::shown() const
{
    return MoreView::raw(MoreView::shown(page_, hasPay()));
}

} // namespace kestrove
