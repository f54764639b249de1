#include "intelligence/language_model.h"

#include <QJsonDocument>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace kestrove {
namespace {

QString describe(LanguageModelError::Kind kind, const QString& payload)
{
    switch (kind) {
    case LanguageModelError::Kind::unreachable:
        return QStringLiteral("Model unreachable: ") + payload;
    case LanguageModelError::Kind::badResponse:
        return QStringLiteral("Model returned an error: ") + payload;
    case LanguageModelError::Kind::unparseable:
        return QStringLiteral("Could not read JSON from the model: ") + payload;
    }
    return payload;
}

} // namespace

LanguageModelError::LanguageModelError(Kind kind, QString payload, Silence silence)
    : kind_(kind), payload_(std::move(payload)), silence_(silence)
{
    setUserText(describe(kind_, payload_));
}

QString LanguageModel::withoutThinking(QString text)
{
    const QString open = QStringLiteral("<think>");
    const QString close = QStringLiteral("</think>");
    // The first "<think>" and the first "</think>" are taken out together, again and again, in
    // one pass: the text as it stands is `kept` followed by the given text from `rest` on. `kept`
    // holds no whole tag, so a tag is either in the rest or begins in kept's last few characters
    // and ends in the rest (one that a cut has just put together).
    QString kept;
    qsizetype rest = 0;
    const auto find = [&](const QString& tag) -> qsizetype {
        const qsizetype reach = std::min(kept.size(), tag.size() - 1);
        const QString seam = kept.right(reach) + text.sliced(rest, std::min(tag.size() - 1, text.size() - rest));
        if (const qsizetype inSeam = seam.indexOf(tag); inSeam >= 0 && inSeam < reach)
            return kept.size() - reach + inSeam;
        const qsizetype inRest = text.indexOf(tag, rest);
        return inRest < 0 ? -1 : kept.size() + inRest - rest;
    };
    for (;;) {
        const qsizetype start = find(open);
        const qsizetype end = find(close);
        if (start < 0 || end < 0 || start >= end)
            break;
        // The "</think>" lies in the rest: nothing in "<think>" can begin it.
        const qsizetype keptBefore = kept.size();
        if (start < keptBefore)
            kept.truncate(start);
        else
            kept += QStringView(text).sliced(rest, start - keptBefore);
        rest += end + close.size() - keptBefore;
    }
    if (rest == 0)
        return text;
    kept += QStringView(text).sliced(rest);
    return kept;
}

std::optional<QString> LanguageModel::firstJSONObject(const QString& text)
{
    const QString copy = withoutThinking(text);
    if (copy.isEmpty())
        return std::nullopt;

    // Walk whole user-perceived characters, so a brace or quote carrying a combining mark
    // is not taken for the bare sign.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, copy);
    int depth = 0;
    std::optional<qsizetype> start;
    bool inString = false;
    bool escaped = false;
    qsizetype position = 0;
    while (position < copy.size()) {
        graphemes.setPosition(position);
        qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            next = copy.size();
        const QStringView character = QStringView(copy).sliced(position, next - position);

        if (inString) {
            if (escaped)
                escaped = false;
            else if (character == u"\\")
                escaped = true;
            else if (character == u"\"")
                inString = false;
        } else if (character == u"\"") {
            inString = true;
        } else if (character == u"{") {
            if (depth == 0)
                start = position;
            ++depth;
        } else if (character == u"}") {
            --depth;
            if (depth == 0 && start)
                return copy.sliced(*start, next - *start);
        }
        position = next;
    }
    return std::nullopt;
}

std::pair<QString, QJsonObject> LanguageModel::jsonAnswer(const QString& answer)
{
    const std::optional<QString> text = firstJSONObject(answer);
    if (!text)
        throw LanguageModelError::unparseable(answer);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw LanguageModelError::unparseable(*text);
    return { *text, document.object() };
}

} // namespace kestrove
