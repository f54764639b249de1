#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrove {

// The dealership's value-added products, in the order a note lists them.
const QStringList& defaultVAS();

// Where each value-added product came up in a visit and how it was left: plain phrase rules
// where the words are clear, the model for the rest (one product at a time).
struct VasOutcomePass {
    // A product and the excerpts of the transcript around its mentions.
    struct VASMention {
        QString product;
        QStringList excerpts;
        friend bool operator==(const VASMention&, const VASMention&) = default;
    };

    // Product name to a plain description of it.
    static const QHash<QString, QString>& vasAliases();
    // Product name to the lower-case keywords (some word stems) searched in a transcript.
    static const QHash<QString, QStringList>& vasKeywords();

    // The products, one per line, each with what it is also called.
    static QString vasBrief(const QStringList& products);
    // The products the text mentions, in product order, each with at most 12 excerpts.
    static std::vector<VASMention> vasMentions(const QString& in, const QStringList& products);
    // At most `count` of the values, evenly spread, first and last included.
    static std::vector<qsizetype> spread(const std::vector<qsizetype>& values, int count);
    // "declined", "taken" or "still deciding" when the words around the product say so plainly.
    static std::optional<QString> plainOutcome(const QString& product, const QStringList& excerpts);

    // The system text of the per-product question.
    static const QString& vasPrompt();
};

} // namespace kestrove
