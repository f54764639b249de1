#pragma once

#include <QColor>
#include <QObject>

#include <optional>

class QDBusVariant;

namespace kestrove {

// What the desktop says about light and dark. Qt 6.4 has no colour-scheme API, so this asks the
// desktop portal's appearance setting over the session bus (and follows its changes), and keeps
// the palette's window colour for desktops without a portal.
class DesktopScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopScheme(QObject* parent = nullptr);

    // The portal's "color-scheme" once it answered: 0 no preference, 1 prefers dark, 2 prefers light.
    std::optional<uint> portalScheme() const { return portalScheme_; }
    QColor paletteWindow() const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    std::optional<uint> portalScheme_;
};

} // namespace kestrove
