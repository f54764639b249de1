#pragma once

#include "fake_hubspot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace kestrove::stage {

// A fake CRM that keeps what it is told: deals, contacts, owners and the deal pipeline, searched
// as the CRM searches them (filter groups ORed, their filters ANDed, sorts, pages, totals), and
// the updates that filing sends. The notes and files it sends are kept in the fake CRM's one
// store, which also answers a deal's notes and the searches for files, so that what was created is
// found again as the CRM finds it. Safe to use from the test while it serves.
class DemoCrm : public fakes::FakeHubSpot {
public:
    struct Note {
        QString id;
        QJsonObject properties; // hs_note_body, hs_timestamp, hs_attachment_ids
        QStringList deals; // the deals it is filed on
    };
    struct File {
        QString id;
        QString name;
        QString folder;
        QByteArray bytes;
    };

    DemoCrm();
    ~DemoCrm() override;

    void putDeal(const QString& id, const QJsonObject& properties);
    void putContact(const QString& id, const QJsonObject& properties);
    void associate(const QString& dealID, const QString& contactID);
    // An owner as the CRM lists it: {"id", "firstName", "lastName", "email", "teams": [...]}.
    void putOwner(const QJsonObject& owner);
    // The "default" pipeline's stages in display order, as (id, label) pairs.
    void setStages(const QList<QPair<QString, QString>>& stages);

    std::optional<QJsonObject> dealProperties(const QString& id) const;
    std::vector<Note> notesOn(const QString& dealID) const;
    std::vector<File> storedFiles() const;

    // Whether a record's properties pass one search filter, as the CRM decides it; exposed for tests.
    static bool passes(const QJsonObject& properties, const QJsonObject& filter);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kestrove::stage
