/*
 * Turns a CRM deal's raw properties into the list of products sold with it, together with the
 * bundle, payment and finance details, and words them for display. read() gathers products from a
 * fixed table first and from the bundle's title second, keeps one per name and sorts them in
 * catalogue order. Names tie the parts together: the table, the bundle rules and catalogue() must
 * spell a product identically, since duplicates, sorting and notSold() all compare names exactly.
 * The JSON pair stores the finished result, so loading it does not interpret CRM properties again.
 */
#include "deal/deal_extras.h"

#include "deal/crm_property_readers.h"

#include "support/money_text.h"
#include "support/stored_json.h"

#include <QSet>

#include <algorithm>

namespace kestrove {
namespace {

// One product as the CRM records it: sold when either flag is opted.
struct ProductRow {
    QString name;
    // Any text outside the "no" words of opted() counts as sold, so a flag is not limited to yes
    // or no.
    QString optedProperty;
    QString manualSaleProperty; // empty when the product has none
    // In order of preference: the first property with text that is not blank becomes the detail.
    QStringList detailProperties;
    // In order of preference: the first property with a number above 0 becomes the price, so a 0
    // in one falls through to the next.
    QStringList priceProperties;
};

// Row order matters where two rows share a name. Both detailing rows are called "Detailing", and
// read() keeps the earlier one, so premium must stay above pro.
const std::vector<ProductRow>& productTable()
{
    static const std::vector<ProductRow> rows {
        { "Warranty", "extended_warranty_opted", {}, { "extended_warranty_plan_new" }, { "extended_warranty_amount" } },
        { "Platinum", "platinum_cover_bundle_opted", {}, { "platinum_cover_bundle_duration" },
            { "platinum_cover_bundle_price" } },
        { "Service plan", "servicing_opted", "servicing_manual_sale",
            { "service_duration_years", "service_opted_duration__months_", "number_of_services" },
            { "servicing_price" } },
        { "Exterior", "exterior_protection_opted", "exterior_protection_manual_sale", { "exterior_protection_type_be" },
            { "exterior_protection_price" } },
        { "Interior", "interior_protection_opted", "interior_protection_manual_sale",
            { "interior_protection_type_be", "interior_protection_type" }, { "interior_protection_price" } },
        { "Tint", "tinting_opted", "tint_manual_sale", { "type_of_tint_be" }, { "tinting_price_be", "tinting_price" } },
        { "Scratch and dent", "scratch___dent_membership_opted", "scratch___dent_membership_manual_sale",
            { "scratch___dent_membership_duration_be" }, { "scratch___dent_membership_price" } },
        { "Roadside", "rsa_opted", "rsa_manual_sale", { "rsa_duration_be" }, { "rsa_price" } },
        { "Dashcam", "dashcam_opted", "dashcam_manual_sale", { "dashcam_type_be" }, { "dashcam_price" } },
        { "Detailing", "premium_detailing_opted", {}, { "premium_detailing_type" }, { "premium_detailing_price" } },
        { "Detailing", "pro_detailing_opted", "pro_detailing_manual_sale", { "type_of_pro_detailing" },
            { "pro_detailing_price" } },
        { "CarPlay", "carplay_device_opted", {}, { "carplay_device_type" }, { "carplay_device_price" } },
        { "Accessories", "other_accessories_opted", {}, { "other_accessories_description" },
            { "other_accessories_price", "other_accessories_cost__incl__gst_" } },
    };
    return rows;
}

// The position in catalogue() serves as the sort key. A name outside the catalogue, such as an
// unrecognised bundle piece, gets 99, which places it after the 12 listed products.
qsizetype rank(const QString& name)
{
    const qsizetype index = DealExtras::catalogue().indexOf(name);
    return index < 0 ? 99 : index;
}

// The catalogue products a bundle piece names, by the first rule that matches.
QStringList productsNamed(const QString& piece)
{
    // The words tested below are in lower case and compared as they are, so the piece has to be
    // lowered first.
    const QString lower = piece.toLower();
    const auto has = [&](const char* word) { return lower.contains(QLatin1StringView(word)); };
    // This has to come before the single rules: "Interior & exterior protection" would otherwise
    // stop at the exterior rule and lose the interior product.
    if (has("interior") && has("exterior"))
        return { QStringLiteral("Exterior"), QStringLiteral("Interior") };
    if (has("exterior") || has("paint"))
        return { QStringLiteral("Exterior") };
    if (has("interior"))
        return { QStringLiteral("Interior") };
    if (has("tint"))
        return { QStringLiteral("Tint") };
    if (has("scratch") || has("schmick"))
        return { QStringLiteral("Scratch and dent") };
    if (has("dash"))
        return { QStringLiteral("Dashcam") };
    if (has("rsa") || has("roadside"))
        return { QStringLiteral("Roadside") };
    // The shortened word covers both "service" and "servicing".
    if (has("servic"))
        return { QStringLiteral("Service plan") };
    if (has("warrant"))
        return { QStringLiteral("Warranty") };
    if (has("carplay"))
        return { QStringLiteral("CarPlay") };
    // An unrecognised piece becomes a product under its own text, so nothing listed in a bundle is
    // dropped. "Platinum" and "Detailing" have no rule above and match the catalogue only when
    // spelled exactly so.
    return { piece };
}

// Strips punctuation from both ends only, so "(tint)," becomes "tint" while a mark inside a word
// stays. A word made of punctuation alone comes back empty.
QString withoutOuterPunctuation(const QString& word)
{
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end && word[start].isPunct())
        ++start;
    while (end > start && word[end - 1].isPunct())
        --end;
    return word.mid(start, end - start);
}

// Tells whether a word only names a product or joins names, and so says nothing about the variant
// sold.
bool isFiller(const QString& word)
{
    static const QSet<QString> fillers { "hydro", "ceramic", "exterior", "interior", "protection", "protect", "dash",
        "cam", "camera", "scratch", "dent", "tint", "tinting", "membership", "servicing", "service", "plan", "warranty",
        "rsa", "roadside", "carplay", "schmick", "&", "and", "the" };
    const QString lower = word.toLower();
    // The word is tried whole first because stripping "&" would leave nothing to find; the second
    // try catches forms such as "tint,".
    return fillers.contains(lower) || fillers.contains(withoutOuterPunctuation(lower));
}

} // namespace

