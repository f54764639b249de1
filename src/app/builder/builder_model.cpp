/*
 * Turns the session's build into the values the builder's QML binds to, and turns what its pickers
 * and cards hand back into the records that build operations take. Getters work their answer out
 * afresh on each call: choices() gathers what is chosen, deal() picks the car, and quote() prices
 * the two together through Quote. Nothing of the build is cached here, so a binding stays current
 * only while the signals behind it are passed on in follow(); share_ is the one value this class
 * keeps. Without a session the getters fall back to empty values or to BuildState's defaults.
 */
#include "builder_model.h"

#include "comparison.h"
#include "earnings.h"
#include "repayments.h"
#include "vehicle_section.h"

#include "choices.h"
#include "dollar_texts.h"
#include "records.h"
#include "share_text.h"

namespace kestrove {

namespace {

const QString none = QStringLiteral("None");

QVariantList rowValues(const std::vector<BuilderRow::Row>& rows)
{
    QVariantList values;
    for (const BuilderRow::Row& row : rows)
        values.append(BuilderModel::rowValue(row));
    return values;
}

// A list of small maps keeps the pairs in their given order and lets a name occur twice; one
// QVariantMap keyed by name would sort them and merge the duplicates.
QVariantList pairValues(const std::vector<std::pair<QString, QString>>& pairs)
{
    QVariantList values;
    for (const auto& [name, value] : pairs)
        values.append(QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("value"), value } });
    return values;
}

QVariantMap choice(const QString& label, const QVariant& value)
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("value"), value } };
}

// A QVariant holding nullptr reaches QML as null, while a default QVariant reaches it as
// undefined. The "None" entries and the unset picker values both come from here, so that they are
// the same value.
QVariant nothing()
{
    return QVariant::fromValue(nullptr);
}

// What a picker handed back, as text; empty for none.
QString key(const QVariant& value)
{
    return Choices::same(value, QVariant()) ? QString() : Choices::label(value);
}

// A term as a picker's value: the whole term, so that a chosen "3 years" at one price is not taken
// for another car's "3 years" at another.
QVariant termValue(const DriveAway::Term& term)
{
    return QVariantMap { { QStringLiteral("label"), term.label }, { QStringLiteral("months"), term.months },
        { QStringLiteral("price"), term.price } };
}

QVariantList termChoices(const std::vector<DriveAway::Term>& terms)
{
    QVariantList choices;
    // Nothing offered gives an empty list, not a lone "None", so the screen can tell that there is
    // nothing to pick.
    if (terms.empty())
        return choices;
    choices.append(choice(none, nothing()));
    for (const DriveAway::Term& term : terms)
        choices.append(
            choice(BuilderRow::choiceText(term.label, term.price, BuilderRow::Grouping::grouped), termValue(term)));
    return choices;
}

// Unlike termChoices, this gives "None" even when there are no options. An entry's value is the
// option's id alone, which is what optionWithID looks up again; the price appears in the label as
// bare digits.
QVariantList optionChoices(const std::vector<VASCatalogue::Option>& options)
{
    QVariantList choices { choice(none, nothing()) };
    for (const VASCatalogue::Option& option : options)
        choices.append(choice(BuilderRow::choiceText(option.label, option.price, BuilderRow::Grouping::digitsOnly), option.id()));
    return choices;
}

// Rebuilds each offered term in the form termChoices gave it and compares the whole value. A "3
// years" picked at 900 is not found once the list holds it at 950, and the caller then gets
// undefined rather than a term at the wrong price.
QVariant termOffered(const std::vector<DriveAway::Term>& terms, const QVariant& value)
{
    for (const DriveAway::Term& term : terms) {
        if (Choices::same(termValue(term), value))
            return QVariant::fromValue(TermRecord(term));
    }
    return {};
}

QVariant optionWithID(const std::vector<VASCatalogue::Option>& options, const QVariant& id)
{
    const QString wanted = key(id);
    for (const VASCatalogue::Option& option : options) {
        // A pick of "None" becomes an empty key, and this test keeps it from matching an option
        // whose own id is empty.
        if (!wanted.isEmpty() && option.id() == wanted)
            return QVariant::fromValue(OptionRecord(option));
    }
    return {};
}

// While the chosen term is not among those offered, its value matches no entry: none shows chosen.
QVariant termValueOf(const std::optional<DriveAway::Term>& chosen)
{
    return chosen ? termValue(*chosen) : nothing();
}

} // namespace

