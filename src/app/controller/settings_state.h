#pragma once

#include "style.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// Who is selling on this computer and the look of the window, kept across runs: each field is
// stored on every write, also of an unchanged value and also through a screen's binding, in the
// keychain item or user default named beside it. Giving the fields their starting values is no
// write. Lives on the main thread.
class SettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the SessionViewModel")
    // The CRM key pasted in the settings; keychain item "hubspot-token".
    Q_PROPERTY(QString pastedKey READ pastedKey WRITE setPastedKey NOTIFY pastedKeyChanged)
    // The rep's display name; keychain item "rep-name".
    Q_PROPERTY(QString repName READ repName WRITE setRepName NOTIFY repNameChanged)
    // The rep's CRM owner id, empty while no rep is chosen; keychain item "owner-id".
    Q_PROPERTY(QString ownerID READ ownerID WRITE setOwnerID NOTIFY ownerIDChanged)
    // Keychain item "solid-background", "1" or "0".
    Q_PROPERTY(bool solidBackground READ solidBackground WRITE setSolidBackground NOTIFY solidBackgroundChanged)
    // Keychain item "appearance", the raw value.
    Q_PROPERTY(kestrove::Style::Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    // User default "accent", the raw value.
    Q_PROPERTY(kestrove::Style::Accent accent READ accent WRITE setAccent NOTIFY accentChanged)
    // The CRM account id of web links: the user default "hubspot-portal", else the build's. Read
    // afresh at every read; nothing in the application writes it.
    Q_PROPERTY(QString portalID READ portalID CONSTANT)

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

    const QString& pastedKey() const { return stored_.pastedKey; }
    void setPastedKey(const QString& value);
    const QString& repName() const { return stored_.repName; }
    void setRepName(const QString& value);
    const QString& ownerID() const { return stored_.ownerID; }
    void setOwnerID(const QString& value);
    bool solidBackground() const { return stored_.solidBackground; }
    void setSolidBackground(bool value);
    Style::Appearance appearance() const { return stored_.appearance; }
    void setAppearance(Style::Appearance value);
    Style::Accent accent() const { return stored_.accent; }
    void setAccent(Style::Accent value);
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
