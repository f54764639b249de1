#pragma once

#include "intelligence/language_model.h"
#include "notes/routing_extraction.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kestrove {

// Finds the deal reference, deal number or phone number that a rep speaks at the start of a
// visit: plain text rules first, then one question to the language model, whose answer counts
// only where its words occur in the opening.
struct RoutingExtractor {
    std::shared_ptr<const LanguageModel> model;
    int openingCharacters = 700;

    // Throws only what the model throws (LanguageModelError). Works on a copy of the
    // extractor, so the extractor itself need not outlive the call.
    QCoro::Task<RoutingExtraction> extract(QString fromOpening) const;

    // The system text of the model's question.
    static const QString& prompt();
};

} // namespace kestrove