BuilderModel::BuilderModel(QObject* parent) : ScreenModel(parent)
{
    // The pay panel depends on both the quote and the share, so either change announces it. The
    // share has a signal of its own so that moving it does not announce the lists that notify with
    // `changed`.
    connect(this, &BuilderModel::changed, this, &BuilderModel::earningsChanged);
    connect(this, &BuilderModel::shareChanged, this, &BuilderModel::earningsChanged);
    // These three properties do not notify with `changed`, yet they read from the session, so a
    // new session has to announce them here.
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        Q_EMIT loadingChanged();
        Q_EMIT problemChanged();
        Q_EMIT comparisonProblemsChanged();
    });
}

void BuilderModel::follow(SessionViewModel& session, QObject* context)
{
    // Every part of the build that a getter reads under `changed` needs its signal in this list;
    // one left out would leave its section showing old values. The loop deduces a single type from
    // the braces, so all these signals must share one signature.
    BuildState* build = session.build();
    for (auto signal : { &BuildState::worksheetChanged, &BuildState::chosenBundleChanged,
             &BuildState::chosenOptionsChanged, &BuildState::warrantyChanged, &BuildState::servicingChanged,
             &BuildState::platesChanged, &BuildState::planChanged, &BuildState::termsChanged,
             &BuildState::builderDealChanged, &BuildState::comparedChanged })
        watch(build, signal, context);
    // deal() falls back to the desk's current deal, so a change there can reprice the whole screen
    // even when the build is untouched.
    watch(session.desk(), &DeskState::currentDealChanged, context);
    // Apart from `changed`: the lists it announces would be handed to QML again, making their views anew.
    connect(build, &BuildState::builderLoadingChanged, context, [this] { Q_EMIT loadingChanged(); });
    // As with the loading signal, `context` is the receiver, so Qt drops these connections when it
    // is destroyed and a session no longer followed stops reaching this model.
    connect(build, &BuildState::builderProblemChanged, context, [this] { Q_EMIT problemChanged(); });
    connect(build, &BuildState::comparisonProblemsChanged, context, [this] { Q_EMIT comparisonProblemsChanged(); });
}

bool BuilderModel::loading() const
{
    return session() && session()->build()->builderLoading();
}

QVariant BuilderModel::problem() const
{
    return session() ? session()->build()->builderProblemValue() : QVariant();
}

// Maps each failed add in the order the build holds them; without a session the list is empty.
QVariantList BuilderModel::comparisonProblems() const
{
    QVariantList list;
    if (!session())
        return list;
    for (const BuildState::ComparisonProblem& problem : session()->build()->comparisonProblems())
        list.append(QVariantMap {
            { QStringLiteral("reference"), problem.reference }, { QStringLiteral("text"), problem.text } });
    return list;
}

void BuilderModel::setShare(double share)
{
    // Setting the same share again is silent, which also stops a two-way QML binding from echoing
    // back and forth.
    if (share_ == share)
        return;
    share_ = share;
    Q_EMIT shareChanged();
}

// The amount goes out as finished text with its sign and dollar mark, so QML must not do sums with
// it. The tint is reduced to a flag, leaving the actual colour to the page.
QVariantMap BuilderModel::rowValue(const BuilderRow::Row& row)
{
    return { { QStringLiteral("label"), row.label }, { QStringLiteral("amount"), BuilderRow::amountText(row.amount) },
        { QStringLiteral("bold"), row.bold }, { QStringLiteral("good"), row.tint == BuilderRow::Tint::good } };
}

BuildChoices BuilderModel::choices() const
{
    if (!session())
        return {};
    const BuildState& build = *session()->build();
    // The braces fill BuildChoices by position, so this order must follow the order of its
    // members. Take the result once per calculation, as total() does, so that all its parts rest
    // on the same choices.
    return { build.chosenBundle(), build.warranty(), build.servicing(), build.chosenOptions(), build.plates(),
        build.worksheet() };
}

const HubSpotDeal* BuilderModel::deal() const
{
    if (!session())
        return nullptr;
    // The builder's own deal wins over the desk's. The result is null when neither is set, which
    // callers must check before reading it.
    return Quote::deal(session()->build()->builderDeal(), session()->desk()->currentDeal());
}

DriveAway BuilderModel::quote() const
{
    // A null deal may be passed on as it is: Quote::quote answers it with an empty DriveAway, so
    // quote() works before any car is loaded.
    return Quote::quote(deal(), choices());
}

QVariantMap BuilderModel::vehicle() const
{
    const HubSpotDeal* priced = deal();
    // Without a deal the map is empty and its keys are missing, so QML reads undefined for each of
    // them.
    if (!priced)
        return {};
    return {
        { QStringLiteral("name"), VehicleSection::name(*priced) },
        { QStringLiteral("reference"), priced->reference() },
        { QStringLiteral("customer"), priced->customerName().value_or(QString()) },
        { QStringLiteral("image"), VehicleSection::image(*priced) },
        { QStringLiteral("egc"), DollarTexts::dollars(priced->driveAway.egc) },
        { QStringLiteral("chips"), pairValues(VehicleSection::chips(*priced)) },
        { QStringLiteral("charges"), rowValues(VehicleSection::charges(*priced)) },
    };
}

