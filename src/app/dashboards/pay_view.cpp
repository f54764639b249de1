/*
 * Turns a commission statement and a plan into the texts, fractions and colours of a pay screen,
 * and keeps the statement fresh while that screen is shown. The PayView functions hold the
 * arithmetic and know nothing of sessions or timers. PayModel hands them the session's current
 * statement on each read and repacks their structs as maps, keeping no copy of the figures. Reads
 * start when the model becomes active, on a timer until it stops being active, and when the rep
 * changes in between. A new statement or plan then announces the figures and the rows together.
 */
#include "pay_view.h"

#include "dollar_texts.h"
#include "share_text.h"

#include "hubspot/crm_web_link.h"
#include "support/whole_number.h"

#include <QLocale>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kestrove::PayView {

using DollarTexts::dollars;

namespace {

QString plus(const QString& dollars)
{
    return u'+' + dollars;
}

} // namespace

QString monthName(const QDate& today)
{
    return QLocale().standaloneMonthName(today.month(), QLocale::LongFormat).toUpper();
}

std::array<Statistic, 4> statistics(const CommissionStatement& pay)
{
    // The pay per car is a plain average, so 3,000 of incentive over 4 cars shows 750; the dash
    // avoids dividing by a count of zero.
    return { {
        { QString::number(pay.cars), QStringLiteral("cars") },
        { dollars(pay.margin()), QStringLiteral("margin pool") },
        { ShareText::percent(pay.share), QStringLiteral("share") },
        { pay.cars < 1 ? QStringLiteral("—") : dollars(pay.incentive / pay.cars), QStringLiteral("a car") },
    } };
}

double progress(const CommissionStatement& pay, const CommissionPlan& plan)
{
    const double pool = pay.margin();
    const std::optional<CommissionPlan::NextStep> next = plan.nextStep(pool);
    if (!next)
        return 1.0;
    double base = 0;
    bool reached = false;
    // Finds the highest rung at or below the pool without relying on the ladder's order. With
    // rungs at 10,000 and 20,000 and a pool of 12,500, base is 10,000, the span to the next rung
    // is 10,000 and the result is 0.25. With no rung reached, base stays 0.
    for (const CommissionPlan::Step& step : plan.ladder) {
        if (step.margin <= pool && (!reached || step.margin > base)) {
            base = step.margin;
            reached = true;
        }
    }
    const double span = next->step.margin - base;
    if (!(span > 0))
        return 1.0;
    // A negative pool with no rung reached would give a negative fraction, hence the floor.
    return std::max(0.0, (pool - base) / span);
}

QString ringText(double progress)
{
    // Cutting instead of rounding keeps 0.999 at "99%", so the ring does not claim a rung before
    // it is reached.
    return QString::number(wholeTowardZero(progress * 100)) + u'%';
}

std::optional<Chase> chase(const CommissionStatement& pay)
{
    if (!pay.toNextStep)
        return std::nullopt;
    const CommissionStatement::ToNextStep& next = *pay.toNextStep;
    return Chase { plus(dollars(next.worth)) + QStringLiteral(" waiting"),
        dollars(next.margin) + QStringLiteral(" more margin takes you to ") + ShareText::percent(next.share)
            + QStringLiteral(" — paid on everything you have already sold.") };
}

double barFraction(double amount, double scale)
{
    // Only the lower side is limited: an amount above a positive scale gives more than 1, so
    // callers should pass their largest amount as the scale.
    const double fraction = amount / scale;
    // 0 ÷ 0 and the like: the bar keeps its least width.
    if (!std::isfinite(fraction) || fraction < 0)
        return 0;
    return fraction;
}

std::vector<Earner> earners(const CommissionStatement& pay)
{
    std::vector<Earner> rows;
    // The first product sets the scale and gets the first mark, so the bars stay within full width
    // only if byProduct arrives with its largest amount in front. The emptiness test keeps front()
    // off an empty list.
    const double scale = pay.byProduct.empty() ? 1.0 : pay.byProduct.front().amount;
    const std::size_t count = std::min<std::size_t>(pay.byProduct.size(), earnerRows);
    for (std::size_t i = 0; i < count; ++i) {
        const CommissionStatement::Line& line = pay.byProduct[i];
        // The bar and the margin text use the whole amount, while the pay is the rep's cut: 1,200
        // at a share of 0.1 pays 120.
        rows.push_back({ line.label, i == 0, barFraction(line.amount, scale), dollars(line.amount * pay.share),
            dollars(line.amount) + QStringLiteral(" margin") });
    }
    return rows;
}

