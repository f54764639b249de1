/*
 * Writes an extra as one line of text, stores it as JSON and reads it back, and holds two fixed
 * lists of names. The JSON reader and writer share the keys "name", "detail", "price" and
 * "bundle", so a key changed in one must change in the other, or extras already stored stop
 * reading back. The one-line text is built for reading and nothing here parses it. Both lists are
 * built on first use and handed out by reference, so callers share one copy.
 */
#include "hubspot/deal_extras.h"

#include "support/money_text.h"
#include "support/stored_json.h"

namespace kestrove {

DealExtras::Extra::Extra(
    QString name, std::optional<QString> detail, std::optional<double> price, std::optional<QString> bundle)
    : name(std::move(name)), detail(std::move(detail)), price(price), bundle(std::move(bundle))
{
}

// An extra named "Tint" with detail "Dark", no price and bundle "Gold" gives "Tint — Dark · in
// Gold". With a price of 300 the bundle gives way to the text of dollarText(300), so a line never
// shows both.
QString DealExtras::Extra::line() const
{
    QString text = name;
    if (detail && !detail->isEmpty())
        text += QStringLiteral(" — ") + *detail;
    // Zero, a negative price and NaN all fail this test and count as no price, so the bundle is
    // named instead when there is one.
    if (price && *price > 0)
        text += QStringLiteral(" · ") + dollarText(*price);
    else if (bundle && !bundle->isEmpty())
        text += QStringLiteral(" · in ") + *bundle;
    return text;
}

DealExtras::Extra DealExtras::Extra::fromJson(const QJsonObject& object)
{
    // The arguments follow the constructor's order. Detail and bundle have the same type, so
    // swapping them would still compile.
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

const QStringList& DealExtras::catalogue()
{
    static const QStringList names { QStringLiteral("Warranty"), QStringLiteral("Platinum"),
        QStringLiteral("Service plan"), QStringLiteral("Exterior"), QStringLiteral("Interior"), QStringLiteral("Tint"),
        QStringLiteral("Scratch and dent"), QStringLiteral("Roadside"), QStringLiteral("Dashcam"),
        QStringLiteral("Detailing"), QStringLiteral("CarPlay"), QStringLiteral("Accessories") };
    return names;
}

const QStringList& DealExtras::properties()
{
    // The lambda runs once, on the first call; later calls get the finished list.
    static const QStringList names = [] {
        QStringList list;
        // The names are plain ASCII, which the Latin-1 view below relies on. Runs of underscores,
        // as in "scratch___dent_membership_opted", are part of the names.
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
