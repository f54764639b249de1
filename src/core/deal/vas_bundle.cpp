/*
 * Holds the fixed list of value-added bundles and derives their margin, saving and product names.
 * The margin comes from the same formula as for single options in VASCatalogue. Products are not
 * stored: they are recognised by words in the display contents, so rewording a content line can
 * change what products() returns.
 */
#include "deal/vas_bundle.h"

#include "deal/deal_extras.h"
#include "deal/vas_catalogue.h"

#include <QSet>

#include <algorithm>

namespace kestrove {

VASBundle::VASBundle(QString name, QStringList contents, double price, double separately, double cost, bool recommended)
    : name(std::move(name)), contents(std::move(contents)), price(price), separately(separately),
      recommended(recommended), cost(cost)
{
}

double VASBundle::margin() const
{
    return VASCatalogue::margin(price, cost);
}

double VASBundle::saves() const
{
    // Lumen Pack saves 1494 - 1099 = 395. A bundle dearer than its parts shows 0, not a negative
    // saving.
    return std::max(separately - price, 0.0);
}

QStringList VASBundle::products() const
{
    // A set, because two contents may name the same product and each should be listed once.
    QSet<QString> named;
    for (const QString& content : contents) {
        const QString text = content.toLower();
        // "protection" alone counts as exterior.
        if (text.contains(QLatin1String("interior")))
            named.insert(QStringLiteral("Interior"));
        // The tests are independent and not an else chain, since one line can name two products:
        // "Interior & exterior protection" adds both.
        if (text.contains(QLatin1String("exterior")) || text.contains(QLatin1String("protection")))
            named.insert(QStringLiteral("Exterior"));
        if (text.contains(QLatin1String("tint")))
            named.insert(QStringLiteral("Tint"));
        if (text.contains(QLatin1String("dash")))
            named.insert(QStringLiteral("Dashcam"));
        if (text.contains(QLatin1String("schmick")) || text.contains(QLatin1String("scratch")))
            named.insert(QStringLiteral("Scratch and dent"));
    }
    QStringList products;
    // Walking the catalogue gives its order whatever the order of the contents, and a name must be
    // spelled as the catalogue spells it to come through.
    for (const QString& product : DealExtras::catalogue()) {
        if (named.contains(product))
            products << product;
    }
    return products;
}

const std::vector<VASBundle>& VASBundle::all()
{
    static const std::vector<VASBundle> list = [] {
        const QString dashcam40 = QStringLiteral("Dashcam 40R");
        const QString dashcam60 = QStringLiteral("Dashcam 60R");
        const QString tint = QStringLiteral("Ceramic tint");
        const QString exterior = QStringLiteral("Exterior protection");
        const QString both = QStringLiteral("Interior & exterior protection");
        // The three numbers are price, separately and cost, in the constructor's order, which
        // differs from the order of the fields.
        return std::vector<VASBundle> {
            { QStringLiteral("Lumen Pack"), { dashcam40, tint }, 1099, 1494, 533, false },
            { QStringLiteral("Harbor Shield"), { dashcam60, tint }, 1179, 1594, 585, false },
            { QStringLiteral("Cobalt Armor"), { exterior, tint }, 1399, 1894, 510, false },
            { QStringLiteral("Fullcover Shield"), { both }, 1649, 2098, 370, false },
            { QStringLiteral("Summit Armor"), { both, tint }, 2099, 2793, 580, false },
            { QStringLiteral("Harbor Plus"), { both, tint, dashcam40 }, 2499, 3592, 903, true },
            { QStringLiteral("Apex Secure+"), { both, tint }, 3099, 4541, 1263, false },
        };
    }();
    return list;
}

} // namespace kestrove
