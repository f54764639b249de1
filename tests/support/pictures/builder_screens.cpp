// The deal builder's states: on its own page empty with a problem, pricing the demo deal with
// every section in use (its top and its end), the earnings popover, three cars compared, and
// under the record page with and without a deal.

#include "pictures.h"

#include "session_view_model.h"
#include "stage.h"

#include "deal/vas_bundle.h"
#include "deal/vas_catalogue.h"

#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <initializer_list>

namespace kestrove::Pictures {

namespace {

QQuickWindow* builderPage(Scene& scene)
{
    QQuickWindow* window = scene.tool(QStringLiteral("deal"));
    return Scene::waitFor([&] { return scene.page() != nullptr; }) ? window : nullptr;
}

bool load(Scene& scene, const QString& reference, bool comparing)
{
    SessionViewModel& session = scene.session();
    QCoro::waitFor(session.loadBuilderDeal(reference, comparing));
    return !session.build()->builderLoading();
}

// Whether anything shown under `item` still moves: the builder's rolling figures and springing
// total card say so.
bool moving(QQuickItem* item)
{
    if (!item || !item->isVisible())
        return false;
    if (item->property("rolling").toBool())
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::ranges::any_of(children, moving);
}

// The window once its figures have rolled into place and its cards stopped springing.
QQuickWindow* still(QQuickWindow* window)
{
    if (!window || !Scene::waitFor([window] { return !moving(window->contentItem()); }))
        return nullptr;
    return window;
}

// Lays out `item` and everything under it now, the innermost layouts first, rather than at the
// next frame: what the pictures read of positions and sizes is then final.
void layOut(QQuickItem* item)
{
    if (!item)
        return;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        layOut(child);
    item->ensurePolished();
}

// The scroll of `flick` with `item` at the top (or as near as its end allows), `above` higher.
bool scrollTo(QQuickItem* flick, QQuickItem* item, qreal above)
{
    auto* content = flick ? flick->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content || !item)
        return false;
    layOut(content);
    const qreal end = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - above;
    flick->setProperty("contentY", std::clamp<qreal>(top, 0, end));
    return true;
}

// The record page's scroll.
QQuickItem* recordFlick(Scene& scene)
{
    QQuickItem* scroll = within(scene.contentView(), QStringLiteral("recordScroll"));
    return scroll ? scroll->property("contentItem").value<QQuickItem*>() : nullptr;
}

// The build back to how a new visit starts it, and the record page at its top.
void clearBuild(Scene& scene)
{
    BuildState* build = scene.session().build();
    build->setBuilderDeal(std::nullopt);
    build->setBuilderProblem(std::nullopt);
    build->setCompared({ });
    build->setChosenBundle(std::nullopt);
    build->setChosenOptions({ });
    build->setWarranty(std::nullopt);
    build->setServicing(std::nullopt);
    build->setPlates(std::nullopt);
    build->setWorksheet(BuildState::startingWorksheet());
    scene.tool(QStringLiteral("record"));
    if (QQuickItem* flick = recordFlick(scene))
        flick->setProperty("contentY", 0);
}

// The builder in Compare mode with `references` added in turn, once `cars` of them stand side by side.
QQuickWindow* comparing(Scene& scene, std::initializer_list<const char*> references, int cars)
{
    QQuickWindow* window = builderPage(scene);
    if (!window)
        return window;
    QQuickItem* view = scene.page();
    view->setProperty("comparing", true);
    for (const char* reference : references) {
        if (!load(scene, QLatin1String(reference), true))
            return nullptr;
    }
    QObject* model = view->property("builder").value<QObject*>();
    if (!model || !Scene::waitFor([&] { return model->property("comparison").toList().size() == cars; }))
        return nullptr;
    return still(window);
}

// The demo deal priced with a bundle, a product of its own, cover, plates and a trade-in.
bool priceTheDemoDeal(Scene& scene)
{
    if (!load(scene, stage::Stage::demoReference, false) || !scene.session().build()->builderDeal())
        return false;
    BuildState* build = scene.session().build();
    const HubSpotDeal deal = *build->builderDeal();
    build->setChosenBundle(VASBundle::all().at(1));
    QMap<QString, VASCatalogue::Option> options;
    for (const VASCatalogue::Category& category : VASCatalogue::categories()) {
        if (category.options.empty())
            continue;
        const bool covered = std::ranges::any_of(VASBundle::all().at(1).products(),
            [&](const QString& product) { return product == category.options.front().product; });
        if (!covered) {
            options.insert(category.name, category.options.back());
            break;
        }
    }
    build->setChosenOptions(options);
    if (!deal.driveAway.warrantyTerms.empty())
        build->setWarranty(deal.driveAway.warrantyTerms.back());
    build->setPlates(VASCatalogue::plates().front());
    std::vector<QuoteLine> lines = BuildState::startingWorksheet();
    lines.at(0).amount = 6500;
    lines.at(1).amount = 750;
    build->setWorksheet(lines);
    return true;
}

const Add builder({
    // On its own page: nothing loaded, after a look-up that found nothing.
    { QStringLiteral("builder-empty-problem"),
        [](Scene& scene) {
            QQuickWindow* window = builderPage(scene);
            if (!window || !load(scene, QStringLiteral("QQQ111"), false) || !scene.session().build()->builderProblem())
                return static_cast<QQuickWindow*>(nullptr);
            return window;
        },
        clearBuild },

    // The demo deal priced, every section in use: the top of the page, then its end; then with the
    // earnings popover open.
    { QStringLiteral("builder-priced"),
        [](Scene& scene) { return priceTheDemoDeal(scene) ? still(builderPage(scene)) : nullptr; }, clearBuild },
    { QStringLiteral("builder-priced-total"),
        [](Scene& scene) {
            if (!priceTheDemoDeal(scene) || !builderPage(scene))
                return static_cast<QQuickWindow*>(nullptr);
            QQuickItem* flick = within(scene.page(), QStringLiteral("standalone"));
            if (!scrollTo(flick, within(flick, QStringLiteral("totalCard")), 0))
                return static_cast<QQuickWindow*>(nullptr);
            return still(scene.window());
        },
        clearBuild },
    { QStringLiteral("builder-earnings"),
        [](Scene& scene) {
            if (!priceTheDemoDeal(scene) || !builderPage(scene))
                return static_cast<QQuickWindow*>(nullptr);
            QQuickItem* view = scene.page();
            view->setProperty("showingEarnings", true);
            auto* popover = view->findChild<QObject*>(QStringLiteral("earnings"));
            if (!popover || !Scene::waitFor([popover] { return popover->property("opened").toBool(); }))
                return static_cast<QQuickWindow*>(nullptr);
            return still(scene.window());
        },
        [](Scene& scene) {
            if (QQuickItem* view = scene.page())
                view->setProperty("showingEarnings", false);
            clearBuild(scene);
        } },

    // Three cars side by side, the cheapest a week marked.
    { QStringLiteral("builder-compare"),
        [](Scene& scene) { return comparing(scene, { "B8FNSA", "R4TWPL", "M2HDKC" }, 3); }, clearBuild },

    // Two cars side by side, and under them the message of an add that found nothing, which the
    // later adds leave standing.
    { QStringLiteral("builder-compare-not-found"),
        [](Scene& scene) { return comparing(scene, { "ZZ99ZZ", "B8FNSA", "R4TWPL" }, 2); }, clearBuild },

    // Under the record page: only the reference row, then the demo deal priced.
    { QStringLiteral("builder-embedded-empty"),
        [](Scene& scene) { return scene.tool(QStringLiteral("record")); } },
    { QStringLiteral("builder-embedded-deal"),
        [](Scene& scene) {
            if (!priceTheDemoDeal(scene))
                return static_cast<QQuickWindow*>(nullptr);
            QQuickWindow* window = scene.tool(QStringLiteral("record"));
            if (!Scene::waitFor([&] {
                    QQuickItem* deal = within(recordFlick(scene), QStringLiteral("embeddedDeal"));
                    return deal && within(deal, QStringLiteral("totalCard")) != nullptr;
                }))
                return static_cast<QQuickWindow*>(nullptr);
            QQuickItem* flick = recordFlick(scene);
            return scrollTo(flick, within(flick, QStringLiteral("builder")), 16) ? still(window) : nullptr;
        },
        clearBuild },
});

} // namespace

} // namespace kestrove::Pictures
