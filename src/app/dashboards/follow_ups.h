#pragma once

#include "clocked_model.h"

#include "hubspot/follow_up.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kestrove::FollowUps {

// How many are listed, with "+" when the CRM counted more: "100+", "12".
QString waitingCount(qsizetype listed, int total);

// Whole days since `date` by the calendar of `zone`; 0 when there is no count.
qint64 daysSince(const QDateTime& date, const QDateTime& now, const QTimeZone& zone);

// The age of a check-in: "today", "1 day", "2 days".
QString age(qint64 days);
// Three days or more without a word.
bool quiet(qint64 days);

// The line under the section's title.
QString subtitle(const std::vector<FollowUp>& followUps, bool loading, const std::optional<QString>& problem,
    const QDateTime& now, const QTimeZone& zone);

// The row's second line: the phone, else the e-mail, else "No number on file".
QString contactLine(const FollowUp& followUp);
// Whether the contact is marked inactive (in any letter case).
bool inactive(const FollowUp& followUp);
QString help(const FollowUp& followUp);

// Shown after the rows when the list was cut at its page.
inline const QString moreText = QStringLiteral("More than a page of them — open HubSpot to see the rest");

} // namespace kestrove::FollowUps

namespace kestrove {

// The numbers row's count button and the follow-ups section over the controller's follow-ups; the
// ages are taken at the dashboard's `now`.
class FollowUpsModel : public ClockedModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString count READ count NOTIFY changed) // "100+"
    Q_PROPERTY(bool any READ any NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed) // nothing listed while loading()
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Objects with id, name, inactive, contact, age (text, or undefined), quiet, help, page and
    // linked (the page can be opened; without it help is empty).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool more READ more NOTIFY changed) // the CRM counted more than are listed
    Q_PROPERTY(QString moreText READ moreText CONSTANT)

public:
    explicit FollowUpsModel(QObject* parent = nullptr);

    QString count() const;
    bool any() const;
    bool checking() const;
    QString subtitle() const;
    QVariantList rows() const { return rows_; }
    bool more() const;
    QString moreText() const { return FollowUps::moreText; }

Q_SIGNALS:
    void rowsChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    // A read runs, or the chosen rep's follow-ups are still to be read.
    bool loading() const;
    void refresh();

    QVariantList rows_;
};

} // namespace kestrove
