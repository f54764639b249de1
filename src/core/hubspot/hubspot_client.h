#pragma once

#include "deal/hubspot_contact.h"
#include "deal/hubspot_deal.h"
#include "deal/hubspot_error.h"
#include "hubspot/board_search.h"
#include "hubspot/follow_up.h"
#include "hubspot/pipeline_stage.h"
#include "hubspot/sales_person.h"
#include "hubspot/waiting_customer.h"
#include "support/file_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kestrove {

// The one road to the CRM's REST API: a token and a base address, freely copied; callers build one
// whenever they need it. Every operation is a coroutine that throws HubSpotError. An operation
// works on a copy of the client taken when it is called (`self` where it waits more than once), so
// the caller may change or destroy its client while the operation runs.
class HubSpotClient {
public:
    // Waits between retries; tests inject one that records the wait and returns at once.
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    using Query = QList<QPair<QString, QString>>;

    // The CRM's public REST API address, shared by every caller.
    static QUrl apiBase();
    // The CRM's web app (scheme and host), where links to contacts and deals lead.
    static QUrl webBase();

    HubSpotClient(QString token, QUrl base);

    // A client over the token in KESTROVE_HUBSPOT_TOKEN (taken unchanged); missingToken when unset or empty.
    static HubSpotClient fromEnvironment();

    QString token; // sent as the bearer token, exactly as held
    QUrl base; // scheme and host, no path
    Sleeper sleeper; // real waits unless replaced
    std::chrono::milliseconds timeout { 120000 }; // of silence on each request
    // The current moment, where a search window ends now and a note is stamped; tests fix it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // True when the CRM accepts the token; an unaccepted token throws the CRM's `api` error.
    QCoro::Task<bool> check() const;

    // Reading deals. The properties asked for when a full deal is read.
    static const QStringList& dealProperties();
    // The one parser of CRM deal objects ({"id", "properties"}); none without a text "id".
    static std::optional<HubSpotDeal> deal(const QJsonObject& object);
    // The one reader of CRM dates: epoch milliseconds, RFC 3339 with or without a fraction, or a
    // day alone ("2024-05-01", midnight UTC); none otherwise.
    static std::optional<QDateTime> date(const QString& text);
    // The deal with this id, read with all of dealProperties(); notFound("Deal <id>") when the CRM has none.
    QCoro::Task<HubSpotDeal> deal(QString id) const;

    // The deal of a car from what the rep typed: an appointment number, then a stock number (a
    // number of five characters or more), then a deal reference, then its first four characters.
    // Read with dealProperties(); none when nothing matches or the text is blank.
    QCoro::Task<std::optional<HubSpotDeal>> car(QString matching) const;

    // Deal and contact searches (first page only, in the CRM's order).
    // Deals whose name holds a word beginning with any of the references, each once; five
    // references to a search, all or nothing.
    QCoro::Task<std::vector<HubSpotDeal>> dealsMatchingReferences(QStringList references) const;
    // Deals whose name holds a word beginning with `prefix` (at least three characters, else none).
    QCoro::Task<std::vector<HubSpotDeal>> dealsWithReferencePrefix(QString prefix) const;
    // Contacts with a phone value ending in the number's last nine digits (seven at least, else none).
    QCoro::Task<std::vector<HubSpotContact>> contactsWithPhone(QString phone) const;
    // The deals of a contact, each read by id; a deal that cannot be read is left out.
    QCoro::Task<std::vector<HubSpotDeal>> dealsForContact(QString contactID) const;
    // The ids of a deal's contacts.
    QCoro::Task<QStringList> contactsOnDeal(QString dealID) const;

    // Check-in and updates. The values of `properties` are sent unchanged.
    QCoro::Task<> updateDeal(QString dealID, QJsonObject properties) const;
    QCoro::Task<> updateContact(QString contactID, QJsonObject properties) const;
    // Marks the deal checked in with the rep on it, and stamps its contacts with the arrival and the
    // rep (best effort: only the deal update can fail it). True on every return.
    QCoro::Task<bool> checkIn(QString dealID, std::optional<QString> salesAssociate, std::optional<QString> ownerID,
        QDateTime at, bool stampArrival) const;
    // Puts the rep on the deal. An empty owner id is refused (notFound "Owner") rather than clearing the owner.
    QCoro::Task<> assign(QString dealID, QString ownerID, std::optional<QString> name) const;

    // What an earlier sending of a create left on the CRM: the id of what it stored, or none.
    using StoredLookUp = std::function<QCoro::Task<std::optional<QString>>()>;

