// The finance record of a deal: reading, classifying, showing and storing it.

#include "deal/crm_property_readers.h"
#include "deal/deal_extras.h"
#include "deal/finance_shape_note.h"

#include "support/money_text.h"
#include "support/stored_json.h"

#include <array>

namespace kestrove {
namespace {

using Kind = DealExtras::Finance::Kind;

struct KindName {
    Kind kind;
    QLatin1StringView name;
};

// Both directions of the JSON go through this table: kindText() takes the name from it and
// Finance::fromJson() looks the name up in it. Changing a name makes records already stored under
// the old one fail to load.
constexpr std::array kindNames { KindName { Kind::inHouse, QLatin1StringView("inHouse") },
    KindName { Kind::bringYourOwn, QLatin1StringView("bringYourOwn") },
    KindName { Kind::cash, QLatin1StringView("cash") }, KindName { Kind::unknown, QLatin1StringView("unknown") } };

QString kindText(Kind kind)
{
    for (const KindName& entry : kindNames) {
        if (entry.kind == kind)
            return entry.name;
    }
    return QStringLiteral("unknown");
}

// An absent text and an empty one count the same here; a text of spaces alone counts as filled.
bool isEmptyText(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

bool isAboveZero(const std::optional<double>& amount)
{
    return amount && *amount > 0;
}

} // namespace

// The repayment wins over the loan amount: with a repayment of 189 and a loan of 25000 only "$189"
// is shown, followed by the lower-cased frequency. Missing parts are skipped, so an empty record
// gives an empty line.
QString DealExtras::Finance::line() const
{
    QStringList parts;
    if (!isEmptyText(lender))
        parts.append(*lender);
    if (isAboveZero(repayment)) {
        QString amount = dollarText(*repayment);
        if (frequency)
            amount += u' ' + frequency->toLower();
        parts.append(amount);
    } else if (isAboveZero(loanAmount)) {
        parts.append(dollarText(*loanAmount) + QStringLiteral(" loan"));
    }
    if (!isEmptyText(status))
        parts.append(*status);
    return parts.join(QStringLiteral(" · "));
}

DealExtras::Finance DealExtras::Finance::fromJson(const QJsonObject& object)
{
    Finance finance;
    const QString kind = StoredJson::required<QString>(object, QStringLiteral("kind"));
    const auto known
        = std::find_if(kindNames.begin(), kindNames.end(), [&](const KindName& entry) { return entry.name == kind; });
    // A name outside the table is rejected rather than read as Kind::unknown, and the comparison
    // is case-sensitive: "Cash" fails where "cash" loads.
    if (known == kindNames.end())
        throw StoredJson::FormatError(QStringLiteral("\"kind\" is not a finance kind"));
    finance.kind = known->kind;
    finance.type = StoredJson::optional<QString>(object, QStringLiteral("type"));
    finance.broker = StoredJson::optional<QString>(object, QStringLiteral("broker"));
    finance.channel = StoredJson::optional<QString>(object, QStringLiteral("channel"));
    finance.lender = StoredJson::optional<QString>(object, QStringLiteral("lender"));
    finance.status = StoredJson::optional<QString>(object, QStringLiteral("status"));
    finance.loanAmount = StoredJson::optional<double>(object, QStringLiteral("loanAmount"));
    finance.repayment = StoredJson::optional<double>(object, QStringLiteral("repayment"));
    finance.frequency = StoredJson::optional<QString>(object, QStringLiteral("frequency"));
    return finance;
}

QJsonObject DealExtras::Finance::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("kind"), kindText(kind));
    StoredJson::put(object, QStringLiteral("type"), type);
    StoredJson::put(object, QStringLiteral("broker"), broker);
    StoredJson::put(object, QStringLiteral("channel"), channel);
    StoredJson::put(object, QStringLiteral("lender"), lender);
    StoredJson::put(object, QStringLiteral("status"), status);
    StoredJson::put(object, QStringLiteral("loanAmount"), loanAmount);
    StoredJson::put(object, QStringLiteral("repayment"), repayment);
    StoredJson::put(object, QStringLiteral("frequency"), frequency);
    return object;
}

