/*
 * Renders the gallery's scenes once for the whole suite and checks the pictures by their pixels,
 * in light and in dark. The suite's set-up fills static members that the tests share; each test
 * first asserts that rendering reported no error, then looks up a shot by scene and appearance and
 * samples it. Item rectangles are in logical units, so the fixture's helpers scale them by the
 * picture's device pixel ratio before touching pixels. Expected colours come from Style, and the
 * comparisons leave tolerances.
 */
#include "drawn_pixels.h"
#include "gallery.h"

#include "style.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kestrove {
namespace {

using Appearance = Style::Appearance;

// How far a drawn colour is from the straight line between two colours (a linear gradient).
double offGradient(const QColor& drawn, const QColor& from, const QColor& to)
{
    const double d[3] = { double(to.red() - from.red()), double(to.green() - from.green()), double(to.blue() - from.blue()) };
    const double p[3] = { double(drawn.red() - from.red()), double(drawn.green() - from.green()), double(drawn.blue() - from.blue()) };
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // The nearest point on the line, kept between its two ends. Equal end colours give length 0; t
    // is then 0 and the result is the plain distance to that colour. From (0,0,0) to (100,0,0), a
    // drawn (50,30,0) gives t = 5000 / 10000 = 0.5 and a distance of 30.
    const double t = length > 0 ? std::clamp((p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length, 0.0, 1.0) : 0;
    return std::hypot(p[0] - t * d[0], p[1] - t * d[1], p[2] - t * d[2]);
}

// How far apart two colours are, summed over the channels (0-255 each).
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The opaque surface of sheets and popovers as the style draws it for an appearance.
QColor surfaceOf(bool dark)
{
    Style* style = Style::shared();
    // The style is shared by the whole process, so its appearance is put back once the colour is
    // read.
    const Appearance before = style->appearance();
    style->setAppearance(dark ? Appearance::dark : Appearance::light);
    const QColor surface = style->surfaceColour();
    style->setAppearance(before);
    return surface;
}

// The share of pixels of two equally large pictures that differ clearly.
double differing(const QImage& a, const QImage& b)
{
    // Pictures of different sizes count as wholly different, which also keeps the loop's
    // coordinates valid in both.
    if (a.size() != b.size())
        return 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // The sum has to exceed 24: a shift of 8 in each channel does not count, a shift of 9
            // does.
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 24)
                ++count;
        }
    }
    return double(count) / (a.width() * a.height());
}

class Renders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Kept until the suite ends: deleting a QTemporaryDir removes the directory, and one test
        // reads the written pictures back.
        folder = new QTemporaryDir;
        QString error;
        shots = new std::vector<Gallery::Shot>(Gallery::render(folder->path(), &error));
        failure = new QString(error);
    }
    static void TearDownTestSuite()
    {
        delete shots;
        delete failure;
        delete folder;
    }

    static const Gallery::Shot& shot(const QString& scene, Appearance appearance)
    {
        const auto found = std::find_if(shots->begin(), shots->end(),
            [&](const Gallery::Shot& s) { return s.scene == scene && s.appearance == appearance; });
        // The function returns a reference, so with no match it throws; GoogleTest reports that as
        // a failure of the running test.
        if (found == shots->end())
            throw std::runtime_error("no picture of " + scene.toStdString());
        return *found;
    }

    static QImage part(const Gallery::Shot& shot, const QString& item)
    {
        const qreal ratio = shot.image.devicePixelRatio();
        const QRectF r = shot.items.value(item);
        // At a ratio of 2, an item at (10, 5) sized 100 by 70 is cut from pixel (20, 10), 200 by
        // 140. An unknown name yields a null rectangle, for which QImage::copy returns the whole
        // picture, so check the item's size before relying on the part.
        return shot.image.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toRect());
    }

    static QColor at(const Gallery::Shot& shot, QPointF point)
    {
        const qreal ratio = shot.image.devicePixelRatio();
        return shot.image.pixelColor((point * ratio).toPoint());
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline std::vector<Gallery::Shot>* shots = nullptr;
    static inline QString* failure = nullptr;
};

