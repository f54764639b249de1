#include "notes/vas_outcome_pass.h"

#include "notes/summary_generator.h"
#include "notes/text_characters.h"
#include "support/stored_json.h"

#include <algorithm>
#include <cmath>

namespace kestrove {
namespace {

constexpr int excerptsPerProduct = 12;
constexpr qsizetype excerptBefore = 220;
constexpr qsizetype excerptAfter = 320;
constexpr qsizetype clauseReach = 70;

QString firstWord(const QString& product)
{
    return product.split(u' ', Qt::SkipEmptyParts).value(0).toLower();
}

bool containsAny(const QString& text, std::initializer_list<const char16_t*> phrases)
{
    return std::any_of(phrases.begin(), phrases.end(),
        [&](const char16_t* phrase) { return text.contains(QString::fromUtf16(phrase)); });
}

// The clause around a product: cut back to the nearest separator on each side.
std::optional<QString> decide(QString before, QString after)
{
    for (const char16_t* separator : { u",", u";", u" and ", u" but ", u". " }) {
        const QString mark = QString::fromUtf16(separator);
        if (const qsizetype at = before.lastIndexOf(mark); at >= 0)
            before = before.sliced(at + mark.size());
        if (const qsizetype at = after.indexOf(mark); at >= 0)
            after = after.first(at);
    }
    const QString clause = before + u' ' + after;
    if (containsAny(before, { u"no to", u"not interested in", u"declined" }))
        return QStringLiteral("declined");
    if (containsAny(after, { u"not interested", u"said no", u"didn't want", u"did not want" }))
        return QStringLiteral("declined");
    if (containsAny(before, { u"taken", u"took", u"has the" }))
        return QStringLiteral("taken");
    if (containsAny(after, { u"taken", u"is in", u"signed up" }))
        return QStringLiteral("taken");
    if (containsAny(clause, { u"thinking about", u"think about", u"consider", u"come back to", u"have a think" }))
        return QStringLiteral("still deciding");
    return std::nullopt;
}

// The answer for one product; an outcome of the wrong type fails the question.
struct VASAnswer {
    std::optional<QString> outcome;