std::optional<QColor> medal(int position)
{
    switch (position) {
    case 0:
        return QColor::fromRgbF(0.85f, 0.65f, 0.13f);
    case 1:
        return QColor::fromRgbF(0.66f, 0.68f, 0.72f);
    case 2:
        return QColor::fromRgbF(0.72f, 0.47f, 0.24f);
    default:
        return std::nullopt;
    }
}

DealRow dealRow(int position, const CommissionStatement::Earning& earning, double share)
{
    constexpr qsizetype shownTags = 3;
    DealRow row;
    row.id = earning.id;
    row.place = QString::number(position + 1);
    row.bold = position <= 2;
    row.customer = earning.customer;
    row.car = earning.car;
    row.imageURL = earning.imageURL;
    row.financed = earning.finance > 0;
    // mid() returns the whole list when it holds three or fewer; five products give three tags and
    // "+2".
    row.tags = earning.sold.mid(0, shownTags);
    if (earning.sold.size() > shownTags)
        row.more = u'+' + QString::number(earning.sold.size() - shownTags);
    row.pay = dollars(earning.earned(share));
    return row;
}

Working working(const CommissionStatement::Earning& earning, double share, const QString& portalID)
{
    Working result;
    double scale = 1.0;
    // max_element() on an empty list returns the end iterator, which must not be dereferenced.
    if (!earning.working.empty()) {
        scale = std::max_element(earning.working.begin(), earning.working.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; })->second;
    }
    // Exact comparison of doubles works here because scale is a copy of one of these amounts.
    // Amounts that tie for the maximum are each marked largest.
    for (const auto& [label, amount] : earning.working)
        result.lines.push_back({ label, amount == scale, barFraction(amount, scale), dollars(amount) });
    result.margin = dollars(earning.margin());
    result.shareLabel = QStringLiteral("Your share, ") + ShareText::percent(share);
    result.pay = dollars(earning.earned(share));
    // With nothing missed, both the total and the chips stay empty rather than reading "+$0".
    if (!earning.missed.empty()) {
        result.leftOnTheTable = plus(dollars(earning.missedMargin() * share));
        for (const auto& [product, amount] : earning.missed)
            result.missed.push_back({ product, plus(DollarTexts::plainDollars(amount * share)) });
    }
    result.link = CrmWeb::recordLink(portalID, QStringLiteral("record/0-3"), earning.id);
    return result;
}

} // namespace kestrove::PayView

