#pragma once

#include "style.h"

#include <QObject>
#include <QString>

namespace kestrove {

// Who is selling on this computer and the look of the window, kept across runs: each field is
// stored on every write, also of an unchanged value, in the keychain item or user default named
// beside it. Giving the fields their starting values is no write. Lives on the main thread.
class SettingsState : public QObject {
    Q_OBJECT

public:
    struct Stored {
        QString pastedKey;
        QString repName;
        QString ownerID;
        bool solidBackground = true;
        Style::Appearance appearance = Style::Appearance::system;
        Style::Accent accent = Style::Accent::kestrove;
    };

    static inline const QString portalSetting = QStringLiteral("hubspot-portal");

    // Reads the keychain and the user defaults; writes neither.
    static Stored read();

    // `portalFallback` is the account id when the user default names none.
    SettingsState(Stored stored, QString portalFallback, QObject* parent = nullptr);

    // The CRM key pasted in the settings; keychain item "hubspot-token".
    const QString& pastedKey() const { return stored_.pastedKey; }
    void setPastedKey(const QString& value);
    // The rep's display name; keychain item "rep-name".
    const QString& repName() const { return stored_.repName; }
    void setRepName(const QString& value);
    // The rep's CRM owner id, empty while no rep is chosen; keychain item "owner-id".
    const QString& ownerID() const { return stored_.ownerID; }
    void setOwnerID(const QString& value);
    // Keychain item "solid-background", "1" or "0".
    bool solidBackground() const { return stored_.solidBackground; }
    void setSolidBackground(bool value);
    // Keychain item "appearance", the raw value.
    Style::Appearance appearance() const { return stored_.appearance; }
    void setAppearance(Style::Appearance value);
    // User default "accent", the raw value.
    Style::Accent accent() const { return stored_.accent; }
    void setAccent(Style::Accent value);
    // The CRM account id of web links: the user default "hubspot-portal", else the build's. Read
    // afresh at every read; nothing in the application writes it.
    QString portalID() const;

Q_SIGNALS:
    void pastedKeyChanged();
    void repNameChanged();
    void ownerIDChanged();
    void solidBackgroundChanged();
    void appearanceChanged();
    void accentChanged();
    // After every write of the pasted key, once it is stored, with the value it had before.
    void pastedKeyWritten(const QString& before);

private:
    Stored stored_;
    QString portalFallback_;
};

} // namespace kestrove