DealExtras::Extra::Extra(
    QString name, std::optional<QString> detail, std::optional<double> price, std::optional<QString> bundle)
    : name(std::move(name)), detail(std::move(detail)), price(price), bundle(std::move(bundle))
{
}

// Builds the display line from the parts that are present. A price above 0 takes the place of the
// bundle's name, so an unpriced "Tint" with detail "dark" from "Shield Pack" reads "Tint — dark ·
// in Shield Pack".
QString DealExtras::Extra::line() const
{
    QString text = name;
    if (detail && !detail->isEmpty())
        text += QStringLiteral(" — ") + *detail;
    if (price && *price > 0)
        text += QStringLiteral(" · ") + dollarText(*price);
    else if (bundle && !bundle->isEmpty())
        text += QStringLiteral(" · in ") + *bundle;
    return text;
}

DealExtras::Extra DealExtras::Extra::fromJson(const QJsonObject& object)
{
    return Extra(StoredJson::required<QString>(object, QStringLiteral("name")),
        StoredJson::optional<QString>(object, QStringLiteral("detail")),
        StoredJson::optional<double>(object, QStringLiteral("price")),
        StoredJson::optional<QString>(object, QStringLiteral("bundle")));
}

QJsonObject DealExtras::Extra::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("name"), name);
    StoredJson::put(object, QStringLiteral("detail"), detail);
    StoredJson::put(object, QStringLiteral("price"), price);
    StoredJson::put(object, QStringLiteral("bundle"), bundle);
    return object;
}

DealExtras DealExtras::read(const QJsonObject& properties)
{
    using namespace CrmProperties;
    DealExtras extras;

    // Collects candidates in order of precedence, duplicates included: table rows first, bundle
    // contents after them. The pass over `seen` below relies on this order.
    std::vector<Extra> working;
    for (const ProductRow& row : productTable()) {
        const bool sold = opted(properties, row.optedProperty)
            || (!row.manualSaleProperty.isEmpty() && opted(properties, row.manualSaleProperty));
        if (sold) {
            working.emplace_back(row.name, firstText(properties, row.detailProperties),
                firstNumber(properties, row.priceProperties), std::nullopt);
        }
    }

    // Either flag is enough. Without one, the bundle's title, price and contents are all ignored,
    // even when those properties are filled in.
    if (opted(properties, QStringLiteral("bundle_opted")) || opted(properties, QStringLiteral("bundle_manual_sale"))) {
        const auto title = firstText(properties, { QStringLiteral("bundle_type"), QStringLiteral("bundle_type_be") });
        if (title)
            extras.bundleName = bundleTitle(*title);
        // A bundle may be given away: its price is kept even when it is 0.
        extras.bundlePrice = number(properties, QStringLiteral("bundle_price"));
        // With no title there are no contents, but the price read above is still kept. The
        // products come back without a bundle name, so it is set here on each one.
        for (Extra& content : bundled(title.value_or(QString()))) {
            content.bundle = extras.bundleName;
            working.push_back(std::move(content));
        }
    }

    // One product per name, the first wins: premium detailing over pro, a product sold on its
    // own over the same product inside the bundle.
    QSet<QString> seen;
    for (Extra& extra : working) {
        if (seen.contains(extra.name))
            continue;
        // The name must be recorded before the move on the next line, which may leave `extra`
        // without it.
        seen.insert(extra.name);
        extras.sold.push_back(std::move(extra));
    }
    // Stability matters for names outside the catalogue: they all share one rank and so keep the
    // order in which the bundle listed them.
    std::stable_sort(extras.sold.begin(), extras.sold.end(),
        [](const Extra& a, const Extra& b) { return rank(a.name) < rank(b.name); });

    extras.finance = readFinance(properties);
    extras.total = number(properties, QStringLiteral("total_vas_price"));
    extras.notSoldReason = text(properties, QStringLiteral("reason_for_not_selling_ewvas"));
    // The payment mode recorded at disposition is preferred, and the plain one is used only when
    // that is absent or blank.
    extras.payment = firstText(
        properties, { QStringLiteral("payment_mode_at_time_of_disposition"), QStringLiteral("payment_mode") });
    return extras;
}

