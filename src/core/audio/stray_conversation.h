#pragma once

#include "audio/loudness_profile.h"
#include "audio/transcript.h"
#include "intelligence/language_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kestrove {

// Finds runs of transcript lines clearly quieter than the desk conversation and asks the language
// model, run by run, whether each belongs to the desk; runs it says do not are removed.
struct StrayConversation {
    // A run of segments: indices start…end − 1, and their texts joined by blanks.
    struct Stretch {
        qsizetype start = 0;
        qsizetype end = 0;
        QString text;

        bool operator==(const Stretch&) const = default;
    };

    struct Result {
        Transcript transcript;
        int removed = 0;
    };

    StrayConversation(std::shared_ptr<const LanguageModel> model, float toleranceDB, int minimumLines);

    std::shared_ptr<const LanguageModel> model;
    float toleranceDB; // how far below the desk level a line must be to count as quiet
    int minimumLines;  // the fewest quiet lines in a row worth asking about

    // Never throws: a question that fails keeps its run. The object must outlive the task.
    QCoro::Task<Result> removingStrayConversations(Transcript transcript, LoudnessProfile profile) const;

    // Runs of at least `minimumLines` consecutive segments whose level is strictly below `below`.
    static std::vector<Stretch> quietStretches(const std::vector<float>& levels, float below, int minimumLines,
        const std::vector<TranscriptSegment>& segments);

    static const QString systemPrompt;
};

} // namespace kestrove
