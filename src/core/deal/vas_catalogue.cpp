/*
 * Keeps the price list of value-added options and works out the dealer's margin on each. Options
 * sit in three constant lists: categories, service plans and plates. everything() copies them into
 * one flat list in that order. Each list is a function-local static, built on its first call and
 * then handed out by reference, so callers can hold on to the references.
 */
#include "deal/vas_catalogue.h"

#include <algorithm>

namespace kestrove::VASCatalogue {
namespace {

Option serviceOption(const char* label, double price, double cost)
{
    // The label is decoded as UTF-8 because the plan names contain a middle dot, which is not
    // ASCII.
    return Option(QStringLiteral("Service plan"), QString::fromUtf8(label), price, cost);
}

} // namespace

Option::Option(QString product, QString label, double price, double cost)
    : product(std::move(product)), label(std::move(label)), price(price), cost(cost)
{
}

QString Option::id() const
{
    // The label alone would not say which product it belongs to, so both parts form the id, as in
    // "Tint|Ceramic". Changing either text changes the id.
    return product + QLatin1Char('|') + label;
}

double margin(double price, double cost)
{
    // GST comes off the price before the cost does: 1199 / 1.1 is 1090, less a cost of 300 leaves
    // 790. Black plates would give 450 - 495 = -45, which is raised to 0.
    return std::max(price / gstDivisor - cost, 0.0);
}

double Option::margin() const
{
    // The namespace must be spelled out, since a plain margin here would find this method and not
    // the free function with two parameters.
    return VASCatalogue::margin(price, cost);
}

size_t qHash(const Option& option, size_t seed) noexcept
{
    // Hashes the same four fields that equality compares, so equal options get equal hashes. A new
    // field that takes part in equality may be left out here, but a field must not be hashed
    // unless it is compared.
    return qHashMulti(seed, option.product, option.label, option.price, option.cost);
}

const std::vector<Category>& categories()
{
    static const std::vector<Category> list = [] {
        const auto option = [](const char* product, const char* label, double price, double cost) {
            return Option(QString::fromUtf8(product), QString::fromUtf8(label), price, cost);
        };
        // A category's name is a heading and can differ from the product its options carry:
        // "Scratch & dent" holds options of "Scratch and dent". The product text is the one that
        // VASBundle::products also uses.
        return std::vector<Category> {
            { QStringLiteral("Protection"),
                { option("Exterior", "Exterior protection", 1199, 300),
                    option("Interior", "Interior protection", 899, 70) } },
            { QStringLiteral("Tint"), { option("Tint", "Ceramic", 695, 210) } },
            { QStringLiteral("Dashcam"),
                { option("Dashcam", "Uniden DASHVIEW40R", 799, 323),
                    option("Dashcam", "Uniden DASHVIEW60R", 899, 375) } },
            { QStringLiteral("Scratch & dent"),
                { option("Scratch and dent", "12 months", 549, 155), option("Scratch and dent", "24 months", 649, 260),
                    option("Scratch and dent", "36 months", 949, 360),
                    option("Scratch and dent", "48 months", 1199, 475),
                    option("Scratch and dent", "60 months", 1299, 570) } },
            { QStringLiteral("Detailing"),
                { option("Detailing", "Pro detailing", 400, 100), option("Detailing", "Expert detailing", 800, 250) } },
        };
    }();
    return list;
}

const std::vector<Option>& servicing()
{
    // There is no four-service plan: the plans jump from 36 to 60 months.
    static const std::vector<Option> list {
        serviceOption("1 service · 12 months · cat 1", 399, 150),
        serviceOption("1 service · 12 months · cat 2", 479, 158),
        serviceOption("1 service · 12 months · cat 3", 549, 166),
        serviceOption("1 service · 12 months · cat 4", 629, 178),
        serviceOption("2 services · 24 months · cat 1", 849, 346),
        serviceOption("2 services · 24 months · cat 2", 999, 362),
        serviceOption("2 services · 24 months · cat 3", 1149, 378),
        serviceOption("2 services · 24 months · cat 4", 1249, 402),
        serviceOption("3 services · 36 months · cat 1", 1199, 519),
        serviceOption("3 services · 36 months · cat 2", 1399, 541),
        serviceOption("3 services · 36 months · cat 3", 1599, 564),
        serviceOption("3 services · 36 months · cat 4", 1749, 598),
        serviceOption("5 services · 60 months · cat 1", 1849, 902),
        serviceOption("5 services · 60 months · cat 2", 2149, 938),
        serviceOption("5 services · 60 months · cat 3", 2399, 974),
        serviceOption("5 services · 60 months · cat 4", 2699, 1028),
    };
    return list;
}

const std::vector<Option>& plates()
{
    // Sold at cost: no margin.
    static const std::vector<Option> list {
        Option(QStringLiteral("Accessories"), QStringLiteral("Black plates"), 495, 495),
        Option(QStringLiteral("Accessories"), QStringLiteral("Blue slimline plates"), 240, 240),
    };
    return list;
}

const std::vector<Option>& everything()
{
    // Calling the other lists builds them first if needed, so no order of calls is asked of the
    // user. The result holds 12 category options, 16 service plans and 2 plates, 30 in all. They
    // are copies, equal in value to the originals but at other addresses.
    static const std::vector<Option> list = [] {
        std::vector<Option> all;
        for (const Category& category : categories())
            all.insert(all.end(), category.options.begin(), category.options.end());
        all.insert(all.end(), servicing().begin(), servicing().end());
        all.insert(all.end(), plates().begin(), plates().end());
        return all;
    }();
    return list;
}

} // namespace kestrove::VASCatalogue