// Lists the catalogue names with no match in `sold`, in catalogue order. A product that came
// inside a bundle counts as sold, and names outside the catalogue have no effect.
QStringList DealExtras::notSold() const
{
    QStringList names;
    for (const QString& name : catalogue()) {
        const bool isSold
            = std::any_of(sold.begin(), sold.end(), [&](const Extra& extra) { return extra.name == name; });
        if (!isSold)
            names.append(name);
    }
    return names;
}

// Only products and payment count. A total, a reason for not selling, a finance record or a bundle
// title that lists no contents still leaves the result empty.
bool DealExtras::isEmpty() const
{
    return sold.empty() && !payment;
}

// Chooses the wording by the kind of finance and falls back to the CRM's payment text where the
// kind is cash or unknown. The result is empty only for an unknown kind with no payment text to
// show.
QString DealExtras::paymentSummary() const
{
    switch (finance.kind) {
    case Finance::Kind::inHouse: {
        const QString line = finance.line();
        return line.isEmpty() ? QStringLiteral("In-house finance") : line;
    }
    case Finance::Kind::bringYourOwn: {
        QStringList parts { QStringLiteral("Customer's own finance") };
        if (finance.lender && !finance.lender->isEmpty()) {
            // When broker and lender are the same name, ignoring case, the name is shown once as
            // the broker. When they differ, only the lender is shown.
            const bool brokered = finance.broker && finance.broker->compare(*finance.lender, Qt::CaseInsensitive) == 0;
            parts.append(brokered ? QStringLiteral("brokered by ") + *finance.lender : *finance.lender);
        }
        if (finance.channel && !finance.channel->isEmpty())
            parts.append(*finance.channel);
        return parts.join(QStringLiteral(" · "));
    }
    case Finance::Kind::cash:
        // The CRM's own payment text goes before the plain word, as it may say more.
        return payment.value_or(QStringLiteral("Cash"));
    case Finance::Kind::unknown:
        break;
    }
    return payment.value_or(QString());
}

// Only `sold` and `finance` are read as required; the other values are optional, matching members
// that read() may leave unset. The keys must stay the same as in toJson().
DealExtras DealExtras::fromJson(const QJsonObject& object)
{
    DealExtras extras;
    extras.sold = StoredJson::required<std::vector<Extra>>(object, QStringLiteral("sold"));
    extras.payment = StoredJson::optional<QString>(object, QStringLiteral("payment"));
    extras.bundleName = StoredJson::optional<QString>(object, QStringLiteral("bundleName"));
    extras.bundlePrice = StoredJson::optional<double>(object, QStringLiteral("bundlePrice"));
    extras.total = StoredJson::optional<double>(object, QStringLiteral("total"));
    extras.notSoldReason = StoredJson::optional<QString>(object, QStringLiteral("notSoldReason"));
    extras.finance = StoredJson::required<Finance>(object, QStringLiteral("finance"));
    return extras;
}

QJsonObject DealExtras::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("sold"), sold);
    StoredJson::put(object, QStringLiteral("payment"), payment);
    StoredJson::put(object, QStringLiteral("bundleName"), bundleName);
    StoredJson::put(object, QStringLiteral("bundlePrice"), bundlePrice);
    StoredJson::put(object, QStringLiteral("total"), total);
    StoredJson::put(object, QStringLiteral("notSoldReason"), notSoldReason);
    StoredJson::put(object, QStringLiteral("finance"), finance);
    return object;
}

// The part before the first bracket: "Shield Pack (Tint, Dashcam)" gives "Shield Pack". Without a
// bracket indexOf() gives -1, and left() then returns the whole text.
QString DealExtras::bundleTitle(const QString& title)
{
    return title.left(title.indexOf(u'(')).trimmed();
}