    // Stores a local file in the CRM's file store under `folder`; gives the stored file's id. The
    // name defaults to the file's own name. A file that cannot be read throws FileError, unsent.
    // An upload the CRM answered 503 for (it may have stored it all the same) is looked for before
    // it is sent again, by `stored` or else in its folder by its name, as storedFile does; a
    // look-up that fails ends the upload with that 503.
    QCoro::Task<QString> uploadFile(
        QString path, std::optional<QString> name, QString folder, StoredLookUp stored = {}) const;

    // Files a note with `body` on the deal, attaching the stored files; gives the note's id. With
    // `stored` (noteOnDeal by a mark its body carries, say), a note the CRM answered 503 for (it may
    // have stored it all the same) is looked for before it is sent again; a look-up that fails ends
    // the create with that 503. A 429 is sent again unasked.
    QCoro::Task<QString> createNote(
        QString body, QString dealID, QStringList attachmentIDs, StoredLookUp stored = {}) const;

    // What a create whose answer never came may have left: the id of a file stored in `folder`
    // under `name`, or of a note on the deal whose body holds `mark`. None when the CRM has none.
    QCoro::Task<std::optional<QString>> storedFile(QString name, QString folder) const;
    QCoro::Task<std::optional<QString>> noteOnDeal(QString dealID, QString mark) const;

    // The content type of a file by its extension.
    static QString mimeType(const QString& path);

    // Owners, teams and pipeline stages.
    using Stage = PipelineStage;
    // The dealership's stage ids of cancelled and of returned deals, left out of the boards' counts.
    static inline const QStringList cancelledStages { QStringLiteral("14804242"), QStringLiteral("1310031289") };
    static inline const QStringList returnedStages { QStringLiteral("14804241"), QStringLiteral("14804240") };
    // The CRM's owners (the first 200), sorted by name.
    QCoro::Task<std::vector<SalesPerson>> salesPeople() const;
    // The state code of the owner's primary team; none for the empty id, without a request.
    QCoro::Task<std::optional<QString>> site(QString ownerID) const;
    // The stages of the deal pipeline in display order, from a day-long cache shared by all clients.
    QCoro::Task<std::vector<Stage>> stages(QString pipeline) const;
    // The labels of the "default" pipeline's stages, in order.
    QCoro::Task<QStringList> stageNames() const;

    // Board search filters (see BoardSearch).
    static qint64 dayMilliseconds(const QDateTime& date, const QTimeZone& zone)
    {
        return BoardSearch::dayMilliseconds(date, zone);
    }
    static QJsonArray bookingGroups(const QDateTime& since, const std::optional<QDateTime>& until,
        const std::optional<QString>& ownerID, const std::optional<QString>& state)
    {
        return BoardSearch::bookingGroups(since, until, ownerID, state);
    }
    static std::optional<QString> state(const std::optional<QString>& address)
    {
        return BoardSearch::stateInAddress(address);
    }

    // Who needs a rep's attention.
    using FollowUp = kestrove::FollowUp;
    using Waiting = WaitingCustomer;
    struct FollowUps {
        std::vector<FollowUp> people; // earliest check-in first
        qint64 total = 0; // every match, beyond the limit too
    };
    struct AwaitingDeposit {
        std::vector<HubSpotDeal> deals;
        qint64 total = 0;
        std::optional<QString> stage; // the label of the conducted-test-drive stage
    };
    // The owner's contacts checked in during the last `within` days (24-hour spans back from now)
    // and not yet marked done, at most `limit` of them.
    QCoro::Task<FollowUps> followUps(QString ownerID, int within, int limit) const;
    // The deals checked in on the floor since local midnight, earliest first, at most `limit`.
    QCoro::Task<std::vector<Waiting>> waitingNow(int limit) const;
    // The owner's deals resting in the conducted-test-drive stage, changed in the last `within`
    // days; nothing, without a search, when the pipeline has no such stage.
    QCoro::Task<AwaitingDeposit> awaitingDeposit(QString ownerID, int within, int limit) const;

    // Owner counts and the booking count: one search each, reading only the CRM's "total".
    // The owner's deals with `dateProperty` on or after `since`, leaving out the excluded stages
    // and, when any stage is excluded, every deal with a cancellation or return date.
    QCoro::Task<qint64> countDeals(
        QString ownerID, QString dateProperty, QDateTime since, QStringList excludingStages) const;
    // The deals that countDeals counts, newest first: one page of at most `limit`, read in full.
    QCoro::Task<std::vector<HubSpotDeal>> deals(
        QString ownerID, QString dateProperty, QDateTime since, QStringList excludingStages, int limit) const;
    // The owner's deals cancelled or returned on or after `since`, newest cancellation first.
    QCoro::Task<std::vector<HubSpotDeal>> cancelledDeals(QDateTime since, QString ownerID, int limit) const;
    // Deals booked for a test drive from `since` up to, not including, `until`, in one state or all.
    QCoro::Task<qint64> countBookings(
        QDateTime since, std::optional<QDateTime> until, std::optional<QString> state) const;

