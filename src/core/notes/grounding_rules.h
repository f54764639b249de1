#pragma once

#include "notes/session_summary.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kestrove {

// Plain-text checks of what a model wrote against what was said: numbers nobody said, figures
// given the wrong purpose, commitments never spoken. The note writer's own static rules; nothing
// here calls a model or fails.
struct GroundingRules {
    // What a figure is for in the conversation.
    enum class FigureRole { price, mileage, tradeIn, customerAsk, unknown };

    // The text cut at ".", "!" and "?" (not at newlines, and not at a point between two digits),
    // each piece trimmed of blanks and tabs and ending in ".".
    static QStringList sentences(const QString& text);
    // Runs of two or more number characters once commas are removed, in order, repeats kept.
    static QStringList numbers(const QString& text);
    // Runs of two or more spoken number words (or digit groups), each joined by single blanks.
    static QStringList numberWordRuns(const QString& text);
    // Every digit string the transcript says: written, as "45k", or in number words.
    static QSet<QString> groundedNumbers(const QString& transcript);

    // The record without the list items and facts that carry a number nobody said.
    static SessionSummary discardingUngrounded(SessionSummary summary, const QString& transcript);
    // The text without the sentences whose numbers are not all among the spoken ones.
    static QString removingUngroundedSentences(const QString& text, const QSet<QString>& spoken);

    // Each three-to-seven-digit figure of the transcript and the role its surrounding words give it.
    static QHash<QString, FigureRole> figureRoles(const QString& transcript);
    // The role a written sentence gives the figure, from the words just before and after it.
    static FigureRole claimedRole(const QString& figure, const QString& sentence);
    // The write-up without the sentences that give a figure another role than the conversation did.
    static QString checkingFigureRoles(const QString& text, const QString& transcript);
    // The write-up without the sentences stating a commitment whose word was never said.
    static QString cuttingUnsaidCommitments(const QString& text, const QString& transcript);

    // Whether a sentence carries a figure or a commitment worth a model's second opinion.
    static bool worthChecking(const QString& sentence);
};

// "price", "mileage", "tradeIn", "customerAsk", "unknown".
QString figureRoleText(GroundingRules::FigureRole role);

} // namespace kestrove
