#pragma once

#include "screen_model.h"
#include "session_view_model.h"

#include "hubspot/sales_person.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kestrove::RepPicker {

// The sales people a search finds, in the given order: the query trimmed of spaces and tabs and
// lower-cased; everyone for an empty one, else those whose name, or failing that whose e-mail,
// holds it.
std::vector<SalesPerson> matches(const std::vector<SalesPerson>& people, const QString& query);

// A name's avatar letters.
QString initials(const QString& name);

// Which of its faces the picker shows.
enum class Face { fallback, list, chosen };
Face face(bool hasSalesPeople, bool choosing);

// The fallback's message, by whether the controller holds a CRM token.
QString fallbackMessage(bool hasToken);

} // namespace kestrove::RepPicker

namespace kestrove {

// Who is selling, for QML: the picker's face over the controller's sales people, the search and
// its matches. Used by the settings' account pane:
//
//     RepPicker { session: … }          // Kestrove.Dashboards
//
// `choosing` and `query` are the picker's own; `choose(id)` hands the person to the
// controller, then closes the list and empties the search.
class RepPickerModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool choosing READ choosing WRITE setChoosing NOTIFY choosingChanged)
    Q_PROPERTY(QString face READ face NOTIFY changed) // "fallback", "list" or "chosen"
    Q_PROPERTY(QString fallbackMessage READ fallbackMessage NOTIFY changed)
    Q_PROPERTY(QVariantList matches READ matches NOTIFY changed) // {id, name, email, initials}
    Q_PROPERTY(QString repInitials READ repInitials NOTIFY changed)
    // The controller's rep, typed by hand while there are no sales people.
    Q_PROPERTY(QString repName READ repName WRITE setRepName NOTIFY repNameChanged)
    Q_PROPERTY(QString ownerID READ ownerID WRITE setOwnerID NOTIFY ownerIDChanged)
    Q_PROPERTY(QVariant salesPeopleProblem READ salesPeopleProblem NOTIFY changed) // text, or undefined

public:
    explicit RepPickerModel(QObject* parent = nullptr);

    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    bool choosing() const { return choosing_; }
    void setChoosing(bool choosing);

    QString face() const;
    QString fallbackMessage() const;
    QVariantList matches() const;
    QString repInitials() const;
    QString repName() const;
    void setRepName(const QString& name);
    QString ownerID() const;
    void setOwnerID(const QString& id);
    QVariant salesPeopleProblem() const;

    // The sales person of a row (by id) becomes the rep.
    Q_INVOKABLE void choose(const QString& id);
    // The clear control: the list closes and the search empties.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void queryChanged();
    void choosingChanged();
    void repNameChanged();
    void ownerIDChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    QString query_;
    bool choosing_ = false;
};

} // namespace kestrove