    static VASAnswer fromJson(const QJsonObject& object)
    {
        return { StoredJson::optional<QString>(object, QStringLiteral("outcome")) };
    }
};

} // namespace

const QStringList& defaultVAS()
{
    static const QStringList products { QStringLiteral("Paint"), QStringLiteral("Interior"),
        QStringLiteral("Exterior"), QStringLiteral("Service plan"), QStringLiteral("Warranty"),
        QStringLiteral("Platinum"), QStringLiteral("Scratch and dent"), QStringLiteral("Dashcam"),
        QStringLiteral("Tint"), QStringLiteral("Roadside"), QStringLiteral("Detailing"), QStringLiteral("CarPlay"),
        QStringLiteral("Accessories") };
    return products;
}

const QHash<QString, QString>& VasOutcomePass::vasAliases()
{
    static const QHash<QString, QString> aliases {
        { QStringLiteral("Paint"), QStringLiteral("paint protection, ceramic, paint sealant, protecting the paintwork") },
        { QStringLiteral("Interior"),
            QStringLiteral("interior protection, fabric or leather protection, seat protection") },
        { QStringLiteral("Exterior"), QStringLiteral("exterior protection, exterior treatment, body protection") },
        { QStringLiteral("Service plan"), QStringLiteral("prepaid or capped price servicing, service pack") },
        { QStringLiteral("Warranty"),
            QStringLiteral(
                "extended warranty, warranty cover, extending the factory warranty, additional years of cover") },
        { QStringLiteral("Platinum"),
            QStringLiteral("the platinum package — servicing with us combined with warranty cover") },
        { QStringLiteral("Scratch and dent"),
            QStringLiteral("minor damage cover, ding and dent, cosmetic repair cover") },
        { QStringLiteral("Dashcam"), QStringLiteral("dash camera, in-car camera") },
        { QStringLiteral("Tint"), QStringLiteral("window tint, tinting the windows") },
        { QStringLiteral("Roadside"), QStringLiteral("roadside assistance, RSA, breakdown cover") },
        { QStringLiteral("Detailing"), QStringLiteral("detailing, premium or pro detail, a full cut and polish") },
        { QStringLiteral("CarPlay"), QStringLiteral("an Apple CarPlay or Android Auto head unit fitted") },
        { QStringLiteral("Accessories"),
            QStringLiteral("accessories — tow bar, roof racks, floor mats, weather shields") },
    };
    return aliases;
}

const QHash<QString, QStringList>& VasOutcomePass::vasKeywords()
{
    static const QHash<QString, QStringList> keywords {
        { QStringLiteral("Paint"),
            { QStringLiteral("paint protect"), QStringLiteral("paint seal"), QStringLiteral("ceramic"),
                QStringLiteral("protect the paint"), QStringLiteral("paintwork") } },
        { QStringLiteral("Interior"),
            { QStringLiteral("interior protect"), QStringLiteral("fabric protect"), QStringLiteral("leather protect"),
                QStringLiteral("seat protect") } },
        { QStringLiteral("Exterior"),
            { QStringLiteral("exterior protect"), QStringLiteral("exterior treatment"),
                QStringLiteral("body protect") } },
        { QStringLiteral("Service plan"),
            { QStringLiteral("service plan"), QStringLiteral("servicing plan"), QStringLiteral("prepaid servic"),
                QStringLiteral("capped price"), QStringLiteral("service pack"), QStringLiteral("servicing with us"),
                QStringLiteral("service the vehicle") } },
        { QStringLiteral("Warranty"),
            { QStringLiteral("warranty"), QStringLiteral("extended cover"), QStringLiteral("years of cover"),
                QStringLiteral("protect this") } },
        { QStringLiteral("Platinum"), { QStringLiteral("platinum") } },
        { QStringLiteral("Scratch and dent"),
            { QStringLiteral("scratch and dent"), QStringLiteral("ding and dent"), QStringLiteral("minor damage"),
                QStringLiteral("cosmetic repair") } },
        { QStringLiteral("Dashcam"),
            { QStringLiteral("dash cam"), QStringLiteral("dashcam"), QStringLiteral("dash camera") } },
        { QStringLiteral("Tint"), { QStringLiteral("tint") } },
        { QStringLiteral("Roadside"),
            { QStringLiteral("roadside"), QStringLiteral("rsa"), QStringLiteral("breakdown cover"),
                QStringLiteral("road side") } },
        { QStringLiteral("Detailing"),
            { QStringLiteral("detailing"), QStringLiteral("cut and polish"), QStringLiteral("detail the car") } },
        { QStringLiteral("CarPlay"),
            { QStringLiteral("carplay"), QStringLiteral("car play"), QStringLiteral("android auto"),
                QStringLiteral("head unit") } },
        { QStringLiteral("Accessories"),
            { QStringLiteral("tow bar"), QStringLiteral("towbar"), QStringLiteral("roof rack"),
                QStringLiteral("floor mat"), QStringLiteral("weather shield"), QStringLiteral("accessor") } },
    };
    return keywords;
}

QString VasOutcomePass::vasBrief(const QStringList& products)
{
    QStringList lines;
    for (const QString& product : products) {
        const auto alias = vasAliases().constFind(product);
        lines.append(alias == vasAliases().constEnd() ? product : product + QStringLiteral(" — also called: ") + *alias);
    }
    return lines.join(u'\n');
}

std::vector<qsizetype> VasOutcomePass::spread(const std::vector<qsizetype>& values, int count)
{
    const auto n = static_cast<qsizetype>(values.size());
    if (count < 2 || count >= n)
        return values;
    std::vector<qsizetype> picked;
    picked.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double index = std::round(double(i) * double(n - 1) / double(count - 1));
        picked.push_back(values[static_cast<size_t>(index)]);
    }
    return picked;
}