TEST_F(Renders, EverySceneIsWrittenInLightAndDark)
{
    ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    ASSERT_EQ(shots->size(), std::size_t(Gallery::scenes().size() * 2));
    for (const Gallery::Shot& s : *shots) {
        // The sheet scene in dark, for example, is "sheet-dark.png".
        EXPECT_TRUE(QFileInfo(s.file).fileName() == s.scene + u'-' + Style::raw(s.appearance) + ".png") << s.file.toStdString();
        // Loaded from disk again, so the written file is checked and not just the picture in
        // memory.
        const QImage saved(s.file);
        ASSERT_FALSE(saved.isNull()) << s.file.toStdString();
        EXPECT_EQ(saved.size(), s.image.size());
    }
    for (const QString& scene : Gallery::scenes()) {
        EXPECT_GT(differing(shot(scene, Appearance::light).image, shot(scene, Appearance::dark).image), 0.3)
            << scene.toStdString() << ": light and dark should look clearly different";
    }
}

TEST_F(Renders, RecordButtonDiscCarriesTheAccentOrTheRecordingColour)
{
    ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const bool dark = appearance == Appearance::dark;
        const Gallery::Shot& s = shot(QStringLiteral("record-button"), appearance);
        const QColor accent = Style::accent().pick(dark).colour();
        const QColor accentDeep = Style::accentDeep().pick(dark).colour();
        const QColor red = Style::recording.pick(dark).colour();
        const QColor redDeep = Style::recordingDeep.pick(dark).colour();
        for (const char* name : { "record-idle", "record-quiet", "record-talking", "record-loud" }) {
            const QRectF button = s.items.value(QString::fromLatin1(name));
            // The offsets below are fixed distances from the centre, the farthest being (40, -30)
            // at 50 units, so they suit only a button of this size.
            ASSERT_EQ(button.size(), QSizeF(200, 200)) << name;
            const bool recording = std::string_view(name) != "record-idle";
            // Inside the disc, clear of the glyph in its middle.
            for (const QPointF offset : { QPointF(-42, 0), QPointF(0, 44), QPointF(40, -30) }) {
                const QColor drawn = at(s, button.center() + offset);
                // A sample may fall anywhere along the disc's gradient, so it is measured against
                // the line between the two colours, not against one of them. The second bound
                // makes sure that it does not fit the other state's gradient as well.
                const double own = recording ? offGradient(drawn, red, redDeep) : offGradient(drawn, accent, accentDeep);
                const double other = recording ? offGradient(drawn, accent, accentDeep) : offGradient(drawn, red, redDeep);
                EXPECT_LT(own, 12) << name << (dark ? " dark " : " light ") << drawn.name().toStdString();
                EXPECT_GT(other, 60) << name << (dark ? " dark " : " light ") << drawn.name().toStdString();
            }
            // The stop square or the microphone is white.
            EXPECT_EQ(at(s, button.center() + QPointF(recording ? 0 : 0, recording ? 0 : -8)), QColor(Qt::white)) << name;
        }
    }
}

// The box without a photo is the reference that the other three are compared with.
TEST_F(Renders, ThumbnailsShowThePhotoOnlyOnceLoaded)
{
    ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const Gallery::Shot& s = shot(QStringLiteral("thumbnails"), appearance);
        for (const char* name : { "none", "loading", "loaded", "failed" })
            EXPECT_EQ(s.items.value(QString::fromLatin1(name)).size(), QSizeF(100, 70)) << name;
        const QImage none = part(s, QStringLiteral("none"));
        // At a ratio of 1 the box has 7000 pixels, so fewer than 7 may differ.
        EXPECT_LT(differing(part(s, QStringLiteral("failed")), none), 0.001) << "a failed photo shows the car symbol";
        EXPECT_GT(differing(part(s, QStringLiteral("loaded")), none), 0.5) << "a loaded photo fills the box";
        // Bounded on both sides: more than 35 of 7000 pixels must differ from the car symbol, but
        // fewer than 1400, as the rest of the box stays the same.
        const double spinner = differing(part(s, QStringLiteral("loading")), none);
        EXPECT_GT(spinner, 0.005) << "a loading photo shows a spinner, not the car";
        EXPECT_LT(spinner, 0.2);
    }
}

