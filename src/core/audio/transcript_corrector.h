#pragma once

#include "audio/transcript.h"
#include "intelligence/language_model.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kestrove {

// Mends car names that speech recognition writes as everyday words ("camera" for Camry) and a few
// garbled dealership phrases. Plain fixes are always made; a possible confusion is put to the
// language model, and only where the lines around it talk about cars. A heard word is matched
// only where it stands whole (no letter just before or after it), so "contented" or "strangers"
// are never taken for "tent" or "ranger".
struct TranscriptCorrector {
    struct PlainFix {
        QString heard;
        QString meant;
    };

    struct Confusion {
        QString heard; // lower case
        QString meant;
        QString question; // the two readings put to the model
    };

    struct Result {
        Transcript transcript;
        int corrections = 0;
    };

    std::shared_ptr<const LanguageModel> model;
    int maximumCorrections = 40; // no question once this many corrections are counted

    static const std::vector<PlainFix>& plainFixes();
    static const std::vector<Confusion>& confusions();
    static const QStringList& automotiveWords();

    // The same segments, times and language with their texts mended, and how many corrections were
    // counted. Never throws: a question that fails counts as a no. Works on a copy of the corrector.
    QCoro::Task<Result> corrected(Transcript transcript) const;

    // The lines from index − reach to index + reach, the one at index marked ">>> ", the others
    // indented by four blanks, joined by line feeds.
    static QString context(int index, const std::vector<TranscriptSegment>& segments, int reach);
    // Whether the text holds any of the automotive words (lower-cased substring).
    static bool looksAutomotive(const QString& text);
    // `line` with every whole-word occurrence of `heard` (any case) replaced by `meant`, found left
    // to right; an inserted text is never searched again.
    static QString replacing(const QString& heard, const QString& meant, const QString& line);
    // Where `heard` first stands whole in `line` (any case) from `from` on; -1 when nowhere.
    static qsizetype findWhole(const QString& heard, const QString& line, qsizetype from = 0);
};

} // namespace kestrove