    // Bookings and sales lists. An empty owner id or state counts as absent throughout.
    // The lean property list of board queries: no vehicle, appointment or drive-away property.
    static const QStringList& boardProperties();
    // The deals booked for a test drive from `since` up to, not including, `until`; one search of
    // at most `limit` deals, in the CRM's order.
    QCoro::Task<std::vector<HubSpotDeal>> bookings(QDateTime since, std::optional<QDateTime> until,
        std::optional<QString> ownerID, std::optional<QString> state, int limit) const;
    // The deals sold on the local days from `since` up to, not including, `until`, neither cancelled
    // nor returned, newest sale first, read in pages of at most 100 until `limit`. `lean` asks for
    // boardProperties(); `modifiedSince` keeps only the deals changed since then.
    QCoro::Task<std::vector<HubSpotDeal>> dealsSold(QDateTime since, std::optional<QDateTime> until,
        std::optional<QString> ownerID, std::optional<QString> state, int limit, bool lean,
        std::optional<QDateTime> modifiedSince) const;
    // The ids of the deals that dealsSold no longer gives for a window because they were cancelled
    // or returned at or after `modifiedSince`, read as dealsSold reads, up to `limit`.
    QCoro::Task<QSet<QString>> dealsNoLongerSold(QDateTime since, std::optional<QDateTime> until,
        std::optional<QString> state, QDateTime modifiedSince, int limit) const;

    // Check-ins: contacts checked in at or after the moment `since`, by one rep when `ownerID` is
    // not empty; the CRM's "total".
    QCoro::Task<qint64> countCheckIns(std::optional<QString> ownerID, QDateTime since) const;
    // The deals of the contacts checked in on the local days from `since` up to, not including,
    // `until`: kept when the rep owns them or they are checked in, at the site of `state`, and
    // named after the contact who brought them. At most `limit` contacts and deals.
    QCoro::Task<std::vector<HubSpotDeal>> checkedInDeals(std::optional<QString> ownerID, QDateTime since,
        std::optional<QDateTime> until, std::optional<QString> state, int limit) const;

private:
    struct CheckedInReads;

    // The CRM's searches of deals and of contacts.
    static inline const QString dealSearch { QStringLiteral("crm/v3/objects/deals/search") };
    static inline const QString contactSearch { QStringLiteral("crm/v3/objects/contacts/search") };

    struct Request {
        QByteArray method;
        QUrl url;
        QByteArray body; // empty for none
        QByteArray contentType;
        // For a create: the id of what an earlier sending of it left on the CRM, if anything,
        // asked before it is sent again after an answer that may follow its being carried out.
        StoredLookUp stored;
    };

    // `path` under `base`; every record id in it must have gone through `segment`.
    QUrl address(const QString& path, const Query& query = {}) const;
    // A record id as one encoded path segment, so no id can change the path. An id that cannot name
    // a record ("", ".", "..") throws notFound(what + " " + id) without a request.
    static QString segment(const QString& id, const QString& what);

    // Requests sent on a copy of this client.
    QCoro::Task<QJsonObject> get(const QString& path, const Query& query = {}) const;
    // POST or PATCH of a compact JSON body; a body holding a non-finite number is refused unsent.
    QCoro::Task<QJsonObject> sendJson(const QByteArray& method, const QString& path, const QJsonObject& body) const;
    Request jsonRequest(const QByteArray& method, const QString& path, const QJsonObject& body) const;

    QCoro::Task<std::vector<Stage>> readStages(QString pipeline) const;
    // Sales-list pages of the ORed filter groups, until `limit` deals or the last page.
    static QCoro::Task<std::vector<HubSpotDeal>> salesPages(
        HubSpotClient self, QJsonArray groups, QStringList properties, int limit);
    // The total of a deal search of one filter group.
    QCoro::Task<qint64> countDeals(QJsonArray filters) const;

    // The ids of a contact's deals (first page of the association).
    QCoro::Task<QStringList> dealsOfContact(QString contactID) const;

    // Reads the deals of the next unread checked-in contact until none is left.
    static QCoro::Task<> readAssociations(HubSpotClient client, CheckedInReads& reads);

    // The transport: retries and decoding of every request, on the client it is given.
    static QCoro::Task<QJsonObject> send(HubSpotClient client, Request request);
};

} // namespace kestrove