// The order here is the order of the parts in the shape line, so reordering makes known shapes
// count as new. Loan and repayment amounts are not listed, so deals that differ only in those
// share a line.
const QStringList& DealExtras::financeFields()
{
    static const QStringList fields { QStringLiteral("finance_type"), QStringLiteral("payment_mode"),
        QStringLiteral("payment_mode_at_time_of_disposition"), QStringLiteral("in_house_finance_status"),
        QStringLiteral("customer_finance_status"), QStringLiteral("customer_finance_provider"),
        QStringLiteral("byo_lender"), QStringLiteral("byo_channel"), QStringLiteral("byof_broker_name"),
        QStringLiteral("selected_byof_vendor"), QStringLiteral("selected_lender_name") };
    return fields;
}

DealExtras::Finance DealExtras::readFinance(const QJsonObject& properties)
{
    using namespace CrmProperties;
    Finance finance;
    finance.type = text(properties, QStringLiteral("finance_type"));
    // Provisional: financeKind() needs the selected lender as evidence, and the lender may be
    // replaced once the kind is known.
    finance.lender = text(properties, QStringLiteral("selected_lender_name"));
    finance.status = firstText(
        properties, { QStringLiteral("in_house_finance_status"), QStringLiteral("customer_finance_status") });
    finance.loanAmount = firstNumber(properties, { QStringLiteral("loan_amount") });
    finance.repayment = firstNumber(properties, { QStringLiteral("selected_repayment_amount") });
    finance.frequency = text(properties, QStringLiteral("selected_repayment_frequency"));
    finance.broker
        = firstText(properties, { QStringLiteral("byof_broker_name"), QStringLiteral("selected_byof_vendor") });
    finance.channel = text(properties, QStringLiteral("byo_channel"));
    // The CRM's "NA" (and "NA - ...") placeholders mean no channel; only the capitals are one.
    if (finance.channel && finance.channel->startsWith(QLatin1StringView("NA")))
        finance.channel.reset();

    const auto payment = firstText(
        properties, { QStringLiteral("payment_mode_at_time_of_disposition"), QStringLiteral("payment_mode") });
    const auto customerProvider = text(properties, QStringLiteral("customer_finance_provider"));
    // Must run before the lender is replaced below. financeKind() compares the selected lender
    // with the provider, and a lender already overwritten with byo_lender would always match it.
    finance.kind = financeKind(finance, payment, text(properties, QStringLiteral("byo_lender")), customerProvider);

    // A customer's own finance is shown under the customer's provider, so the selected lender is
    // dropped here even when none of these four properties is filled.
    if (finance.kind == Finance::Kind::bringYourOwn) {
        finance.lender = firstText(properties,
            { QStringLiteral("byo_lender"), QStringLiteral("customer_finance_provider"),
                QStringLiteral("byof_broker_name"), QStringLiteral("selected_byof_vendor") });
    } else if (!finance.lender) {
        // Applies to cash and unknown deals too, not only to in-house ones.
        finance.lender = customerProvider;
    }

    noteFinanceFields(properties);
    return finance;
}