namespace kestrove {

namespace {

QVariantMap workingMap(const PayView::Working& working)
{
    QVariantList lines;
    for (const PayView::WorkingLine& line : working.lines)
        lines.append(QVariantMap { { "label", line.label }, { "largest", line.largest },
            { "fraction", line.fraction }, { "amount", line.amount } });
    QVariantList missed;
    for (const PayView::MissedChip& chip : working.missed)
        missed.append(QVariantMap { { "product", chip.product }, { "amount", chip.amount } });
    return { { "lines", lines }, { "margin", working.margin }, { "shareLabel", working.shareLabel },
        { "pay", working.pay }, { "leftOnTheTable", working.leftOnTheTable }, { "missed", missed },
        { "link", optionalValue(working.link) } };
}

} // namespace

PayModel::PayModel(QObject* parent) : LoadingModel(parent)
{
    // The row lists notify through rowsChanged(), so a change of session has to raise it too, or
    // they would keep the previous session's rows.
    connect(this, &ScreenModel::sessionChanged, this, &PayModel::rowsChanged);
    reload_.setObjectName(QStringLiteral("reload"));
    reload_.setInterval(reloadInterval);
    connect(&reload_, &QTimer::timeout, this, &PayModel::refresh);
}

void PayModel::follow(SessionViewModel& session, QObject* context)
{
    const auto statement = [this] {
        Q_EMIT changed();
        Q_EMIT rowsChanged();
    };
    connect(session.pay(), &PayState::payChanged, context, statement);
    watch(session.pay(), &PayState::payProblemChanged, context);
    // The plan matters as well as the statement, because progress() measures the pool against the
    // plan's ladder.
    connect(session.build(), &BuildState::planChanged, context, statement);
    // Another rep's month, unless the one held is still fresh.
    connect(session.settings(), &SettingsState::ownerIDChanged, context, [this, &session] {
        // An inactive model skips this read, since appear() forces a fresh one when it becomes
        // active again.
        if (active())
            session.loadPay(false);
    });
}

void PayModel::appear(SessionViewModel& session)
{
    // The task is not awaited: a QCoro task starts at once and runs on without its handle, so the
    // timer starts while the read may still be under way.
    readThenAppear(session);
    reload_.start();
}

void PayModel::disappear()
{
    reload_.stop();
}

void PayModel::refresh()
{
    if (SessionViewModel* session = this->session())
        session->loadPay(true);
}

QCoro::Task<> PayModel::readThenAppear(SessionViewModel& session)
{
    // The model can be destroyed while the read is suspended. The guarded pointer is therefore
    // tested first, before appeared_ or any other member is touched.
    const QPointer<PayModel> self(this);
    co_await session.loadPay(true);
    if (!self || appeared_)
        co_return;
    // Nothing resets this flag, so appearedChanged() is emitted once in the model's life, however
    // often the screen is shown again.
    appeared_ = true;
    Q_EMIT appearedChanged();
}

QString PayModel::month() const
{
    return PayView::monthName(session() ? session()->now().date() : QDate::currentDate());
}

QString PayModel::incentive() const
{
    return DollarTexts::dollars(session() ? session()->pay()->pay().incentive : 0);
}

QVariantList PayModel::statistics() const
{
    QVariantList list;
    for (const PayView::Statistic& statistic : PayView::statistics(session() ? session()->pay()->pay() : CommissionStatement()))
        list.append(QVariantMap { { "value", statistic.value }, { "label", statistic.label } });
    return list;
}

QVariant PayModel::problem() const
{
    return session() ? optionalValue(session()->pay()->payProblem()) : QVariant();
}

double PayModel::progress() const
{
    return session() ? PayView::progress(session()->pay()->pay(), session()->build()->plan()) : 1.0;
}

QString PayModel::ringText() const
{
    return PayView::ringText(progress());
}

QVariant PayModel::chase() const
{
    if (!session())
        return {};
    const std::optional<PayView::Chase> chase = PayView::chase(session()->pay()->pay());
    if (!chase)
        return {};
    return QVariantMap { { "worth", chase->worth }, { "sentence", chase->sentence } };
}

QVariantList PayModel::earners() const
{
    QVariantList list;
    if (!session())
        return list;
    for (const PayView::Earner& earner : PayView::earners(session()->pay()->pay()))
        list.append(QVariantMap { { "label", earner.label }, { "first", earner.first },
            { "fraction", earner.fraction }, { "pay", earner.pay }, { "margin", earner.margin } });
    return list;
}

QVariantList PayModel::deals() const
{
    QVariantList list;
    if (!session())
        return list;
    const CommissionStatement& pay = session()->pay()->pay();
    const QString portalID = session()->portalID();
    // Nothing is sorted here: the order of pay.deals decides the places and medals, so index 0
    // becomes place "1" with the first medal.
    for (std::size_t i = 0; i < pay.deals.size(); ++i) {
        const CommissionStatement::Earning& earning = pay.deals[i];
        const PayView::DealRow row = PayView::dealRow(int(i), earning, pay.share);
        const std::optional<QColor> medal = PayView::medal(int(i));
        list.append(QVariantMap { { "id", row.id }, { "place", row.place }, { "bold", row.bold },
            { "medal", medal ? QVariant(*medal) : QVariant() }, { "customer", row.customer },
            { "car", optionalValue(row.car) }, { "imageURL", optionalValue(row.imageURL) }, { "financed", row.financed },
            { "tags", row.tags }, { "more", row.more }, { "pay", row.pay },
            { "working", workingMap(PayView::working(earning, pay.share, portalID)) } });
    }
    return list;
}

} // namespace kestrove
