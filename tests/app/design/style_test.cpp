/*
 * Checks Style's accents, colour tables and choice between light and dark. The accent setting is
 * read from QSettings, which the tests write directly; the appearance is stored in the Keychain,
 * which a fixture opens over a store in memory. Accent colours are compared with written-out
 * figures, and chrome and page also with the blends they are made of. The settings and the shared
 * Style outlive a single test, so a test that needs a certain accent or appearance sets it first.
 */
#include "style.h"

#include "accounts/keychain.h"
#include "test_support.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using Accent = Style::Accent;
using Appearance = Style::Appearance;
using Rgb = Style::Rgb;

// An invalid QVariant removes the key, so a table row can stand for a setting that was never
// stored.
void writeAccent(const QVariant& value)
{
    // QSettings writes pending changes out when it is destroyed, so the value is stored by the
    // time this returns.
    QSettings defaults(QStringLiteral("Kestrove"), QStringLiteral("Kestrove"));
    if (value.isNull())
        defaults.remove(Style::accentSetting);
    else
        defaults.setValue(Style::accentSetting, value);
}

// The tolerance absorbs binary rounding only; a wrong digit in the tables, which go to five
// decimals, still fails.
void expectNear(const Rgb& actual, const Rgb& expected, const char* what)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-9) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-9) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9) << what;
}

TEST(StyleAccent, RawValuesRoundTripInPickerOrder)
{
    const QStringList raws { "kestrove", "halvane", "pink", "forest", "graphite" };
    // An ASSERT, because the loop indexes raws by position in Style::accents and would run past
    // its end if an accent were added there alone.
    ASSERT_EQ(Style::accents.size(), std::size_t(raws.size()));
    for (std::size_t i = 0; i < Style::accents.size(); ++i) {
        EXPECT_EQ(Style::raw(Style::accents[i]), raws[int(i)]);
        EXPECT_EQ(Style::accentFromRaw(raws[int(i)]), Style::accents[i]);
    }
    EXPECT_EQ(Style::raw(Appearance::system), "system");
    EXPECT_EQ(Style::appearanceFromRaw("dark"), Appearance::dark);
    // Names match by exact case, and an unknown one gives nullopt instead of a default.
    EXPECT_EQ(Style::appearanceFromRaw("Dark"), std::nullopt);
}

TEST(StyleAccent, CurrentAccentFallsBackToTheFirst)
{
    // Only an exact name counts: a capital letter or a trailing space is enough to fall back to
    // kestrove.
    const struct {
        QVariant stored;
        Accent expected;
    } cases[] = {
        { QVariant(), Accent::kestrove },
        { QString(), Accent::kestrove },
        { QStringLiteral("Forest"), Accent::kestrove },
        { QStringLiteral("forest "), Accent::kestrove },
        { QStringLiteral("teal"), Accent::kestrove },
        { QStringLiteral("forest"), Accent::forest },
        { QStringLiteral("graphite"), Accent::graphite },
    };
    for (const auto& c : cases) {
        writeAccent(c.stored);
        EXPECT_EQ(Style::currentAccent(), c.expected) << c.stored.toString().toStdString();
    }
    // Reading the page without an argument goes through the same fallback: "Pink" is unknown,
    // kestrove takes its place, and kestrove's page is the neutral one.
    writeAccent(QStringLiteral("Pink"));
    EXPECT_EQ(Style::page(), Style::neutralPage);
}

// Nothing is told to reload between a write and the read after it, so the accent must not be kept
// from an earlier call.
TEST(StyleAccent, AChangedSettingShowsOnTheNextRead)
{
    writeAccent(QStringLiteral("pink"));
    EXPECT_EQ(Style::accent(), Style::accent(Accent::pink));
    writeAccent(QStringLiteral("forest"));
    expectNear(Style::accent().light, { 0.07, 0.48, 0.36 }, "forest light");
    expectNear(Style::accent().dark, { 0.26, 0.76, 0.58 }, "forest dark");
}

