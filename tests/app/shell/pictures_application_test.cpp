// Every screen the pictures draw, as the item tree holds it: drawn once it has settled, nothing
// from outside is read as markup, and a screen reader hears its texts.

#include "drawn_pixels.h"
#include "pictures.h"

#include "stage.h"
#include "tool_web.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// The web tools' pages are among the screens: their browser is readied before the shared test
// main makes the application object.
const bool webToolsReady = [] {
    prepareWebTools();
    return true;
}();

TEST(Pictures, EveryScreenDrawsSettledWithItsTextsPlain)
{
    QString error;
    const std::vector<Pictures::Shot> shots = Pictures::render(QString(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(shots.size(), 2 * Pictures::screens().size());
    bool markupShown = false;
    for (const Pictures::Shot& shot : shots) {
        EXPECT_FALSE(shot.image.isNull()) << shot.screen.toStdString();
        // Drawn once the window had settled: nothing moving, nothing loading the state does not show.
        EXPECT_TRUE(shot.unsettled.isEmpty()) << shot.screen.toStdString() << ": " << shot.unsettled.join(", ").toStdString();
        // A screen reader hears every text, once.
        EXPECT_TRUE(shot.unheard.isEmpty()) << shot.screen.toStdString() << ": " << shot.unheard.join(", ").toStdString();
        for (const Pictures::Text& text : shot.texts) {
            EXPECT_EQ(text.format, int(Qt::PlainText))
                << shot.screen.toStdString() << ": " << text.item.toStdString() << " \"" << text.text.toStdString() << '"';
            markupShown = markupShown || text.text.contains(stage::Stage::markupName);
        }
    }
    // The stage's customer whose name holds markup shows on some screen, tags and all.
    EXPECT_TRUE(markupShown);

    // A state that loads draws its spinner whole at its size, light and dark, though the pictures
    // hold every motion still: a ring standing off the ground, not an empty box or a dot.
    const struct {
        const char* screen;
        const char* spinner;
        qreal size;
    } loading[] = { { "dash-bookings-loading", "todaySpinner", 14 }, { "pay-drilldown-loading", "spinner", 24 } };
    for (const auto& state : loading) {
        int drawn = 0;
        for (const Pictures::Shot& shot : shots) {
            if (shot.screen != QLatin1String(state.screen))
                continue;
            ++drawn;
            const QRectF box = shot.items.value(QLatin1String(state.spinner));
            ASSERT_EQ(box.size(), QSizeF(state.size, state.size)) << state.screen;
            const qreal ratio = shot.image.devicePixelRatio();
            const QImage spinner = shot.image.copy(QRectF(box.topLeft() * ratio, box.size() * ratio).toRect());
            // The ring leaves the box's corners to the ground behind it.
            const double share = test::standingOff(spinner, spinner.pixelColor(0, 0));
            EXPECT_GT(share, 0.15) << state.screen << ' ' << Style::raw(shot.appearance).toStdString();
            EXPECT_LT(share, 0.7) << state.screen;
        }
        EXPECT_EQ(drawn, 2) << state.screen;
    }
}

} // namespace
} // namespace kestrove