QVariantList BuilderModel::warrantyChoices() const
{
    const HubSpotDeal* priced = deal();
    return priced ? termChoices(priced->driveAway.warrantyTerms) : QVariantList();
}

// Reads the choice from the build without asking whether the current deal offers it. A term kept
// from another car therefore still comes back here, and warrantyChoices has no entry equal to it.
QVariant BuilderModel::warrantyValue() const
{
    return session() ? termValueOf(session()->build()->warranty()) : nothing();
}

QVariantList BuilderModel::servicingChoices() const
{
    const HubSpotDeal* priced = deal();
    // Goes through Quote::servicingTerms rather than the deal's own list, because that falls back
    // to the catalogue when the deal has no terms. servicingTerm() must use the same source, or a
    // picked fallback term would not be found.
    return priced ? termChoices(Quote::servicingTerms(*priced)) : QVariantList();
}

QVariant BuilderModel::servicingValue() const
{
    return session() ? termValueOf(session()->build()->servicing()) : nothing();
}

QVariantList BuilderModel::bundles() const
{
    // The chosen bundle is read once before the loop, and the cards are matched to it by name, so
    // bundle names must be unique for a single card to show as chosen.
    const std::optional<VASBundle> chosen = choices().bundle;
    QVariantList cards;
    for (const VASBundle& bundle : VASBundle::all()) {
        cards.append(QVariantMap {
            { QStringLiteral("name"), bundle.name },
            { QStringLiteral("contents"), bundle.contents.join(QStringLiteral(" · ")) },
            { QStringLiteral("price"), DollarTexts::dollars(bundle.price) },
            { QStringLiteral("separately"), DollarTexts::dollars(bundle.separately) },
            { QStringLiteral("saving"), QStringLiteral("save ") + DollarTexts::dollars(bundle.saves()) },
            { QStringLiteral("recommended"), bundle.recommended },
            { QStringLiteral("chosen"), chosen && chosen->name == bundle.name },
        });
    }
    return cards;
}

QString BuilderModel::bundleSaving() const
{
    const std::optional<VASBundle> chosen = choices().bundle;
    return chosen ? QStringLiteral("saving ") + DollarTexts::dollars(chosen->saves()) : QString();
}

// Builds one row per catalogue category. A covered row keeps its chosen option as its value, while
// Quote::quote leaves that product out of the price; when the cover is removed, the earlier choice
// counts again.
QVariantList BuilderModel::categories() const
{
    const BuildChoices chosen = choices();
    const QSet<QString> covered = Quote::covered(chosen);
    QVariantList rows;
    for (const VASCatalogue::Category& category : VASCatalogue::categories()) {
        // The iterator points into `chosen`, which is why the choices are held in a local for the
        // whole loop.
        const auto picked = chosen.options.find(category.name);
        rows.append(QVariantMap {
            { QStringLiteral("name"), category.name },
            { QStringLiteral("covered"), !category.options.empty() && covered.contains(category.options.front().product) },
            { QStringLiteral("choices"), optionChoices(category.options) },
            { QStringLiteral("value"), picked != chosen.options.end() ? QVariant(picked->id()) : nothing() },
        });
    }
    return rows;
}

// Depends on the catalogue alone, not on the session or deal, which is what lets the property be
// CONSTANT.
QVariantList BuilderModel::platesChoices() const
{
    return optionChoices(VASCatalogue::plates());
}

QVariant BuilderModel::platesValue() const
{
    // The session is tested before its build is touched, and no plates chosen gives the same null
    // as no session.
    if (!session() || !session()->build()->plates())
        return nothing();
    return session()->build()->plates()->id();
}

QVariantList BuilderModel::worksheet() const
{
    QVariantList lines;
    for (const QuoteLine& line : choices().worksheet) {
        // The amount is sent as typed, without a sign. A credit of 500 goes out as 500 with
        // comesOff true, while a credit of 0 is not marked, as it takes nothing off.
        lines.append(QVariantMap { { QStringLiteral("label"), line.label }, { QStringLiteral("amount"), line.amount },
            { QStringLiteral("comesOff"), line.isCredit && line.amount > 0 } });
    }
    return lines;
}

double BuilderModel::driveAway() const
{
    // The worksheet enters in two ways: quote() takes its trade-in line into the DriveAway, and
    // typedTotal sums the other lines. The split keeps the trade-in from being counted twice.
    return Quote::driveAway(quote(), Quote::typedTotal(choices().worksheet));
}

