#pragma once

#include "audio/gap.h"
#include "audio/transcript.h"
#include "intelligence/language_model.h"
#include "notes/extraction_passes.h"
#include "notes/grounding_rules.h"
#include "notes/session_summary.h"
#include "notes/vas_outcome_pass.h"
#include "notes/write_up_cleanup.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace kestrove {

// The note writer: the language model and the settings of one visit's write-up. Its text rules
// are inherited from the groups they belong to, so they read as SummaryGenerator::forMatching etc.
struct SummaryGenerator : GroundingRules, WriteUpCleanUp, VasOutcomePass, ExtractionPasses {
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

    // The model's write-up, read from its JSON answer: the outcome it chose and the prose.
    struct WriteUp {
        std::optional<QString> outcome;
        std::optional<QString> writeUp;

        // Absent or null keys are absent; a value of another type throws.
        static WriteUp fromJson(const QJsonObject& object);
        friend bool operator==(const WriteUp&, const WriteUp&) = default;
    };

    // What the write-up pass gives: the prose and the outcome, each when there is one.
    struct WrittenUp {
        std::optional<QString> text;
        std::optional<QString> outcome;
        friend bool operator==(const WrittenUp&, const WrittenUp&) = default;
    };

    // The model's verdict on one sentence of the write-up.
    struct ClaimVerdict {
        std::optional<bool> supported;
        std::optional<QString> why;

        // Absent or null keys are absent; a value of another type throws.
        static ClaimVerdict fromJson(const QJsonObject& object);
    };

    // What the claim check did: sentences asked about, sentences cut, and the text that is left.
    struct Checked {
        int asked = 0;
        int cut = 0;
        QString narrative;

        double cutRate() const; // 0 when nothing was asked
        // Sound below six claims asked; from there trimmed at a quarter cut, unusable at six in ten.
        SessionSummary::Standing standing() const;
        friend bool operator==(const Checked&, const Checked&) = default;
    };

    // The prose of the visit note from the accounts and the grounded record: asks the model once,
    // again when the prose holds numbers nobody said, and a third time whose answer is kept only
    // when cutting its ungrounded sentences leaves more than half. Throws what the model throws.
    QCoro::Task<WrittenUp> writeUp(QStringList accounts, SessionSummary summary, QString transcript,
        QString roster) const;
    // Reads a write-up answer: its JSON object when that holds prose, else the prose recovered
    // from the raw answer (with no outcome). Never fails.
    static WriteUp readWriteUp(const QString& answer);

    // Puts the write-up's factual sentences, in reading order and at most maximumChecks of them,
    // to the model against the transcript and cuts those it says are not supported. A failed
    // question keeps its sentence.
    QCoro::Task<Checked> checking(QString text, QString transcript) const;
    // The checked text alone.
    QCoro::Task<QString> verifying(QString text, QString transcript) const;

    // The system's one diagnostic log (support/diagnostic_log.h).
    static void diagnose(const QString& message);

    // The model passes. Each works on copies of the fields it needs, so the note writer need not
    // outlive the call; questions are asked one at a time, in order.

    // One question per part of the cleaned transcript; the first failing question ends it with
    // that error. A text without parts asks nothing.
    QCoro::Task<Extraction> extractParts(QString text, Settled settled, QString rosterBrief) const;
    // A second look at whether money changed hands, at the end of the transcript; believed only
    // when its evidence is in the transcript. A failed question gives none.
    QCoro::Task<std::optional<QString>> moneyPass(QString text) const;
    // What the rep promised to do, each quote found in the transcript. A failed question gives none.
    QCoro::Task<QStringList> promisePass(QString text) const;
    // One question per product whose outcome the plain rules left open: "product: outcome" lines.
    QCoro::Task<QStringList> vasOutcomes(std::vector<VASMention> mentions) const;

    // What a visit record rests on besides the settled facts: the cleaned transcript and the
    // answers of the questions that never read those facts, so that the record can be written
    // again from other facts without asking those questions again.
    struct Groundwork {
        Settled settled; // the facts the record was written from
        QString text; // the transcript as every pass reads it
        std::vector<Gap> gaps;
        QString rosterBrief;
        bool moneyAsked = false; // only asked when no part reported money
        std::optional<QString> moneyTaken; // the money question's accepted answer
        std::optional<QStringList> promises;
        std::optional<QStringList> vasLines;
    };

    // A visit record and what it rests on; no groundwork when the settled facts were never read
    // (nothing was said, or too little to write up).
    struct Written {
        SessionSummary summary;
        std::optional<Groundwork> groundwork;
    };

    // The visit record of one transcript: cleaned, asked about in a fixed order of passes, each
    // answer checked against what was said, the write-up cleaned up and claim-checked, and a
    // standing that says how far to trust it. Only a part's extraction question may throw.
    QCoro::Task<SessionSummary> summarise(Transcript transcript, std::vector<Gap> gaps, Settled settled) const;
    // The same, with what the record rests on.
    QCoro::Task<Written> writing(Transcript transcript, std::vector<Gap> gaps, Settled settled) const;
    // The record written again from other settled facts: the parts' questions again, and the
    // questions that read their answers (the write-up, the claim check, and the money question
    // when it was not asked before); the roster, promises and value-added outcomes are the
    // groundwork's. Throws what a part's question throws.
    QCoro::Task<Written> rewriting(Groundwork groundwork, Settled settled) const;
};

} // namespace kestrove
