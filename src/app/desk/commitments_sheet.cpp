#include "commitments_sheet.h"

#include "confirm_card.h"
#include "pipeline/session_queue.h"
#include "session_view_model.h"
#include "visit_words.h"

#include "support/money_text.h"

#include <QVariantMap>

#include <algorithm>

namespace kestrove::CommitmentsSheet {

std::optional<Outcome> toggled(std::optional<Outcome> chosen, Outcome clicked)
{
    if (chosen == clicked)
        return std::nullopt;
    return clicked;
}

std::optional<Outcome> stepped(std::optional<Outcome> chosen, int by)
{
    // Nothing chosen stands before the first tile.
    const int count = int(Outcome::all.size());
    const int at = chosen ? int(std::find(Outcome::all.begin(), Outcome::all.end(), chosen->value()) - Outcome::all.begin()) + 1 : 0;
    const int to = std::clamp(at + by, 0, count);
    if (to == 0)
        return std::nullopt;
    return Outcome(Outcome::all[std::size_t(to - 1)]);
}

QString filingLine(std::optional<Outcome> chosen)
{
    if (!chosen)
        return nothingChosen;
    return QStringLiteral("Filing as ") + chosen->label().toLower() + u'.';
}

QString nextVisit(const std::optional<QueuedSession>& visit, const QLocale& locale, const QString& words)
{
    if (!visit)
        return QStringLiteral("Next visit.");
    const QString began = VisitWords::counted(words) && !words.isEmpty()
        ? words + u'.'
        : QStringLiteral("begun at ") + ConfirmCard::time(visit->recordedAt, locale) + u'.';
    const QString reference = visit->typedReference ? visit->typedReference->trimmed().toUpper() : QString();
    if (reference.isEmpty())
        return QStringLiteral("Next visit, ") + began;
    return QStringLiteral("Next visit: ") + reference + QStringLiteral(", ") + began;
}

QString colour(Outcome outcome)
{
    switch (outcome.value()) {
    case Outcome::sold:
        return QStringLiteral("good");
    case Outcome::deciding:
        return QStringLiteral("warning");
    case Outcome::noDeal:
        break;
    }
    return QStringLiteral("recording");
}

QString icon(Outcome outcome)
{
    switch (outcome.value()) {
    case Outcome::sold:
        return QStringLiteral("seal-check");
    case Outcome::deciding:
        return QStringLiteral("clock");
    case Outcome::noDeal:
        break;
    }
    return QStringLiteral("xmark-circle");
}

Commitments cleared(Commitments commitments)
{
    commitments.promise.clear();
    for (QuoteLine& line : commitments.lines)
        line.amount = 0;
    return commitments;
}

} // namespace kestrove::CommitmentsSheet

namespace kestrove {

namespace {

// The queued visit with `id`, while the queue holds it.
std::optional<QueuedSession> visitOf(const SessionQueue& queue, const QUuid& id)
{
    for (const QueuedSession& visit : queue.all()) {
        if (visit.id == id)
            return visit;
    }
    return std::nullopt;
}

} // namespace

CommitmentsSheetModel::CommitmentsSheetModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, &CommitmentsSheetModel::refresh);
    settling_.setSingleShot(true);
    settling_.setInterval(500);
    connect(&settling_, &QTimer::timeout, this, [this] { setCommitting(false); });
    connect(&numbers_, &WorksheetLines::amountEdited, this, [this](int row, double amount) {
        edit([&](Commitments& commitments) {
            if (row >= 0 && std::size_t(row) < commitments.lines.size())
                commitments.lines[std::size_t(row)].amount = amount;
        });
    });
}

void CommitmentsSheetModel::follow(SessionViewModel& session, QObject* context)
{
    connect(session.build(), &BuildState::confirmingChanged, context, [this] { refresh(); });
}

std::optional<Commitments> CommitmentsSheetModel::shown() const
{
    if (!session())
        return std::nullopt;
    return session()->build()->confirming();
}

void CommitmentsSheetModel::refresh()
{
    bool movingOn = false;
    const std::optional<Commitments> commitments = shown();
    const std::optional<QUuid> id = commitments ? std::optional(commitments->id) : std::nullopt;
    if (id != showing_) {
        // Another visit's commitments: a sheet of their own. Taking the place of a visit just
        // committed (by a press or by the sheet's dismissal), they wait until the rep can have seen
        // them; else both buttons are on at once.
        const bool next = showing_ && id;
        showing_ = id;
        settling_.stop();
        setCommitting(next);
        if (next) {
            settling_.start();
            const std::optional<QueuedSession> visit = visitOf(session()->queueStore(), *id);
            nextVisit_ = CommitmentsSheet::nextVisit(visit, QLocale(),
                visit ? VisitWords::of(*session(), visit->id, visit->recordedAt) : QString());
        }
        movingOn = next;
    }
    const std::vector<QuoteLine> lines = commitments ? commitments->lines : std::vector<QuoteLine>();
    const std::vector<QuoteLine>& held = numbers_.lines();
    const bool sameRows = lines.size() == held.size()
        && std::equal(lines.begin(), lines.end(), held.begin(),
            [](const QuoteLine& a, const QuoteLine& b) { return a.label == b.label && a.isCredit == b.isCredit; });
    if (!sameRows) {
        numbers_.setLines(lines);
    } else {
        // Amounts changed elsewhere move in place, so a field being typed in stays.
        for (std::size_t row = 0; row < lines.size(); ++row) {
            if (held[row].amount != lines[row].amount)
                numbers_.setAmount(int(row), lines[row].amount);
        }
    }
    Q_EMIT changed();
    if (movingOn)
        Q_EMIT movedOn();
}