QVariantMap BuilderModel::total() const
{
    // One set of choices feeds the quote, the typed total and the rows, so the card's figures
    // agree with one another.
    const BuildChoices chosen = choices();
    const DriveAway priced = Quote::quote(deal(), chosen);
    const Repayment terms = session() ? session()->build()->terms() : BuildState::defaultTerms();
    // Repayments are worked out from the price after the typed lines and after the floor at 0, the
    // same figure driveAway() gives.
    const Repayments::Figures figures
        = Repayments::figures(Quote::driveAway(priced, Quote::typedTotal(chosen.worksheet)), terms);
    return {
        { QStringLiteral("weekly"), figures.weekly },
        { QStringLiteral("monthly"), figures.monthly },
        { QStringLiteral("driveAway"), figures.driveAway },
        { QStringLiteral("rows"), rowValues(Repayments::buildUp(priced, chosen.worksheet)) },
        { QStringLiteral("footnote"), Repayments::footnote(terms) },
    };
}

QVariantList BuilderModel::comparison() const
{
    if (!session())
        return {};
    QVariantList columns;
    // The columns use the compared deals and the shared terms, not the choices made in the
    // builder, so picking a warranty does not alter a column.
    for (const Comparison::Column& column : Comparison::columns(session()->build()->compared(), session()->build()->terms())) {
        columns.append(QVariantMap {
            { QStringLiteral("id"), column.id },
            { QStringLiteral("title"), column.title },
            { QStringLiteral("reference"), column.reference },
            { QStringLiteral("image"), column.image },
            { QStringLiteral("weekly"), column.weekly },
            { QStringLiteral("driveAway"), column.driveAway },
            { QStringLiteral("rows"), rowValues(column.rows) },
            { QStringLiteral("specifications"), pairValues(column.specifications) },
            { QStringLiteral("best"), column.best },
            { QStringLiteral("cheapest"), column.cheapest },
        });
    }
    return columns;
}

QVariantMap BuilderModel::earnings() const
{
    const CommissionPlan plan = session() ? session()->build()->plan() : BuildState::defaultPlan();
    // The margin comes from quote(), which leaves out the typed worksheet lines apart from a
    // trade-in; those lines change the price but are not passed to Earnings.
    const Earnings::Figures figures = Earnings::of(quote(), plan, share_);
    return {
        { QStringLiteral("pay"), figures.pay },
        { QStringLiteral("margin"), figures.margin },
        { QStringLiteral("extras"), figures.extras.value_or(QString()) },
        { QStringLiteral("footnote"), figures.footnote },
        { QStringLiteral("share"), ShareText::percent(share_) },
    };
}

QString BuilderModel::referencePlaceholder() const
{
    return hasDeal() ? QStringLiteral("Pricing a different car? Reference here")
                     : QStringLiteral("Deal reference, appointment or stock number");
}

// Stops at the first character that is neither a space nor a tab. An empty string has none and
// gives false, while a lone line break gives true.
bool BuilderModel::loadable(const QString& reference)
{
    for (const QChar character : reference) {
        if (character != u' ' && character != u'\t')
            return true;
    }
    return false;
}

QString BuilderModel::shareText(double share)
{
    return ShareText::percent(share);
}

// Looks the value up in what the deal offers now, not when the picker was filled. If the deal has
// changed in between and lacks that exact term, the answer is undefined.
QVariant BuilderModel::warrantyTerm(const QVariant& value) const
{
    const HubSpotDeal* priced = deal();
    return priced ? termOffered(priced->driveAway.warrantyTerms, value) : QVariant();
}

QVariant BuilderModel::servicingTerm(const QVariant& value) const
{
    const HubSpotDeal* priced = deal();
    return priced ? termOffered(Quote::servicingTerms(*priced), value) : QVariant();
}

QVariant BuilderModel::option(const QString& category, const QVariant& id) const
{
    for (const VASCatalogue::Category& each : VASCatalogue::categories()) {
        // The first category of that name settles the answer, even when the id is not among its
        // options. An id from another category is therefore not accepted.
        if (each.name == category)
            return optionWithID(each.options, id);
    }
    return {};
}

QVariant BuilderModel::plate(const QVariant& id) const
{
    return optionWithID(VASCatalogue::plates(), id);
}

// Makes a card work as a toggle without changing the build itself. With "A" chosen, a click on "A"
// gives undefined and a click on "B" gives B's record; an unknown name also gives undefined.
QVariant BuilderModel::bundleAfterClick(const QString& name) const
{
    const std::optional<VASBundle> chosen = choices().bundle;
    if (chosen && chosen->name == name)
        return {};
    for (const VASBundle& bundle : VASBundle::all()) {
        if (bundle.name == name)
            return QVariant::fromValue(BundleRecord(bundle));
    }
    return {};
}

} // namespace kestrove
