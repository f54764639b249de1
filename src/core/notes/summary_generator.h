#pragma once

#include "intelligence/language_model.h"
#include "notes/session_summary.h"
#include "notes/write_up_cleanup.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kestrove {

// The note writer: the language model and the settings of one visit's write-up. Its text rules
// are inherited from the groups they belong to, so they read as SummaryGenerator::forMatching etc.
struct SummaryGenerator : WriteUpCleanUp {
    // Facts the rep has already agreed and written down on the worksheet.
    struct Settled {
        QStringList lines;

        // The block that opens every extraction question; empty without lines.
        QString brief() const;

        friend bool operator==(const Settled&, const Settled&) = default;
    };

    // A transcript of fewer words is filed without a write-up.
    static constexpr int minimumWordsForWriteUp = 60;

    SummaryGenerator(std::shared_ptr<const LanguageModel> model, int chunkCharacters, QStringList vasProducts,
        std::optional<QString> customer = std::nullopt, std::optional<QString> rep = std::nullopt);

    std::shared_ptr<const LanguageModel> model; // answers every question of every pass
    int chunkCharacters; // size of the parts the transcript is read in
    QStringList vasProducts; // the value-added products the visit is examined for
    std::optional<QString> rep; // carried for callers; the write-up never uses it
    int maximumChecks = 14; // the most claims the claim check asks about
    std::optional<QString> customer; // named in the extraction question when known

    // The system's one diagnostic log: "[summary] " + message on standard error, only while
    // KESTROVE_VERBOSE is exactly "1" (read at every call). Safe from any thread.
    static void diagnose(const QString& message);
};

} // namespace kestrove
