/*
 * Builds the today panel's lines from the filing state and signals when the queue gives a reason
 * to wait that has not been told. The free functions turn counts and names into text; the model
 * reads the session anew for each property and packs the tallies into maps for QML. follow() fills
 * told_ and then makes the connection that calls tellNewReasons(), which relies on a session being
 * set.
 */
#include "today_panel.h"

#include <QVariantMap>

namespace kestrove {

namespace TodayPanel {

std::vector<Tally> tallies(qint64 filedToday, const QueueStatus& queue, qint64 confirmations)
{
    struct Kind {
        qint64 count;
        const char* singular;
        const char* plural;
        const char* symbol;
        const char* tone;
        bool opensUnplaced;
        const char* help;
    };
    // The order here is the order shown. The visit in the works is counted on top of those
    // waiting: waiting 2 with working true gives "3 being written".
    const Kind kinds[] = {
        { filedToday, "visit filed", "visits filed", "checkmark-circle", "good", false, "" },
        { qint64(queue.waiting) + (queue.working ? 1 : 0), "being written", "being written", "pencil-circle",
            "accent", false, "" },
        { confirmations, "needs a deal", "need a deal", "questionmark-circle", "warning", false, "" },
        { queue.failed, "didn't file", "didn't file", "exclamationmark-circle", "recording", true,
            "Visits that didn't file — try them again" },
    };
    std::vector<Tally> shown;
    for (const Kind& kind : kinds) {
        if (kind.count < 1)
            continue;
        // Exactly 1 takes the singular: 1 gives "1 needs a deal", 2 gives "2 need a deal".
        const char* words = kind.count == 1 ? kind.singular : kind.plural;
        shown.push_back(
            { kind.count, QString::asprintf("%lld ", static_cast<long long>(kind.count)) + QString::fromUtf8(words),
                QString::fromUtf8(kind.symbol), QString::fromUtf8(kind.tone), kind.opensUnplaced,
                QString::fromUtf8(kind.help) });
    }
    return shown;
}

std::optional<QString> last(const std::optional<QString>& lastFiledName)
{
    if (!lastFiledName)
        return std::nullopt;
    return QStringLiteral("Last: ") + *lastFiledName;
}

QString waiting(const QueueStatus& queue)
{
    return queue.waitingReasons.join(u'\n');
}

} // namespace TodayPanel

TodayPanelModel::TodayPanelModel(QObject* parent) : ScreenModel(parent)
{
}

void TodayPanelModel::follow(SessionViewModel& session, QObject* context)
{
    FilingState* filing = session.filing();
    watch(filing, &FilingState::filedTodayChanged, context);
    watch(filing, &FilingState::queueChanged, context);
    // Taken before the connection below, so reasons already there are not announced at the first
    // change of the queue.
    told_ = filing->queue().waitingReasons;
    connect(filing, &FilingState::queueChanged, context, [this] { tellNewReasons(); });
    watch(filing, &FilingState::confirmationsChanged, context);
    watch(filing, &FilingState::lastFiledNameChanged, context);
}

QVariantList TodayPanelModel::tallies() const
{
    QVariantList list;
    if (!session())
        return list;
    const FilingState* filing = session()->filing();
    for (const TodayPanel::Tally& tally :
        TodayPanel::tallies(filing->filedToday(), filing->queue(), qint64(filing->confirmations().size()))) {
        list.append(QVariantMap {
            { QStringLiteral("text"), tally.text },
            { QStringLiteral("symbol"), tally.symbol },
            { QStringLiteral("tone"), tally.tone },
            { QStringLiteral("opensUnplaced"), tally.opensUnplaced },
            { QStringLiteral("help"), tally.help },
        });
    }
    return list;
}

QString TodayPanelModel::last() const
{
    return session() ? TodayPanel::last(session()->filing()->lastFiledName()).value_or(QString()) : QString();
}

QString TodayPanelModel::waiting() const
{
    return session() ? TodayPanel::waiting(session()->filing()->queue()) : QString();
}

void TodayPanelModel::tellNewReasons()
{
    const QueueStatus& queue = session()->filing()->queue();
    // Forgets only when nothing is being written: clearing while a visit is in the works would
    // announce its old reason again if it came back to wait.
    if (queue.waiting == 0 && !queue.working)
        told_.clear();
    bool anew = false;
    // With A told and A and B in the queue, only B is added and one signal goes out; a second pass
    // with the same reasons is silent.
    for (const QString& reason : queue.waitingReasons) {
        if (!told_.contains(reason)) {
            told_ << reason;
            anew = true;
        }
    }
    if (anew)
        Q_EMIT newReasons();
}

void TodayPanelModel::showUnplaced()
{
    if (session())
        session()->filing()->setShowingUnplaced(true);
}

} // namespace kestrove