TEST(StyleColours, AccentColumnsAsTabled)
{
    using Column = std::array<Rgb, 5>; // kestrove, halvane, pink, forest, graphite
    // A column's entries follow the order of Style::accents, since the loop below uses one index
    // for both.
    const struct {
        const char* row;
        // Style::accent and Style::page can also be called without an argument; this pointer type
        // selects the overload that takes an accent, so the current setting plays no part here.
        Style::Pair (*colour)(Accent);
        Column light, dark;
    } rows[] = {
        { "accent", &Style::accent,
            { { { 0.11, 0.38, 0.92 }, { 0.286, 0.208, 1.0 }, { 0.85, 0.19, 0.51 }, { 0.07, 0.48, 0.36 }, { 0.24, 0.26, 0.31 } } },
            { { { 0.36, 0.60, 1.0 }, { 0.51, 0.45, 1.0 }, { 1.0, 0.44, 0.70 }, { 0.26, 0.76, 0.58 }, { 0.66, 0.70, 0.76 } } } },
        { "accentDeep", &Style::accentDeep,
            { { { 0.06, 0.24, 0.70 }, { 0.15, 0.10, 0.66 }, { 0.63, 0.10, 0.36 }, { 0.04, 0.32, 0.24 }, { 0.14, 0.16, 0.20 } } },
            { { { 0.20, 0.42, 0.86 }, { 0.30, 0.25, 0.85 }, { 0.78, 0.26, 0.52 }, { 0.16, 0.56, 0.42 }, { 0.44, 0.48, 0.54 } } } },
        { "chrome", &Style::chrome,
            { { { 0.45, 0.614, 0.944 }, { 0.5556, 0.5108, 0.992 }, { 0.894, 0.50, 0.698 }, { 0.426, 0.674, 0.608 },
                { 0.528, 0.542, 0.578 } } },
            { { { 0.2142, 0.3273, 0.5194 }, { 0.2832, 0.2583, 0.5194 }, { 0.5086, 0.2537, 0.3814 },
                { 0.1682, 0.4009, 0.3262 }, { 0.3522, 0.3733, 0.409 } } } },
        { "page", &Style::page,
            { { { 0.96, 0.965, 0.98 }, { 0.73084, 0.70762, 0.9868 }, { 0.9226, 0.7015, 0.8202 },
                { 0.6574, 0.8001, 0.7692 }, { 0.7152, 0.7253, 0.7522 } } },
            { { { 0.09, 0.095, 0.11 }, { 0.216, 0.2015, 0.377 }, { 0.363, 0.1985, 0.287 }, { 0.141, 0.2945, 0.251 },
                { 0.261, 0.2765, 0.305 } } } },
    };
    for (const auto& r : rows) {
        for (std::size_t i = 0; i < Style::accents.size(); ++i) {
            const std::string what = std::string(r.row) + ' ' + Style::raw(Style::accents[i]).toStdString();
            expectNear(r.colour(Style::accents[i]).light, r.light[i], (what + " light").c_str());
            expectNear(r.colour(Style::accents[i]).dark, r.dark[i], (what + " dark").c_str());
        }
    }
}

// The chrome and page rows are blends of the accent with the neutral page; every written-out
// entry must agree with the blend, which catches a mistyped figure anywhere in those rows.
TEST(StyleColours, ChromeAndPageAreBlendsOfTheAccent)
{
    // For kestrove's light chrome the red channel is 0.6 * 0.11 + 0.4 * 0.96 = 0.45, as in the
    // table above.
    const auto blend = [](const Rgb& a, double wa, const Rgb& b, double wb) {
        return Rgb { wa * a.red + wb * b.red, wa * a.green + wb * b.green, wa * a.blue + wb * b.blue };
    };
    // Wide enough for an entry rounded to three decimals, which is off by at most 0.0005.
    const auto near = [](const Rgb& actual, const Rgb& expected, const std::string& what) {
        EXPECT_NEAR(actual.red, expected.red, 6e-4) << what;
        EXPECT_NEAR(actual.green, expected.green, 6e-4) << what;
        EXPECT_NEAR(actual.blue, expected.blue, 6e-4) << what;
    };
    const Style::Pair neutral = Style::neutralPage;
    for (const Accent accent : Style::accents) {
        const std::string name = Style::raw(accent).toStdString();
        const Style::Pair a = Style::accent(accent);
        near(Style::chrome(accent).light, blend(a.light, 0.6, neutral.light, 0.4), name + " chrome light");
        near(Style::chrome(accent).dark, blend(a.dark, 0.46, neutral.dark, 0.54), name + " chrome dark");
        // Kestrove keeps the neutral page unblended. The formula below would give its light red
        // 0.66 * 0.96 + 0.34 * 0.11 = 0.671 instead of 0.96.
        if (accent == Accent::kestrove) {
            EXPECT_EQ(Style::page(accent), neutral);
            continue;
        }
        near(Style::page(accent).light, blend(neutral.light, 0.66, a.light, 0.34), name + " page light");
        near(Style::page(accent).dark, blend(neutral.dark, 0.70, a.dark, 0.30), name + " page dark");
    }
}

