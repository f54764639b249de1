#include "settings_state.h"

#include "accounts/keychain.h"
#include "state_fields.h"

#include <QSettings>

namespace kestrove {
SettingsState::Stored SettingsState::read()
{
    Stored stored;
    stored.pastedKey = Keychain::get(Keychain::hubSpotToken).value_or(QString());
    stored.repName = Keychain::get(Keychain::repName).value_or(QString());
    stored.solidBackground
        = Keychain::get(Keychain::solidBackground).value_or(QStringLiteral("1")) == QStringLiteral("1");
    stored.appearance = Style::storedAppearance();
    stored.accent = Style::currentAccent();
    stored.ownerID = Keychain::get(Keychain::ownerID).value_or(QString());
    return stored;
}

SettingsState::SettingsState(Stored stored, QString portalFallback, QObject* parent)
    : QObject(parent), stored_(std::move(stored)), portalFallback_(std::move(portalFallback))
{
}

void SettingsState::setPastedKey(const QString& value)
{
    const QString before = stored_.pastedKey;
    assign(this, stored_.pastedKey, value, &SettingsState::pastedKeyChanged);
    Keychain::set(value, Keychain::hubSpotToken);
    Q_EMIT pastedKeyWritten(before);
}

void SettingsState::setRepName(const QString& value)
{
    assign(this, stored_.repName, value, &SettingsState::repNameChanged);
    Keychain::set(value, Keychain::repName);
}

void SettingsState::setOwnerID(const QString& value)
{
    assign(this, stored_.ownerID, value, &SettingsState::ownerIDChanged);
    Keychain::set(value, Keychain::ownerID);
}

void SettingsState::setSolidBackground(bool value)
{
    assign(this, stored_.solidBackground, value, &SettingsState::solidBackgroundChanged);
    Keychain::set(value ? QStringLiteral("1") : QStringLiteral("0"), Keychain::solidBackground);
}

void SettingsState::setAppearance(Style::Appearance value)
{
    assign(this, stored_.appearance, value, &SettingsState::appearanceChanged);
    // The theme stores the raw value in the keychain item and redraws.
    Style::shared()->setAppearance(value);
}

void SettingsState::setAccent(Style::Accent value)
{
    assign(this, stored_.accent, value, &SettingsState::accentChanged);
    // The theme stores the raw value in the user default and redraws.
    Style::shared()->setAccentName(Style::raw(value));
}

QString SettingsState::portalID() const
{
    const QVariant stored = QSettings(QStringLiteral("Kestrove"), QStringLiteral("Kestrove")).value(portalSetting);
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        return stored.toString();
    return portalFallback_;
}

} // namespace kestrove
