#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kestrove {

class DesktopScheme;

// The one source of colour for every screen. Each themed colour is a pair of sRGB triples, one for
// a light and one for a dark appearance; QML reads the member for the appearance drawn now, and
// `changed` fires whenever that choice, the accent or the appearance setting moves, so every
// binding redraws without a reload.
class Style : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(Appearance appearance READ appearance WRITE setAppearance NOTIFY changed)
    Q_PROPERTY(QString accentName READ accentName WRITE setAccentName NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

    Q_PROPERTY(QColor accent READ accentColour NOTIFY changed)
    Q_PROPERTY(QColor accentDeep READ accentDeepColour NOTIFY changed)
    Q_PROPERTY(QColor chrome READ chromeColour NOTIFY changed)
    Q_PROPERTY(QColor page READ pageColour NOTIFY changed)
    Q_PROPERTY(QColor recording READ recordingColour NOTIFY changed)
    Q_PROPERTY(QColor recordingDeep READ recordingDeepColour NOTIFY changed)
    Q_PROPERTY(QColor good READ goodColour NOTIFY changed)
    Q_PROPERTY(QColor delivered READ deliveredColour NOTIFY changed)
    Q_PROPERTY(QColor warning READ warningColour NOTIFY changed)
    Q_PROPERTY(QColor inHouse READ inHouseColour NOTIFY changed)
    Q_PROPERTY(QColor byoFinance READ byoFinanceColour NOTIFY changed)
    // The desktop's plain orange, for what the screens call orange rather than a warning.
    Q_PROPERTY(QColor orange READ orangeColour NOTIFY changed)

    // The desktop's own foreground and surface styles, which the screens name by role.
    Q_PROPERTY(QColor primary READ primaryColour NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondaryColour NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiaryColour NOTIFY changed)
    Q_PROPERTY(QColor quaternary READ quaternaryColour NOTIFY changed)
    Q_PROPERTY(QColor material READ materialColour NOTIFY changed)
    // The material laid over the page, opaque: what sheets, popovers, menus and tips are drawn on.
    Q_PROPERTY(QColor surface READ surfaceColour NOTIFY changed)

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)

    // The type scale: the sizes the screens draw text at, by role, in pixels. A size used once
    // stays written where it is used.
    Q_PROPERTY(qreal micro READ micro CONSTANT)
    Q_PROPERTY(qreal caption READ caption CONSTANT)
    Q_PROPERTY(qreal footnote READ footnote CONSTANT)
    Q_PROPERTY(qreal body READ body CONSTANT)
    Q_PROPERTY(qreal callout READ callout CONSTANT)
    Q_PROPERTY(qreal subheadline READ subheadline CONSTANT)
    Q_PROPERTY(qreal headline READ headline CONSTANT)
    Q_PROPERTY(qreal title READ title CONSTANT)
    Q_PROPERTY(qreal pageTitle READ pageTitle CONSTANT)
    Q_PROPERTY(qreal largeTitle READ largeTitle CONSTANT)

    // The spacing scale: the gaps that recur between the pieces of a layout, in pixels.
    Q_PROPERTY(qreal hairSpacing READ hairSpacing CONSTANT)
    Q_PROPERTY(qreal tightSpacing READ tightSpacing CONSTANT)
    Q_PROPERTY(qreal smallSpacing READ smallSpacing CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal mediumSpacing READ mediumSpacing CONSTANT)
    Q_PROPERTY(qreal largeSpacing READ largeSpacing CONSTANT)
    Q_PROPERTY(qreal sectionSpacing READ sectionSpacing CONSTANT)