// Evidence is tried from strongest to weakest: finance type, payment mode, status, then providers,
// amounts, lender and channel. The first rule that matches decides, and a text with none of the
// expected words falls through to the next. A payment of "Cash" with a status of "Approved" is
// therefore cash.
DealExtras::Finance::Kind DealExtras::financeKind(const Finance& finance, const std::optional<QString>& payment,
    const std::optional<QString>& byoLender, const std::optional<QString>& customerProvider)
{
    if (!isEmptyText(finance.type)) {
        const QString type = finance.type->toLower();
        // Tested before "finance" because a type such as "BYO Finance" contains both words and
        // would otherwise come out as in-house.
        if (type.contains(QLatin1StringView("byo")))
            return Kind::bringYourOwn;
        if (type.contains(QLatin1StringView("cash")) || type.contains(QLatin1StringView("fully paid")))
            return Kind::cash;
        if (type.contains(QLatin1StringView("lendro")) || type.contains(QLatin1StringView("finance")))
            return Kind::inHouse;
    }

    if (!isEmptyText(payment)) {
        const QString mode = payment->toLower();
        // Unlike in the type, "byo" counts only at the start, and "finance" is tested ahead of
        // "cash": "cash and finance" is in-house as a payment mode but cash as a type.
        if (mode.startsWith(QLatin1StringView("byo")))
            return Kind::bringYourOwn;
        if (mode.contains(QLatin1StringView("finance")))
            return Kind::inHouse;
        if (mode.contains(QLatin1StringView("cash")))
            return Kind::cash;
    }

    if (!isEmptyText(finance.status)) {
        const QString status = finance.status->toLower();
        // These two are compared as whole texts and say nothing about the kind, so the later
        // evidence decides; any other filled status means in-house.
        if (status != QLatin1StringView("unknown") && status != QLatin1StringView("not approved"))
            return Kind::inHouse;
    }

    const bool amounts = isAboveZero(finance.loanAmount) || isAboveZero(finance.repayment);
    std::optional<QString> provider;
    // The order is the priority: the first filled name is the only one judged, even if a later one
    // would lead to another kind.
    for (const auto* candidate : { &byoLender, &customerProvider, &finance.broker }) {
        if (!isEmptyText(*candidate)) {
            provider = *candidate;
            break;
        }
    }
    if (provider) {
        // An outside provider settles it even when amounts are recorded: "Acme" with a loan of
        // 25000 is still bringYourOwn.
        if (!isOurs(*provider))
            return Kind::bringYourOwn;
        // The dealership's own name is not enough by itself. "Lendro" alone stays unknown, while
        // "Lendro" with a loan of 25000, or with "Acme" as the selected lender, is in-house. A
        // lender that merely repeats the provider, as "In-House" does "inhouse", adds nothing.
        const bool otherLender = !isEmptyText(finance.lender) && !isSame(*finance.lender, *provider);
        if (amounts || !isEmptyText(finance.channel) || !isEmptyText(finance.type) || otherLender)
            return Kind::inHouse;
        return Kind::unknown;
    }
    if (amounts || !isEmptyText(finance.lender))
        return Kind::inHouse;
    // Reached only when no provider, amount or lender is filled. A channel then points to the
    // customer's own finance, whereas beside our own provider name it supports in-house.
    if (!isEmptyText(finance.channel))
        return Kind::bringYourOwn;
    return Kind::unknown;
}

bool DealExtras::isOurs(const QString& text)
{
    // Each word must be lower case with letters and digits only, since it is searched for in
    // flattened text; "in-house" with its hyphen could never match. A word also matches inside a
    // longer name.
    static const std::array ownWords { QLatin1StringView("halvane"), QLatin1StringView("lendro"),
        QLatin1StringView("inhouse"), QLatin1StringView("inhf"), QLatin1StringView("hvn") };
    const QString flat = flattened(text);
    return std::any_of(
        ownWords.begin(), ownWords.end(), [&](QLatin1StringView word) { return flat.contains(word); });
}

QString DealExtras::flattened(const QString& text)
{
    QString kept;
    // Walks whole code points, because a letter outside the basic plane is two UTF-16 units and
    // neither half would pass the letter test.
    for (const char32_t c : text.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            kept.append(QString::fromUcs4(&c, 1));
    }
    return kept;
}

bool DealExtras::isSame(const QString& a, const QString& b)
{
    // Texts without a letter or number all flatten to nothing, so "-" equals an empty text.
    return flattened(a) == flattened(b);
}

void DealExtras::noteFinanceFields(const QJsonObject& properties)
{
    // Built before the lock: only the set lookup and a new line's write are serialised.
    QStringList parts;
    for (const QString& name : financeFields()) {
        // Unfilled properties leave no part, and a deal with none filled passes an empty line on,
        // which note() handles.
        if (const auto value = CrmProperties::text(properties, name))
            parts.append(name + u'=' + *value);
    }
    FinanceShapeNote::shared().note(parts.join(QStringLiteral("  ")));
}

} // namespace kestrove
