/*
 * Stands up the fake services that an application run talks to and writes the files that point it
 * at them. The constructor fills the CRM and the backend with people, bookings and sales dated
 * around one given moment, puts a packed engine and small web pages in the bucket, and writes the
 * speech model and the engine's script. The services file comes last, since it carries the engine
 * archive's hash and the fakes' addresses. environment() then names the files to the application's
 * process. Failed steps throw, so a half-built stage doesn't reach the test.
 */
#include "stage.h"

#include "fake_engine_process.h"
#include "unused_port.h"
#include "whisper_test_model.h"

#include "support/atomic_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <stdexcept>

namespace kestrove::stage {

namespace {

QString dayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

// Gives the instant in UTC, whatever zone `at` is in: 09:00 at UTC+10 becomes 23:00 of the day
// before, with a "Z". dayText() has no zone and keeps the local day, so the two can show different
// days for one booking.
QString moment(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// Creates the parent folders first and replaces a file that is already there. Comparing the count
// written with the size makes a partial write throw as well as a failed open.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("the stage could not write " + path.toStdString());
}

// Runs tar in `folder` and gives the archive it made.
QByteArray tarball(const QString& folder, const QStringList& arguments, const QString& output)
{
    QProcess tar;
    // The arguments name their members relative to this folder, so the archive holds "lib" and not
    // the temporary path that leads to it.
    tar.setWorkingDirectory(folder);
    tar.start(QStringLiteral("/usr/bin/tar"), arguments);
    // Waits up to two minutes. A tar that can't be started also ends up here, because
    // waitForFinished() then gives false.
    if (!tar.waitForFinished(120000) || tar.exitCode() != 0)
        throw std::runtime_error("tar failed: " + tar.readAllStandardError().toStdString());
    QFile file(output);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The email comes from the first name alone, so two owners with one first name would share an
// address. The team's id is its first three letters: "QLD Sales" gives "QLD".
QJsonObject owner(const QString& id, const QString& first, const QString& last, const QString& team)
{
    return QJsonObject { { "id", id }, { "firstName", first }, { "lastName", last },
        { "email", first.toLower() + QStringLiteral("@northside.example") },
        { "teams", QJsonArray { QJsonObject { { "id", team.left(3) }, { "name", team }, { "primary", true } } } } };
}

// Numbers are kept as digits in text, the form in which the deals' properties hold them. vehicle()
// uses the first four fields, priced() the price again and the rest.
struct Car {
    const char* make;
    const char* variant;
    const char* year;
    const char* price;
    const char* odometer;
    const char* fuel;
    const char* body;
    const char* colour;
};

// The loops in fill() count on eight entries, by a plain index for the bookings and by a remainder
// of 8 elsewhere; with fewer, they would read past the end.
const Car cars[] = {
    { "Toyota", "Hilux SR5", "2021", "48990", "38412", "Diesel", "Ute", "Glacier White" },
    { "Mazda", "CX-5 Maxx Sport", "2020", "33990", "45120", "Petrol", "SUV", "Soul Red" },
    { "Hyundai", "i30 Active", "2019", "21990", "61877", "Petrol", "Hatch", "Polar White" },
    { "Ford", "Ranger XLT", "2022", "55990", "22050", "Diesel", "Ute", "Meteor Grey" },
    { "Kia", "Sportage SX", "2021", "32990", "30318", "Petrol", "SUV", "Clear White" },
    { "Mitsubishi", "Outlander LS", "2018", "24990", "78940", "Petrol", "SUV", "Titanium" },
    { "Subaru", "Forester 2.5i", "2020", "31990", "52203", "Petrol", "SUV", "Crystal Black" },
    { "Volkswagen", "Golf 110TSI", "2019", "26990", "57761", "Petrol", "Hatch", "Pure White" },
};

// `index` keeps appointment and stock ids apart between groups of deals. fill() passes 0 to 7 for
// bookings, 20 to 25 for follow-ups and 40 to 50 for sales, so the first sale gets stock id
// S12440.
QJsonObject vehicle(const Car& car, int index)
{
    return QJsonObject { { "vehicle_make", car.make }, { "vehicle_variant", car.variant }, { "vehicle_year", car.year },
        { "amount", car.price }, { "appointment_id", QString::number(482910 + index) },
        { "stock_id", QStringLiteral("S%1").arg(12400 + index) },
        { "vehicle_location", "Northside Brisbane" } };
}

// `base` is taken by value and changed as a copy. Where both objects have a key, the one in `more`
// wins, so callers put the specific properties last.
QJsonObject merged(QJsonObject base, const QJsonObject& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// What the deal builder prices a booked car from: its price before government charges, the
// on-road charges, its specification and the cover on offer.
QJsonObject priced(const Car& car)
{
    return QJsonObject { { "egc__incl_gst_", car.price }, { "transfer_fee", "38.50" },
        { "motor_vehicle_duty", QString::number(QByteArray(car.price).toInt() * 3 / 100) },
        { "registration_fee", "412" }, { "ctp", "389" }, { "handover_charges", "595" },
        { "vehicle_odometer", car.odometer }, { "vehicle_fuel_type", car.fuel },
        { "vehicle_transmission", "Automatic" }, { "vehicle_body_type", car.body }, { "vehicle_colour", car.colour },
        { "vehicle_seats", "5" }, { "ew_price_12_month_finance", "699" }, { "ew_price_24_month_finance", "1099" },
        { "ew_price_36_month_finance", "1399" } };
}

// The products and the dealership's own finance of a sold deal.
QJsonObject soldWithProducts(bool inHouse)
{
    // The total is written out, not computed: 1299 for the warranty and 450 for tinting make 1749.
    // Change one and the total must follow.
    QJsonObject properties { { "ewvas_sold", "Yes" }, { "extended_warranty_opted", "Yes" },
        { "extended_warranty_plan_new", "5 year" }, { "extended_warranty_amount", "1299" }, { "tinting_opted", "Yes" },
        { "type_of_tint_be", "Ceramic" }, { "tinting_price", "450" }, { "total_vas_price", "1749" } };
    if (inHouse) {
        properties = merged(properties,
            { { "payment_mode", "Finance" }, { "finance_type", "In-house" }, { "in_house_finance_status", "Approved" },
                { "selected_lender_name", "Lendro" }, { "loan_amount", "28500" },
                { "selected_repayment_amount", "189" }, { "selected_repayment_frequency", "Weekly" } });
    } else {
        properties.insert("payment_mode", "Cash");
    }
    return properties;
}

} // namespace

Stage::Stage(Options options) : options_(std::move(options))
{
    // The empty name is tested first, so mkpath() runs only on a folder that was really given. An
    // existing folder is accepted, and files of the same names in it are replaced.
    if (options_.folder.isEmpty() || !QDir().mkpath(options_.folder))
        throw std::runtime_error("the stage needs a folder of its own");
    // Starts from the compiled addresses so that fields not set below keep their values. This must
    // stay ahead of publishEngine(), which stores the archive's hash in `services_`; assigned
    // later, it would wipe that hash.
    services_ = ServiceAddresses::compiled();
    crm_.requireToken(StageBackend::crmToken.toUtf8());
    fill(options_.now);
    publishEngine();
    writeSpeechModel();
    writeEngineScript();

    services_.backendHome = backend_.base();
    services_.backendKey = fakes::FakeBackend::clientKey;
    services_.hubspotApi = crm_.base();
    services_.hubspotWeb = crm_.base();
    services_.hubspotPortal = QStringLiteral("246810");
    services_.engineLibrary = bucket_.base();
    services_.enginePort = fakes::unusedPort();
    services_.speechModelBase = bucket_.base();
    // Takes the bucket's base and replaces its path. The names passed below must equal those under
    // which publishEngine() puts the pages.
    const auto page = [this](const QString& name) {
        QUrl address = bucket_.base();
        address.setPath(QLatin1Char('/') + name);
        return address;
    };
    services_.lotGrid = page(QStringLiteral("lot-grid.html"));
    services_.agedStock = page(QStringLiteral("aged-stock.html"));
    services_.championship = page(QStringLiteral("championship.html"));
    // Written once `services_` is complete; what is set after this point would not reach a process
    // that reads the file.
    if (!services_.write(servicesFile()))
        throw std::runtime_error("the stage could not write its services file");
}

Stage::~Stage() = default;

QString Stage::servicesFile() const
{
    return QDir(options_.folder).filePath(QStringLiteral("services.json"));
}

QString Stage::engineScript() const
{
    return QDir(options_.folder).filePath(QStringLiteral("engine-script.json"));
}

// Only names the path. The stage writes the script but not this record, so the file may not exist
// yet.
QString Stage::engineRecord() const
{
    return QDir(options_.folder).filePath(QStringLiteral("engine-record.jsonl"));
}

// Entries have the "NAME=value" form, to be added to a process's environment. They hold paths, so
// the stage's folder must still be there when the process reads them.
QStringList Stage::environment() const
{
    return { QStringLiteral("KESTROVE_SERVICES=") + servicesFile(),
        QStringLiteral("KESTROVE_FAKE_ENGINE_SCRIPT=") + engineScript(),
        QStringLiteral("KESTROVE_FAKE_ENGINE_RECORD=") + engineRecord() };
}

// An email without a seat gives an empty string, not an error.
QString Stage::seatKey(const QString& email) const
{
    const std::optional<StageBackend::Seat> seat = backend_.seat(email);
    return seat ? seat->key : QString();
}

// Words carry their leading space and the full stop has none, so the pieces joined without
// separators read as running text. The answers in writeEngineScript() speak of the same visit,
// with its tint, mats, white car and deposit, so a change of story here belongs there too.
QStringList Stage::heard()
{
    // One token each, none twice: what the speech model hears in every 30 seconds of any sound.
    return QStringList { " Jo", " came", " back", " today", " after", " her", " drive", " yesterday", " and",
        " wants", " tint", " plus", " mats", " on", " the", " white", " car", ".", " She", " paid", " a", " deposit",
        " of", " five", " hundred", " dollars", " so", " we", " can", " hold", " it", " until", " Saturday", " when",
        " partner", " comes", " in", " to", " sign", " everything", " We", " also", " talked", " about", " finance",
        " through", " our", " lender", " weekly", " payments", " warranty", " for", " three", " years", " roadside",
        " help", " number", " plates", " trade", " value", " old", " sedan", " service", " history", " keys",
        " Thanks", " mate" };
}

// Seeds people first, then three groups of deals in id ranges of their own: bookings from 9001,
// follow-ups from 9101 and sales from 9201. Contacts run from 7001 and 7101, and the sales have
// none. The days and hours derive from `now`, but deals given no modification time get the real
// clock's from putDeal().
void Stage::fill(const QDateTime& now)
{
    const QDate today = now.date();
    // Builds times in the zone of `now`, so hour 9 means nine o'clock there; moment() converts to
    // UTC on the way into a property.
    const auto at = [&](const QDate& day, int hour, int minute = 0) {
        return QDateTime(day, QTime(hour, minute), now.timeZone());
    };

    // The CRM's owners and the workspace's seats.
    crm_.putOwner(owner("5001", "Sam", "Carter", "QLD Sales"));
    crm_.putOwner(owner("5002", "Priya", "Nair", "QLD Sales"));
    crm_.putOwner(owner("5003", "Tom", "Walsh", "QLD Sales"));
    crm_.putOwner(owner("5004", "Mia", "Chen", "NSW Sales"));
    crm_.putOwner(owner("5005", "Luke", "Brown", "VIC Sales"));
    crm_.putOwner(owner("5006", "Ava", "Singh", "NSW Sales"));
    const QDateTime yesterday = now.addDays(-1);
    // The seats of Sam, Priya and Tom carry the ids of the CRM owners put above, 5001 to 5003, and
    // Dana's has none. These ids must stay in step, as the deals below name their owners by the
    // same ones.
    backend_.addSeat({ "seat-dana", "Dana Hughes", ownerEmail, "stage-seat-dana", "manager", std::nullopt, true, true,
        true, yesterday });
    backend_.addSeat({ "seat-sam", "Sam Carter", managerEmail, "stage-seat-sam", "manager", QStringLiteral("5001"),
        true, false, true, yesterday });
    backend_.addSeat({ "seat-priya", "Priya Nair", repEmail, "stage-seat-priya", "bridgetop", QStringLiteral("5002"),
        false, false, true, now.addSecs(-3600) });
    backend_.addSeat({ "seat-tom", "Tom Walsh", recorderEmail, "stage-seat-tom", "recorder", QStringLiteral("5003"),
        false, false, true, std::nullopt });
    backend_.setBrowserAccount(managerEmail);

    // The deals below refer to these stages by id in "dealstage", so an id renamed here must be
    // renamed there. The list's order becomes the display order.
    crm_.setStages({ { "appointmentscheduled", "Test drive booked" }, { "checkedin", "Checked in" },
        { "conducted", "Test drive conducted" }, { "closedwon", "Deposit paid" }, { "delivered", "Delivered" },
        { "14804242", "Cancelled" }, { "14804241", "Returned" } });

    // Today's bookings across the hours, the first ones arrived and on the floor.
    struct Customer {
        const char* reference;
        QString first;
        QString last;
    };
    // The position decides the rest of a booking: its hour, its car, its ids and whether the
    // customer has arrived. The second name holds tags, so a screen that renders names as rich
    // text would show it without them.
    const Customer customers[] = {
        { "B8FNSA", "Jo", "Smith" },
        { "K7QX2M", "<b>Jo</b>", "Smith" }, // markupReference
        { "R4TWPL", "Aroha", "Ngata" },
        { "M2HDKC", "Chloe", "Tran" },
        { "Z9VBNE", "Dev", "Patel" },
        { "P3LSQA", "Ella", "Murphy" },
        { "T6GYRW", "Finn", "O'Brien" },
        { "H5CJXU", "Grace", "Kim" },
    };
    // The first booking, i = 0, is deal 9001 with contact 7001, in the slot "09:00 - 09:30" with
    // its confirmation call at 08:00. The last one starts at 16:00.
    for (int i = 0; i < 8; ++i) {
        const Customer& customer = customers[i];
        const int hour = 9 + i;
        const QString id = QString::number(9001 + i);
        const QString contactID = QString::number(7001 + i);
        const bool arrived = i >= 1 && i <= 3; // the demo deal arrives when its visit is recorded
        const QString name = customer.first + u' ' + customer.last;
        QJsonObject deal = merged(merged(vehicle(cars[i], i), priced(cars[i])),
            { { "dealname", QLatin1String(customer.reference) + QStringLiteral(" - ") + name },
                { "dealstage", arrived ? "checkedin" : "appointmentscheduled" }, { "ticket_owner", "5002" },
                { "hubspot_owner_id", "5002" }, { "test_drive_booking_date", dayText(today) },
                { "td_booking_slot", QStringLiteral("%1:00 - %1:30").arg(hour, 2, 10, QLatin1Char('0')) },
                { "td_confirmation_call___1_hr_before_td", moment(at(today, hour - 1)) },
                { "car_location_at_time_of_sale", "QLD" }, { "td_address", "40 Gympie Rd, Kedron QLD 4031" },
                { "test_drive_status", arrived ? "Checked-In" : "Booked" } });
        // Left out altogether for the others, so a HAS_PROPERTY filter finds just the arrived
        // deals. At i = 1 the slot starts at 10:00 and the check-in is at 10:05.
        if (arrived)
            deal.insert("check_inwalk_in_date", moment(at(today, hour, 5)));
        crm_.putDeal(id, deal);
        QJsonObject contact { { "firstname", customer.first }, { "lastname", customer.last },
            { "mobilephone", QStringLiteral("04123456%1").arg(10 + i) },
            { "email", QStringLiteral("customer%1@example.com").arg(i + 1) }, { "hubspot_owner_id", "5002" },
            { "customer_status__active_inactive_", "Active" } };
        // The contact's property is spelt with one more underscore than the deal's above.
        if (arrived)
            contact.insert("check_in_walk_in_date", moment(at(today, hour, 5)));
        crm_.putContact(contactID, contact);
        crm_.associate(id, contactID);
    }

    // A week of follow-ups: customers who drove in the last days and have not bought yet.
    const QStringList followUps { "Hamish Reid", "Isla Thompson", "Jack Nguyen", "Kate Wilson", "Liam Scott",
        "Maya Lopez" };
    for (int i = 0; i < followUps.size(); ++i) {
        const QString id = QString::number(9101 + i);
        const QString contactID = QString::number(7101 + i);
        // Goes back one day per customer: i = 0 is yesterday at 11:20, i = 4 is five days ago at
        // 15:20, and i = 5 is six days ago, back at 11:20.
        const QDateTime visited = at(today.addDays(-(i + 1)), 11 + i % 5, 20);
        // The modification time is given here so that putDeal() keeps the day of the visit.
        // Without it, the six deals would all look changed just now. The car index wraps: i = 5
        // gives (5 + 3) % 8 = 0, the first car.
        crm_.putDeal(id, merged(vehicle(cars[(i + 3) % 8], 20 + i),
            { { "dealname", QStringLiteral("F%1QK%2 - ").arg(i + 2).arg(i + 7) + followUps[i] },
                { "dealstage", "conducted" }, { "ticket_owner", "5002" }, { "hubspot_owner_id", "5002" },
                { "car_location_at_time_of_sale", "QLD" }, { "test_drive_status", "Test Drive Done" },
                { "hs_lastmodifieddate", moment(visited) } }));
        crm_.putContact(contactID,
            { { "firstname", followUps[i].section(u' ', 0, 0) }, { "lastname", followUps[i].section(u' ', 1) },
                { "mobilephone", QStringLiteral("04987654%1").arg(10 + i) }, { "hubspot_owner_id", "5002" },
                { "check_in_walk_in_date", moment(visited) }, { "latest_td_conducted_date", moment(visited) },
                { "customer_status__active_inactive_", "Active" } });
        crm_.associate(id, contactID);
    }

    // This month's sales: the showroom's, with products and the dealership's own finance, and the
    // rest of the country's.
    struct Sale {
        const char* owner;
        const char* state;
        bool inHouse;
    };
    // Five sales are in QLD, four in NSW and two in VIC, and seven of the eleven have in-house
    // finance. Tests that count or rank sales depend on these rows.
    const Sale sales[] = {
        { "5002", "QLD", true },
        { "5002", "QLD", false },
        { "5001", "QLD", true },
        { "5003", "QLD", false },
        { "5002", "QLD", true },
        { "5004", "NSW", true },
        { "5006", "NSW", false },
        { "5004", "NSW", true },
        { "5005", "VIC", true },
        { "5005", "VIC", false },
        { "5006", "NSW", true },
    };
    const int days = today.day();
    for (int i = 0; i < int(std::size(sales)); ++i) {
        const Sale& sale = sales[i];
        // The remainder keeps each sale between the first of the month and today: on the 10th, i =
        // 4 gives 1 + 12 % 10 = 3, the third. On the 1st, all of them fall on that day.
        const QDate soldOn = QDate(today.year(), today.month(), 1 + (i * 3) % days);
        crm_.putDeal(QString::number(9201 + i),
            merged(merged(vehicle(cars[i % 8], 40 + i), soldWithProducts(sale.inHouse)),
                { { "dealname", QStringLiteral("S%1LD%2 - Sold Customer %3").arg(i + 3).arg(i).arg(i + 1) },
                    { "dealstage", "closedwon" }, { "ticket_owner", sale.owner },
                    { "hubspot_owner_id", sale.owner }, { "date_of_sale", dayText(soldOn) },
                    { "car_location_at_time_of_sale", sale.state }, { "interstate_sale_yesno", "No" } }));
    }
}

void Stage::publishEngine()
{
    // Removed with its contents when the method returns, which is why the archives are read into
    // memory and put in the bucket from there.
    QTemporaryDir work;
    const QString package = work.filePath(QStringLiteral("pkg"));
    QDir().mkpath(package + QStringLiteral("/lib"));
    if (!QFile::copy(test::FakeEngine::executable(), package + QStringLiteral("/kestrove-engine")))
        throw std::runtime_error("the stage could not copy the fake engine");
    // The tar call below names "lib", so the package must have that folder; the file also keeps it
    // from being empty.
    writeFile(package + QStringLiteral("/lib/README"), "The stage's engine.");
    const QString engine = work.filePath(QStringLiteral("engine.tgz"));
    const QByteArray packed = tarball(package, { "-czf", engine, "kestrove-engine", "lib" }, engine);
    bucket_.put(QStringLiteral("engine-1.tgz"), packed);
    // Hashes the very bytes put in the bucket. Packing a second time could give other bytes, since
    // tar records modification times, and the hash would no longer match the download.
    services_.engineSha256 = QCryptographicHash::hash(packed, QCryptographicHash::Sha256).toHex();

    const QString brain = work.filePath(QStringLiteral("brain"));
    writeFile(brain + QStringLiteral("/models/manifests/kestrove.local/kestrove/brain/1"), R"({"schemaVersion": 2})");
    writeFile(brain + QStringLiteral("/models/blobs/sha256-5a9e"), QByteArray(64 * 1024, 'w'));
    const QString archive = work.filePath(QStringLiteral("brain.tar"));
    // A plain tar, not gzipped like the engine's. It is served as one part, so "bytes" in the JSON
    // below is both the part's size and the whole archive's.
    const QByteArray brainBytes = tarball(brain, { "-cf", archive, "models" }, archive);
    bucket_.put(QStringLiteral("brain-1.part0"), brainBytes);
    bucket_.put(QStringLiteral("brain-1.json"),
        QJsonDocument(QJsonObject { { "parts", QJsonArray { "brain-1.part0" } }, { "bytes", double(brainBytes.size()) } })
            .toJson());

    // The web tools and the lot grid, as small pages with a field to fill.
    const QByteArray tool = "<!doctype html><title>%1</title><h1>%1</h1><form><label>Appointment id "
                            "<input name=\"appointment\"></label><button>Load</button></form>";
    // replace() changes both places of "%1", title and heading, and edits in place, so each page
    // starts from its own copy of `tool`.
    bucket_.put(QStringLiteral("aged-stock.html"), QByteArray(tool).replace("%1", "Aged stock"));
    bucket_.put(QStringLiteral("championship.html"), QByteArray(tool).replace("%1", "Championship"));
    bucket_.put(QStringLiteral("lot-grid.html"), "<!doctype html><title>Lot grid</title><h1>Lot grid</h1>");
}

void Stage::writeSpeechModel()
{
    // Without a data root there is no place for the model, and the stage is built without one.
    if (options_.dataRoot.isEmpty())
        return;
    const QString models = QDir(options_.dataRoot).filePath(QStringLiteral("Models"));
    QDir().mkpath(models);
    // Wide enough for every word in one window, one layer deep so that it costs little.
    const test::WhisperShape shape { 160, 2, 1 };
    if (!test::writeRandomWhisperModel(
            QDir(models).filePath(QStringLiteral("ggml-small.en.bin")), shape, { { heard(), 0.0, 6.0 } }))
        throw std::runtime_error("the stage could not write the speech model");
}

void Stage::writeEngineScript()
{
    // The note writer's questions, by a phrase of each, answered as for the words heard; every
    // other question gets an empty answer.
    const QJsonObject extraction { { "contains", "Do three things." },
        { "content",
            R"({"account": "Jo came back after her drive, wants tint and mats on the white car and paid a deposit.",
                "customer_names": ["Jo"], "vehicle_of_interest": "White car", "needs": ["Tint", "Mats"],
                "money_taken": "Deposit of five hundred dollars", "outcome": "Sold"})" } };
    const QJsonObject writeUp { { "contains", "You write the record of a showroom visit" },
        { "content", R"({"outcome": "Sold", "write_up": "Jo paid a deposit on the white car and wants tint and mats."})" } };
    const QJsonObject claim { { "contains", "You are checking one sentence" }, { "content", R"({"supported": true})" } };
    // The "{}" is an empty JSON object as text, so even the fallback answer can be parsed.
    const QJsonObject script { { "byPrompt", QJsonArray { extraction, writeUp, claim } },
        { "chat", QJsonArray { QJsonObject { { "content", "{}" } } } } };
    writeFile(engineScript(), QJsonDocument(script).toJson());
}

} // namespace kestrove::stage
