#include "audio/stray_conversation.h"

#include "audio/close_mic_filter.h"
#include "support/stored_json.h"

#include <QStringList>

#include <algorithm>

namespace kestrove {
namespace {

// The model's reply; an absent key means no answer.
struct Answer {
    std::optional<bool> belongsToDesk;

    static Answer fromJson(const QJsonObject& object)
    {
        return { StoredJson::optional<bool>(object, QStringLiteral("belongs_to_desk")) };
    }
};

} // namespace

const QString StrayConversation::systemPrompt = QStringList {
    QStringLiteral("You are given a stretch of a recording made on a car dealership floor. The microphone sits on the "
                   "desk where a sales rep is with a customer, and it also picks up whatever is happening around it."),
    QStringLiteral("Say whether this stretch is part of the conversation at that desk, or a different one nearby."),
    QStringLiteral("It belongs to the desk if it is about the car being bought, the trade-in, the price, the "
                   "paperwork, the test drive, the customer's needs or their family — anything the rep and their "
                   "customer would be saying to each other. A rep going quiet while they look something up is "
                   "still the desk."),
    QStringLiteral("It is a different conversation if the people, the subject or the situation do not fit: another "
                   "customer's finance or address, a colleague's phone call, staff talking among themselves, someone "
                   "else's booking or delivery."),
    QStringLiteral("When it could plausibly be the desk, say it is. Losing part of the real conversation is far worse "
                   "than keeping a little noise."),
    QStringLiteral("Reply with JSON only: {\"belongs_to_desk\": true or false}"),
}.join(QStringLiteral("\n\n"));

StrayConversation::StrayConversation(std::shared_ptr<const LanguageModel> languageModel, float tolerance, int lines)
    : model(std::move(languageModel)), toleranceDB(tolerance), minimumLines(lines)
{
}

std::vector<StrayConversation::Stretch> StrayConversation::quietStretches(const std::vector<float>& levels,
    float below, int minimumLines, const std::vector<TranscriptSegment>& segments)
{
    std::vector<Stretch> runs;
    const auto count = static_cast<qsizetype>(levels.size());
    qsizetype open = -1;
    for (qsizetype i = 0; i <= count; ++i) {
        const bool quiet = i < count && levels[static_cast<size_t>(i)] < below;
        if (quiet && open < 0) {
            open = i;
        } else if (!quiet && open >= 0) {
            if (i - open >= minimumLines) {
                QStringList texts;
                for (qsizetype j = open; j < i && j < static_cast<qsizetype>(segments.size()); ++j)
                    texts.append(segments[static_cast<size_t>(j)].text);
                runs.push_back({ open, i, texts.join(u' ') });
            }
            open = -1;
        }
    }
    return runs;
}

QCoro::Task<StrayConversation::Result> StrayConversation::removingStrayConversations(
    Transcript transcript, LoudnessProfile profile) const
{
    std::vector<float> levels = CloseMicFilter::levels(transcript, profile);
    if (levels.empty() || levels.size() != transcript.segments.size())
        co_return Result { std::move(transcript), 0 };
    std::vector<float> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const float desk = sorted[static_cast<size_t>(static_cast<double>(sorted.size() - 1) * 0.95)];
    const std::vector<Stretch> runs = quietStretches(levels, desk - toleranceDB, minimumLines, transcript.segments);
    if (runs.empty())
        co_return Result { std::move(transcript), 0 };

    std::vector<bool> removing(transcript.segments.size(), false);
    for (const Stretch& run : runs) {
        std::optional<bool> belongs;
        try {
            QString question = QStringLiteral("The stretch:\n\n") + run.text;
            const Answer answer = co_await model->decodeJSON<Answer>(systemPrompt, std::move(question));
            belongs = answer.belongsToDesk;
        } catch (const std::exception&) {
            // A failed question keeps the run.
        }
        if (belongs == false)
            std::fill(removing.begin() + run.start, removing.begin() + run.end, true);
    }

    Result result { { {}, transcript.language }, 0 };
    for (size_t i = 0; i < transcript.segments.size(); ++i) {
        if (removing[i])
            ++result.removed;
        else
            result.transcript.segments.push_back(transcript.segments[i]);
    }
    co_return result;
}

} // namespace kestrove