TEST_F(Renders, SheetIsAWindowOfItsOwnSizeOnTheSurface)
{
    ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const bool dark = appearance == Appearance::dark;
        const Gallery::Shot& s = shot(QStringLiteral("sheet"), appearance);
        EXPECT_EQ(s.image.deviceIndependentSize(), QSizeF(480, 560));
        const QColor surface = surfaceOf(dark);
        EXPECT_LT(distance(at(s, QPointF(8, 8)), surface), 6) << (dark ? "dark" : "light");
        // The caller's default button, in its own face.
        const QRectF button = s.items.value(QStringLiteral("default-button"));
        // A missing item would give an empty rectangle at the origin, and the next check would
        // sample the sheet's edge instead of the button.
        ASSERT_FALSE(button.isEmpty());
        EXPECT_LT(distance(at(s, QPointF(button.left() + 4, button.center().y())), Style::accent().pick(dark).colour()), 6);
    }
}

TEST_F(Renders, PopoverHangsBelowItsButton)
{
    ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const bool dark = appearance == Appearance::dark;
        const Gallery::Shot& s = shot(QStringLiteral("popover"), appearance);
        const QRectF button = s.items.value(QStringLiteral("popover-button"));
        const QRectF content = s.items.value(QStringLiteral("popover-content"));
        ASSERT_FALSE(button.isEmpty());
        ASSERT_FALSE(content.isEmpty());
        EXPECT_GT(content.top(), button.bottom());
        // Centred under the button, give or take 2 units.
        EXPECT_NEAR(content.center().x(), button.center().x(), 2);
        // Inside the panel, clear of its content: the opaque surface, not the page.
        const QColor surface = surfaceOf(dark);
        // Nine units up and left of the content, so the panel's padding must be wider than that
        // for the sample to hit its surface.
        EXPECT_LT(distance(at(s, content.topLeft() - QPointF(9, 9)), surface), 6) << (dark ? "dark" : "light");
    }
}

// A spinner is drawn whole at its size, in either appearance: a ring, not a dot.
TEST_F(Renders, SpinnersShowAtTheirSize)
{
    ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const Gallery::Shot& s = shot(QStringLiteral("spinners"), appearance);
        // A point near the corner, away from the spinners, gives the background they are measured
        // against.
        const QColor page = at(s, QPointF(4, 4));
        for (const auto& [name, size] : { std::pair { "spinner-small", 14 }, std::pair { "spinner-large", 24 } }) {
            ASSERT_EQ(s.items.value(QString::fromLatin1(name)).size(), QSizeF(size, size)) << name;
            const double drawn = test::standingOff(part(s, QString::fromLatin1(name)), page);
            EXPECT_GT(drawn, 0.15) << name << (appearance == Appearance::dark ? " dark" : " light");
            EXPECT_LT(drawn, 0.7) << name;
        }
    }
}

// The divider of an open menu stands clearly off the menu's surface, in either appearance.
TEST_F(Renders, MenuDividerShows)
{
    ASSERT_TRUE(failure->isEmpty()) << failure->toStdString();
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const bool dark = appearance == Appearance::dark;
        const Gallery::Shot& s = shot(QStringLiteral("menu"), appearance);
        const QRectF line = s.items.value(QStringLiteral("dividerLine"));
        ASSERT_EQ(line.height(), 1) << (dark ? "dark" : "light");
        // The middle of the line's top edge. At a ratio of 2 a line starting on a whole unit
        // covers two pixel rows, and this hits the first.
        const QColor drawn = at(s, line.topLeft() + QPointF(line.width() / 2, 0));
        EXPECT_GT(distance(drawn, surfaceOf(dark)), 60) << (dark ? "dark " : "light ") << drawn.name().toStdString();
    }
}

} // namespace
} // namespace kestrove