public:
    enum class Appearance { system, light, dark };
    Q_ENUM(Appearance)

    // In the order the settings picker lists them; the order is also the column of the colour table.
    enum class Accent { kestrove, halvane, pink, forest, graphite };
    Q_ENUM(Accent)

    struct Rgb {
        double red = 0, green = 0, blue = 0;
        QColor colour(double alpha = 1) const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };

    // A colour as the screens use it: the triple for a light appearance and the one for a dark one.
    struct Pair {
        Rgb light;
        Rgb dark;
        Rgb pick(bool dark) const { return dark ? this->dark : light; }
        friend bool operator==(const Pair&, const Pair&) = default;
    };

    static constexpr std::array<Appearance, 3> appearances { Appearance::system, Appearance::light, Appearance::dark };
    static constexpr std::array<Accent, 5> accents { Accent::kestrove, Accent::halvane, Accent::pink, Accent::forest,
        Accent::graphite };

    static QString raw(Appearance appearance);
    static QString raw(Accent accent);
    // Exact matches of the raw values only.
    static std::optional<Appearance> appearanceFromRaw(const QString& raw);
    static std::optional<Accent> accentFromRaw(const QString& raw);

    // The user default that names the accent, and the keychain item that holds the appearance.
    static inline const QString accentSetting = QStringLiteral("accent");

    // The accent named by the user default, read afresh on every call; the first accent when the
    // value is missing or is not one of the raw values.
    static Accent currentAccent();
    // The stored appearance; system when the item is missing or holds another text.
    static Appearance storedAppearance();

    static Pair accent(Accent accent);
    static Pair accentDeep(Accent accent);
    static Pair chrome(Accent accent);
    static Pair page(Accent accent);
    static Pair accent() { return accent(currentAccent()); }
    static Pair accentDeep() { return accentDeep(currentAccent()); }
    static Pair chrome() { return chrome(currentAccent()); }
    static Pair page() { return page(currentAccent()); }

    static const Pair recording;
    static const Pair recordingDeep;
    static const Pair good;
    static const Pair delivered;
    static const Pair warning;
    static const Pair inHouse;
    static const Pair byoFinance;
    static const Pair orange;

    // The neutral page that the chrome and page rows blend the accent with.
    static const Pair neutralPage;

    // Whether colours draw their dark triple. `portalScheme` is the desktop portal's colour-scheme
    // setting when it answered (1 prefers dark, 2 prefers light, 0 no preference); without a
    // preference the lightness of the palette's window colour decides.
    static bool drawsDark(Appearance appearance, std::optional<uint> portalScheme, const QColor& paletteWindow);

    static QString fontFamily();
    static QString monoFamily();

    // Small print under a figure or in a badge.
    static constexpr qreal micro() { return 9; }
    // Labels of figures and of rows, times and counts beside a heading.
    static constexpr qreal caption() { return 10; }
    static constexpr qreal footnote() { return 11; }
    // The running text of rows and cards.
    static constexpr qreal body() { return 12; }
    static constexpr qreal callout() { return 13; }
    static constexpr qreal subheadline() { return 14; }
    // The title of a card or a section.
    static constexpr qreal headline() { return 15; }
    // The title of a sheet or a window.
    static constexpr qreal title() { return 17; }
    // The title of a page.
    static constexpr qreal pageTitle() { return 22; }
    static constexpr qreal largeTitle() { return 26; }

    static constexpr qreal hairSpacing() { return 2; }
    static constexpr qreal tightSpacing() { return 4; }
    static constexpr qreal smallSpacing() { return 6; }
    static constexpr qreal spacing() { return 8; }
    static constexpr qreal mediumSpacing() { return 10; }
    static constexpr qreal largeSpacing() { return 14; }
    static constexpr qreal sectionSpacing() { return 18; }

    // The instance QML sees; lives for the run.
    static Style* shared();
    static Style* create(QQmlEngine*, QJSEngine*);

    Appearance appearance() const { return appearance_; }
    // Stores the appearance in the keychain and redraws.
    void setAppearance(Appearance appearance);
    QString accentName() const { return raw(currentAccent()); }
    // Writes the user default "accent" as given and redraws.
    void setAccentName(const QString& raw);
    bool dark() const;

    QColor accentColour() const { return draw(accent()); }
    QColor accentDeepColour() const { return draw(accentDeep()); }
    QColor chromeColour() const { return draw(chrome()); }
    QColor pageColour() const { return draw(page()); }
    QColor recordingColour() const { return draw(recording); }
    QColor recordingDeepColour() const { return draw(recordingDeep); }
    QColor goodColour() const { return draw(good); }
    QColor deliveredColour() const { return draw(delivered); }
    QColor warningColour() const { return draw(warning); }
    QColor inHouseColour() const { return draw(inHouse); }
    QColor byoFinanceColour() const { return draw(byoFinance); }
    QColor orangeColour() const { return draw(orange); }
    QColor primaryColour() const;
    QColor secondaryColour() const;
    QColor tertiaryColour() const;
    QColor quaternaryColour() const;
    QColor materialColour() const;
    QColor surfaceColour() const;

    // Reads the appearance item and the accent again and redraws (after the keychain was opened,
    // or after someone else wrote the accent).
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void changed();

private:
    explicit Style(QObject* parent = nullptr);
    QColor draw(const Pair& pair) const { return pair.pick(dark()).colour(); }

    Appearance appearance_ = Appearance::system;
    DesktopScheme* desktop_ = nullptr;
};

} // namespace kestrove