void CommitmentsSheetModel::edit(const std::function<void(Commitments&)>& change)
{
    std::optional<Commitments> commitments = shown();
    if (!commitments || commitments->id != showing_)
        return;
    Commitments edited = *commitments;
    change(edited);
    if (edited != *commitments)
        session()->build()->setConfirming(std::move(edited));
}

bool CommitmentsSheetModel::present() const
{
    return shown().has_value();
}

QVariantList CommitmentsSheetModel::outcomes() const
{
    QVariantList list;
    for (const CommitmentsSheet::Outcome::Value value : CommitmentsSheet::Outcome::all) {
        const CommitmentsSheet::Outcome outcome(value);
        list.append(QVariantMap { { QStringLiteral("value"), outcome.text() }, { QStringLiteral("label"), outcome.label() },
            { QStringLiteral("detail"), outcome.detail() }, { QStringLiteral("icon"), CommitmentsSheet::icon(outcome) },
            { QStringLiteral("colour"), CommitmentsSheet::colour(outcome) } });
    }
    return list;
}

QString CommitmentsSheetModel::chosen() const
{
    const std::optional<Commitments> commitments = shown();
    return commitments && commitments->outcome ? commitments->outcome->text() : QString();
}

QString CommitmentsSheetModel::filingLine() const
{
    const std::optional<Commitments> commitments = shown();
    return CommitmentsSheet::filingLine(commitments ? commitments->outcome : std::nullopt);
}

QString CommitmentsSheetModel::filingColour() const
{
    const std::optional<Commitments> commitments = shown();
    return commitments && commitments->outcome ? CommitmentsSheet::colour(*commitments->outcome) : QString();
}

QString CommitmentsSheetModel::promise() const
{
    const std::optional<Commitments> commitments = shown();
    return commitments ? commitments->promise : QString();
}

QVariantList CommitmentsSheetModel::onTheCar() const
{
    QVariantList rows;
    const std::optional<Commitments> commitments = shown();
    if (!commitments)
        return rows;
    // As stored: the credit flag does not change the sign.
    for (const QuoteLine& line : commitments->fromTheBuild)
        rows.append(QVariantMap { { QStringLiteral("label"), line.label }, { QStringLiteral("amount"), audText(line.amount) } });
    return rows;
}

void CommitmentsSheetModel::choose(
    const std::function<std::optional<CommitmentsSheet::Outcome>(std::optional<CommitmentsSheet::Outcome>)>& choice)
{
    const QString before = filingLine();
    edit([&](Commitments& commitments) { commitments.outcome = choice(commitments.outcome); });
    if (filingLine() != before)
        Q_EMIT chose();
}

void CommitmentsSheetModel::choose(const QString& outcome)
{
    const std::optional<CommitmentsSheet::Outcome> clicked = CommitmentsSheet::Outcome::fromText(outcome);
    if (!clicked)
        return;
    choose([&](std::optional<CommitmentsSheet::Outcome> chosen) { return CommitmentsSheet::toggled(chosen, *clicked); });
}

void CommitmentsSheetModel::step(int by)
{
    choose([&](std::optional<CommitmentsSheet::Outcome> chosen) { return CommitmentsSheet::stepped(chosen, by); });
}

void CommitmentsSheetModel::setPromise(const QString& promise)
{
    edit([&](Commitments& commitments) { commitments.promise = promise; });
}

void CommitmentsSheetModel::confirm()
{
    commit();
}

void CommitmentsSheetModel::nothingToAdd()
{
    if (committing_)
        return;
    edit([](Commitments& commitments) { commitments = CommitmentsSheet::cleared(std::move(commitments)); });
    commit();
}

void CommitmentsSheetModel::commit()
{
    if (committing_ || !showing_ || !session())
        return;
    setCommitting(true);
    // The id shown at the press: the controller commits nothing when that visit is no longer the
    // one showing.
    session()->confirmCommitments(*showing_);
}

QVariant CommitmentsSheetModel::seen() const
{
    if (committing_ || !showing_)
        return {};
    return QVariant::fromValue(*showing_);
}

void CommitmentsSheetModel::setSettle(int milliseconds)
{
    if (settling_.interval() == milliseconds)
        return;
    settling_.setInterval(milliseconds);
    Q_EMIT settleChanged();
}

void CommitmentsSheetModel::setCommitting(bool committing)
{
    if (committing_ == committing)
        return;
    committing_ = committing;
    Q_EMIT committingChanged();
}

} // namespace kestrove
