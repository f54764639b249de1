/*
 * Works out the window's colours, and whether it draws dark, from two stored choices and the
 * desktop's own scheme. The appearance is kept in the Keychain and cached in appearance_; the
 * accent is read from QSettings whenever it is asked for. Nothing computed is kept, so changed()
 * is all that tells users of the colours to ask again. QML and C++ share one instance, which must
 * outlive any engine.
 */
#include "style.h"

#include "accounts/keychain.h"
#include "desktop_scheme.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QSettings>

namespace kestrove {

namespace {

// Each Pair holds the light colour first, then the dark. The table fills these fields by position,
// so reordering them would swap colours without an error.
struct AccentColumn {
    Style::Pair accent, accentDeep, chrome, page;
};

// One column per accent, in the order of Style::Accent. The chrome and page rows are the accent
// blended with the neutral page; they are written out so that each colour is exact.
const std::array<AccentColumn, 5>& accentTable()
{
    // Chrome is 60% accent over the neutral page in light and 46% in dark; page is 34% and 30%,
    // except kestrove's, which stays neutral. Halvane's light chrome red, for one: 0.96 + 0.6 ×
    // (0.286 − 0.96) = 0.5556. Change an accent and both its blended rows need working out again.
    static const std::array<AccentColumn, 5> table { {
        { // kestrove: colours the buttons and leaves the window alone
            { { 0.11, 0.38, 0.92 }, { 0.36, 0.60, 1.0 } },
            { { 0.06, 0.24, 0.70 }, { 0.20, 0.42, 0.86 } },
            { { 0.45, 0.614, 0.944 }, { 0.2142, 0.3273, 0.5194 } },
            { { 0.96, 0.965, 0.98 }, { 0.09, 0.095, 0.11 } },
        },
        { // halvane
            { { 0.286, 0.208, 1.0 }, { 0.51, 0.45, 1.0 } },
            { { 0.15, 0.10, 0.66 }, { 0.30, 0.25, 0.85 } },
            { { 0.5556, 0.5108, 0.992 }, { 0.2832, 0.2583, 0.5194 } },
            { { 0.73084, 0.70762, 0.9868 }, { 0.216, 0.2015, 0.377 } },
        },
        { // pink
            { { 0.85, 0.19, 0.51 }, { 1.0, 0.44, 0.70 } },
            { { 0.63, 0.10, 0.36 }, { 0.78, 0.26, 0.52 } },
            { { 0.894, 0.50, 0.698 }, { 0.5086, 0.2537, 0.3814 } },
            { { 0.9226, 0.7015, 0.8202 }, { 0.363, 0.1985, 0.287 } },
        },
        { // forest
            { { 0.07, 0.48, 0.36 }, { 0.26, 0.76, 0.58 } },
            { { 0.04, 0.32, 0.24 }, { 0.16, 0.56, 0.42 } },
            { { 0.426, 0.674, 0.608 }, { 0.1682, 0.4009, 0.3262 } },
            { { 0.6574, 0.8001, 0.7692 }, { 0.141, 0.2945, 0.251 } },
        },
        { // graphite
            { { 0.24, 0.26, 0.31 }, { 0.66, 0.70, 0.76 } },
            { { 0.14, 0.16, 0.20 }, { 0.44, 0.48, 0.54 } },
            { { 0.528, 0.542, 0.578 }, { 0.3522, 0.3733, 0.409 } },
            { { 0.7152, 0.7253, 0.7522 }, { 0.261, 0.2765, 0.305 } },
        },
    } };
    return table;
}

const AccentColumn& column(Style::Accent accent)
{
    // The enum's value is the index, and at() throws for one past the table: a new accent needs
    // its column here, in the same place.
    return accentTable().at(static_cast<std::size_t>(accent));
}

// Foreground and surface styles of the desktop, as black or white at a strength.
QColor ink(bool dark, double lightAlpha, double darkAlpha)
{
    return dark ? QColor::fromRgbF(1, 1, 1, float(darkAlpha)) : QColor::fromRgbF(0, 0, 0, float(lightAlpha));
}

} // namespace

const Style::Pair Style::recording { { 0.90, 0.22, 0.21 }, { 1.0, 0.42, 0.40 } };
const Style::Pair Style::recordingDeep { { 0.72, 0.12, 0.12 }, { 0.80, 0.24, 0.22 } };
const Style::Pair Style::good { { 0.13, 0.63, 0.35 }, { 0.30, 0.82, 0.52 } };
const Style::Pair Style::delivered { { 0.45, 0.30, 0.78 }, { 0.68, 0.55, 1.0 } };
const Style::Pair Style::warning { { 0.85, 0.50, 0.05 }, { 1.0, 0.68, 0.28 } };
const Style::Pair Style::inHouse { { 0.05, 0.55, 0.42 }, { 0.24, 0.80, 0.63 } };
const Style::Pair Style::byoFinance { { 0.80, 0.20, 0.26 }, { 1.0, 0.42, 0.44 } };
const Style::Pair Style::orange { { 1.0, 149.0 / 255, 0 }, { 1.0, 159.0 / 255, 10.0 / 255 } };
// The base of the blended rows in the accent table, and equal to kestrove's page there: a change
// here has to be carried into both.
const Style::Pair Style::neutralPage { { 0.96, 0.965, 0.98 }, { 0.09, 0.095, 0.11 } };

// These words are what is stored, so renaming one makes choices already saved under it read back
// as system.
QString Style::raw(Appearance appearance)
{
    switch (appearance) {
    case Appearance::light:
        return QStringLiteral("light");
    case Appearance::dark:
        return QStringLiteral("dark");
    case Appearance::system:
        break;
    }
    return QStringLiteral("system");
}

QString Style::raw(Accent accent)
{
    switch (accent) {
    case Accent::halvane:
        return QStringLiteral("halvane");
    case Accent::pink:
        return QStringLiteral("pink");
    case Accent::forest:
        return QStringLiteral("forest");
    case Accent::graphite:
        return QStringLiteral("graphite");
    case Accent::kestrove:
        break;
    }
    return QStringLiteral("kestrove");
}

// Searching through raw() keeps reading and writing in agreement. The match is exact: "Dark" gives
// nullopt.
std::optional<Style::Appearance> Style::appearanceFromRaw(const QString& text)
{
    for (const Appearance appearance : appearances) {
        if (raw(appearance) == text)
            return appearance;
    }
    return std::nullopt;
}

std::optional<Style::Accent> Style::accentFromRaw(const QString& text)
{
    for (const Accent accent : accents) {
        if (raw(accent) == text)
            return accent;
    }
    return std::nullopt;
}

// Read afresh at each call, so a new choice needs no cache cleared. An unset or unknown name gives
// kestrove.
Style::Accent Style::currentAccent()
{
    const QSettings defaults(QStringLiteral("Kestrove"), QStringLiteral("Kestrove"));
    return accentFromRaw(defaults.value(accentSetting).toString()).value_or(Accent::kestrove);
}

Style::Appearance Style::storedAppearance()
{
    return appearanceFromRaw(Keychain::get(Keychain::appearance).value_or(QString())).value_or(Appearance::system);
}

Style::Pair Style::accent(Accent accent)
{
    return column(accent).accent;
}

Style::Pair Style::accentDeep(Accent accent)
{
    return column(accent).accentDeep;
}

Style::Pair Style::chrome(Accent accent)
{
    return column(accent).chrome;
}

Style::Pair Style::page(Accent accent)
{
    return column(accent).page;
}

// An explicit choice wins, then the portal's 1 (dark) or 2 (light). With any other value, or none,
// the palette's window colour decides: a lightness of 0.13 draws dark, exactly 0.5 draws light,
// and so does an invalid colour.
bool Style::drawsDark(Appearance appearance, std::optional<uint> portalScheme, const QColor& paletteWindow)
{
    switch (appearance) {
    case Appearance::light:
        return false;
    case Appearance::dark:
        return true;
    case Appearance::system:
        break;
    }
    if (portalScheme == 1u)
        return true;
    if (portalScheme == 2u)
        return false;
    return paletteWindow.isValid() && paletteWindow.lightnessF() < 0.5;
}

QString Style::fontFamily()
{
    return QStringLiteral("Inter");
}

QString Style::monoFamily()
{
    return QStringLiteral("JetBrains Mono");
}

Style::Style(QObject* parent) : QObject(parent), appearance_(storedAppearance()), desktop_(new DesktopScheme(this))
{
    // Under a fixed light or dark, drawsDark never looks at the desktop, so its changes alter
    // nothing and are not passed on.
    connect(desktop_, &DesktopScheme::changed, this, [this] {
        if (appearance_ == Appearance::system)
            Q_EMIT changed();
    });
}

Style* Style::shared()
{
    static Style* const instance = new Style;
    return instance;
}

Style* Style::create(QQmlEngine*, QJSEngine*)
{
    Style* style = shared();
    // Without this the engine would own the singleton and delete it on closing, leaving shared()
    // with a dangling pointer.
    QJSEngine::setObjectOwnership(style, QJSEngine::CppOwnership);
    return style;
}

// Stored even when it equals the cached value, since the store may have changed since it was last
// read. The signal comes last, so listeners already see the new appearance.
void Style::setAppearance(Appearance appearance)
{
    Keychain::set(raw(appearance), Keychain::appearance);
    if (appearance == appearance_)
        return;
    appearance_ = appearance;
    Q_EMIT changed();
}

// The name is stored unchecked; one that matches no accent draws as kestrove.
void Style::setAccentName(const QString& text)
{
    QSettings(QStringLiteral("Kestrove"), QStringLiteral("Kestrove")).setValue(accentSetting, text);
    Q_EMIT changed();
}

// Only the appearance is cached and needs rereading; the signal alone brings the accent up to
// date.
void Style::reload()
{
    appearance_ = storedAppearance();
    Q_EMIT changed();
}

bool Style::dark() const
{
    return drawsDark(appearance_, desktop_->portalScheme(), desktop_->paletteWindow());
}

QColor Style::primaryColour() const
{
    return ink(dark(), 0.85, 0.85);
}

QColor Style::secondaryColour() const
{
    return ink(dark(), 0.5, 0.55);
}

QColor Style::tertiaryColour() const
{
    return ink(dark(), 0.26, 0.25);
}

QColor Style::quaternaryColour() const
{
    return ink(dark(), 0.14, 0.16);
}

// The desktop has no blurred glass behind a panel here, so a card is a translucent sheet of the page.
QColor Style::materialColour() const
{
    return dark() ? QColor::fromRgbF(0.17f, 0.175f, 0.19f, 0.72f) : QColor::fromRgbF(1, 1, 1, 0.62f);
}

// The card's sheet laid over the page as one opaque colour. In light, over a page red of 0.96:
// 0.96 × 0.38 + 1 × 0.62 = 0.9848.
QColor Style::surfaceColour() const
{
    const QColor page = pageColour();
    const QColor material = materialColour();
    const float a = material.alphaF();
    return QColor::fromRgbF(page.redF() * (1 - a) + material.redF() * a, page.greenF() * (1 - a) + material.greenF() * a,
        page.blueF() * (1 - a) + material.blueF() * a);
}

} // namespace kestrove