// Reads the products listed in the title's brackets. "Shield Pack (Ceramic tint 3 years +
// Dashcam)" gives Tint with detail "3 years" and Dashcam without detail. None has a price, since
// the title holds only names.
std::vector<DealExtras::Extra> DealExtras::bundled(const QString& title)
{
    const qsizetype open = title.indexOf(u'(');
    // Searching for the last bracket keeps inner pairs whole: "(Tint (dark), Dashcam)" splits into
    // "Tint (dark)" and "Dashcam".
    const qsizetype close = title.lastIndexOf(u')');
    // Covers a title with no opening bracket, one never closed, and one whose last closing bracket
    // comes before the opening one.
    if (open < 0 || close <= open)
        return {};
    QString contents = title.mid(open + 1, close - open - 1);
    std::vector<Extra> products;
    for (const QString& piece : contents.replace(u'+', u',').split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        // One piece can name two products, and both then carry the same qualifier.
        for (const QString& name : productsNamed(trimmed))
            products.emplace_back(name, qualifier(trimmed), std::nullopt, std::nullopt);
    }
    return products;
}

// Keeps the words that are not filler, in their order and with their punctuation: "Ceramic tint 3
// years" gives "3 years", while "Dash cam" gives nothing.
std::optional<QString> DealExtras::qualifier(const QString& piece)
{
    QStringList kept;
    for (const QString& word : QString(piece).replace(u'\t', u' ').split(u' ', Qt::SkipEmptyParts)) {
        if (!isFiller(word))
            kept.append(word);
    }
    // The split knows only the plain space and the tab. Other blanks, such as a no-break space,
    // can survive as words, and must not make a qualifier on their own.
    const QString joined = CrmProperties::trimmedBlanks(kept.join(u' '));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

// The order here decides both the sorting of sold products and the order of notSold(). A new name
// needs the same spelling in productTable() or productsNamed() before it can match a sale.
const QStringList& DealExtras::catalogue()
{
    static const QStringList names { QStringLiteral("Warranty"), QStringLiteral("Platinum"),
        QStringLiteral("Service plan"), QStringLiteral("Exterior"), QStringLiteral("Interior"), QStringLiteral("Tint"),
        QStringLiteral("Scratch and dent"), QStringLiteral("Roadside"), QStringLiteral("Dashcam"),
        QStringLiteral("Detailing"), QStringLiteral("CarPlay"), QStringLiteral("Accessories") };
    return names;
}

// Holds every property named in productTable() and read(), along with the finance ones. The names
// are repeated by hand, so a property added there has to be added here too. The list is built
// once, on the first call.
const QStringList& DealExtras::properties()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char* name :
            { "ewvas_sold", "total_vas_price", "reason_for_not_selling_ewvas", "payment_mode",
                "payment_mode_at_time_of_disposition", "finance_type", "in_house_finance_status",
                "customer_finance_status", "customer_finance_provider", "byo_lender", "selected_lender_name",
                "byof_broker_name", "selected_byof_vendor", "byo_channel", "byof_interest_rate", "loan_amount",
                "selected_repayment_amount", "selected_repayment_frequency", "extended_warranty_opted",
                "extended_warranty_plan_new", "extended_warranty_amount", "platinum_cover_bundle_opted",
                "platinum_cover_bundle_price", "platinum_cover_bundle_duration", "servicing_opted", "servicing_price",
                "service_duration_years", "service_opted_duration__months_", "number_of_services",
                "servicing_manual_sale", "bundle_manual_sale", "dashcam_manual_sale", "exterior_protection_manual_sale",
                "interior_protection_manual_sale", "pro_detailing_manual_sale", "rsa_manual_sale",
                "scratch___dent_membership_manual_sale", "tint_manual_sale", "exterior_protection_opted",
                "exterior_protection_price", "exterior_protection_type_be", "interior_protection_opted",
                "interior_protection_price", "interior_protection_type_be", "interior_protection_type", "tinting_opted",
                "tinting_price_be", "tinting_price", "type_of_tint_be", "scratch___dent_membership_opted",
                "scratch___dent_membership_price", "scratch___dent_membership_duration_be", "rsa_opted", "rsa_price",
                "rsa_duration_be", "dashcam_opted", "dashcam_price", "dashcam_type_be", "premium_detailing_opted",
                "premium_detailing_price", "premium_detailing_type", "pro_detailing_opted", "pro_detailing_price",
                "type_of_pro_detailing", "carplay_device_opted", "carplay_device_price", "carplay_device_type",
                "other_accessories_opted", "other_accessories_price", "other_accessories_cost__incl__gst_",
                "other_accessories_description", "bundle_opted", "bundle_type", "bundle_type_be", "bundle_price" })
            list.append(QLatin1StringView(name));
        return list;
    }();
    return names;
}

} // namespace kestrove