std::vector<VasOutcomePass::VASMention> VasOutcomePass::vasMentions(const QString& in, const QStringList& products)
{
    // Offsets are counted in characters as a reader sees them; the lower-cased text is built
    // character by character so its offsets map back onto the text as given.
    const QList<qsizetype> bounds = TextCharacters::boundaries(in);
    const qsizetype length = bounds.size() - 1;
    QString lower;
    std::vector<qsizetype> characterAt; // lower-case UTF-16 offset -> character index
    for (qsizetype i = 0; i < length; ++i) {
        const QString piece = in.sliced(bounds[i], bounds[i + 1] - bounds[i]).toLower();
        lower += piece;
        characterAt.insert(characterAt.end(), static_cast<size_t>(piece.size()), i);
    }

    std::vector<VASMention> mentions;
    for (const QString& product : products) {
        const QStringList keywords = vasKeywords().value(product);
        std::vector<qsizetype> positions;
        for (const QString& keyword : keywords) {
            for (qsizetype at = lower.indexOf(keyword); at >= 0; at = lower.indexOf(keyword, at + keyword.size()))
                positions.push_back(characterAt[static_cast<size_t>(at)]);
        }
        if (positions.empty())
            continue;
        std::stable_sort(positions.begin(), positions.end());
        QStringList excerpts;
        qsizetype lastEnd = -1;
        for (const qsizetype p : spread(positions, excerptsPerProduct)) {
            const qsizetype lo = std::max<qsizetype>(p - excerptBefore, 0);
            const qsizetype hi = std::min<qsizetype>(p + excerptAfter, length);
            if (lo <= lastEnd)
                continue;
            excerpts.append(in.sliced(bounds[lo], bounds[hi] - bounds[lo]));
            lastEnd = hi;
        }
        if (!excerpts.isEmpty())
            mentions.push_back({ product, excerpts });
    }
    return mentions;
}

std::optional<QString> VasOutcomePass::plainOutcome(const QString& product, const QStringList& excerpts)
{
    const QString word = firstWord(product);
    if (word.isEmpty())
        return std::nullopt;
    for (const QString& excerpt : excerpts) {
        const QString lower = excerpt.toLower();
        const qsizetype at = lower.indexOf(word);
        if (at < 0)
            continue;
        const QString before = TextCharacters::last(lower.first(at), clauseReach);
        const QString after = TextCharacters::first(lower.sliced(at + word.size()), clauseReach);
        if (auto outcome = decide(before, after))
            return outcome;
    }
    return std::nullopt;
}

const QString& VasOutcomePass::vasPrompt()
{
    static const QString text = QStringLiteral(R"PROMPT(You are given excerpts from a recorded conversation in a car dealership: every place one particular product came up.

Say how it was left by the end: taken, declined, or still open — and the reason if one was given.

Reply with JSON only: {"outcome": string}
A few words is enough: "taken", "declined, too expensive", "offered free if they change their mind", "still open". Use an empty string only if the excerpts show the product was never actually offered or discussed as something to buy.)PROMPT");
    return text;
}

QCoro::Task<QStringList> SummaryGenerator::vasOutcomes(std::vector<VASMention> mentions) const
{
    const std::shared_ptr<const LanguageModel> asked = model;
    QStringList lines;
    for (const VASMention& mention : mentions) {
        QStringList quoted;
        for (const QString& excerpt : mention.excerpts)
            quoted.append(QStringLiteral("…") + excerpt + QStringLiteral("…"));
        const QString user = QStringLiteral("Product: ") + mention.product
            + QStringLiteral("\n\nEvery mention of it:\n\n") + quoted.join(QStringLiteral("\n\n"));
        std::optional<QString> outcome;
        try {
            outcome = (co_await asked->decodeJSON<VASAnswer>(vasPrompt(), user)).outcome;
        } catch (const LanguageModelError&) {
            diagnose(QStringLiteral("VAS call failed for ") + mention.product);
            continue;
        }
        const QString said = outcome.value_or(QString()).trimmed();
        if (said.isEmpty())
            diagnose(mention.product + QStringLiteral(": came up but was never offered"));
        else
            lines.append(mention.product + QStringLiteral(": ") + said);
    }
    co_return lines;
}

} // namespace kestrove