TEST(StyleColours, FixedColoursIgnoreTheAccent)
{
    const struct {
        Style::Pair pair;
        Rgb light, dark;
    } fixed[] = {
        { Style::recording, { 0.90, 0.22, 0.21 }, { 1.0, 0.42, 0.40 } },
        { Style::recordingDeep, { 0.72, 0.12, 0.12 }, { 0.80, 0.24, 0.22 } },
        { Style::good, { 0.13, 0.63, 0.35 }, { 0.30, 0.82, 0.52 } },
        { Style::delivered, { 0.45, 0.30, 0.78 }, { 0.68, 0.55, 1.0 } },
        { Style::warning, { 0.85, 0.50, 0.05 }, { 1.0, 0.68, 0.28 } },
        { Style::inHouse, { 0.05, 0.55, 0.42 }, { 0.24, 0.80, 0.63 } },
        { Style::byoFinance, { 0.80, 0.20, 0.26 }, { 1.0, 0.42, 0.44 } },
    };
    for (const auto& f : fixed) {
        expectNear(f.pair.light, f.light, "fixed light");
        expectNear(f.pair.dark, f.dark, "fixed dark");
    }

    Style* style = Style::shared();
    // Fixes the appearance, so that the light column is the right one to compare with in the loop.
    style->setAppearance(Appearance::light);
    // As the accent changes, only accentColour may follow it; the recording and good colours must
    // stay put.
    for (const Accent accent : Style::accents) {
        style->setAccentName(Style::raw(accent));
        EXPECT_EQ(style->recordingColour(), Style::recording.light.colour());
        EXPECT_EQ(style->goodColour(), Style::good.light.colour());
        EXPECT_EQ(style->accentColour(), Style::accent(accent).light.colour());
    }
}

// The chosen appearance decides first, then the portal's value, and the window colour last. In
// this table 1 stands for dark and 2 for light, while 0 or no value leaves the choice to the
// window.
TEST(StyleAppearance, WhichTripleIsDrawn)
{
    const QColor lightWindow(239, 239, 239);
    const QColor darkWindow(40, 40, 44);
    const struct {
        Appearance appearance;
        std::optional<uint> portal;
        QColor window;
        bool dark;
    } cases[] = {
        { Appearance::dark, 2u, lightWindow, true }, // chosen dark on a light desktop
        { Appearance::light, 1u, darkWindow, false },
        { Appearance::system, 1u, lightWindow, true }, // the portal outranks the palette
        { Appearance::system, 2u, darkWindow, false },
        { Appearance::system, 0u, darkWindow, true }, // no preference: the palette decides
        { Appearance::system, std::nullopt, lightWindow, false },
        { Appearance::system, std::nullopt, darkWindow, true },
        { Appearance::system, 7u, QColor(), false }, // nothing known: light
    };
    for (const auto& c : cases) {
        // A missing portal value prints as -1, which keeps it apart from a real 0 in the message.
        EXPECT_EQ(Style::drawsDark(c.appearance, c.portal, c.window), c.dark)
            << Style::raw(c.appearance).toStdString() << " portal " << (c.portal ? int(*c.portal) : -1);
    }
}

class StyleAppearanceStore : public ::testing::Test {
protected:
    void SetUp() override { test::await(Keychain::open(store)); }
    // Opens a fresh, empty store, so that nothing a test stored reaches the tests that follow.
    void TearDown() override { test::await(Keychain::open(std::make_shared<MemoryKeychainStore>())); }
    // GoogleTest builds a new fixture for each test, so each one starts with a store of its own.
    std::shared_ptr<MemoryKeychainStore> store = std::make_shared<MemoryKeychainStore>();
};

TEST_F(StyleAppearanceStore, ReadsTheKeychainItemWithSystemAsFallBack)
{
    const struct {
        QString item;
        Appearance expected;
    } cases[] = {
        { QString(), Appearance::system },
        { QStringLiteral("dark"), Appearance::dark },
        { QStringLiteral("light"), Appearance::light },
        { QStringLiteral("Dark"), Appearance::system },
        { QStringLiteral("sepia"), Appearance::system },
    };
    for (const auto& c : cases) {
        // The item goes straight into the store, past the Keychain, which is then opened again so
        // that the read comes from a Keychain opened after the change.
        store->put(Keychain::appearance, c.item);
        test::await(Keychain::open(store));
        EXPECT_EQ(Style::storedAppearance(), c.expected) << c.item.toStdString();
    }
}

TEST_F(StyleAppearanceStore, SettingTheAppearanceStoresItAndRedraws)
{
    Style* style = Style::shared();
    // Starts from light, so that dark is a real change whatever an earlier test left behind. The
    // spy is attached afterwards and therefore counts only the second call.
    style->setAppearance(Appearance::light);
    QSignalSpy changed(style, &Style::changed);
    style->setAppearance(Appearance::dark);
    // Waits for the Keychain's writes before looking into the store itself.
    test::await(Keychain::flushed());
    EXPECT_EQ(store->item(Keychain::appearance), "dark");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(style->dark());
    EXPECT_EQ(style->recordingColour(), Style::recording.dark.colour());
    // Both sides use the current accent, so this holds whichever accent is set.
    EXPECT_EQ(style->pageColour(), Style::page().dark.colour());
}

} // namespace
} // namespace kestrove
