#pragma once

// What the deal builder's screen shows, from the controller's build: every figure and text of its
// sections, the pickers' choices and the comparison's columns. One per screen; the pay panel's
// share is the screen's own and is never stored. The screen writes the build only through the
// controller's operations; the look-ups here give it the records those operations take.

#include "builder_row.h"
#include "quote.h"

#include "screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

class BuilderModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The rep's share of the margin on the pay panel: 0.1 at first.
    Q_PROPERTY(double share READ share WRITE setShare NOTIFY shareChanged)

    // Whether there is a deal to price (the loaded one, else the desk's).
    Q_PROPERTY(bool hasDeal READ hasDeal NOTIFY changed)
    // The vehicle card: name, reference, customer ("" for none), image ("" for none), egc, chips
    // ({name, value}), charges (rows, the bold total last; empty without charges).
    Q_PROPERTY(QVariantMap vehicle READ vehicle NOTIFY changed)
    // The cover pickers: choices are {label, value} with "None" (null) first and each term as its
    // value ({label, months, price}, the whole term); no choices when nothing is offered. The value
    // is the chosen term, or null: a chosen term the deal does not offer matches no choice.
    Q_PROPERTY(QVariantList warrantyChoices READ warrantyChoices NOTIFY changed)
    Q_PROPERTY(QVariant warrantyValue READ warrantyValue NOTIFY changed)
    Q_PROPERTY(QVariantList servicingChoices READ servicingChoices NOTIFY changed)
    Q_PROPERTY(QVariant servicingValue READ servicingValue NOTIFY changed)
    // The bundle cards: name, contents, price, separately, saving, recommended, chosen.
    Q_PROPERTY(QVariantList bundles READ bundles NOTIFY changed)
    // "saving $…" while a bundle is chosen, else "".
    Q_PROPERTY(QString bundleSaving READ bundleSaving NOTIFY changed)
    // One row per category: name, covered, choices ({label, value}: "None" null, then each option
    // by its id), value (the chosen option's id, or null).
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(QVariantList platesChoices READ platesChoices CONSTANT)
    Q_PROPERTY(QVariant platesValue READ platesValue NOTIFY changed)
    // The adjustment lines: label, amount, comesOff.
    Q_PROPERTY(QVariantList worksheet READ worksheet NOTIFY changed)
    // The drive-away price, unrounded, never below 0.
    Q_PROPERTY(double driveAway READ driveAway NOTIFY changed)
    // The total card: weekly, monthly, driveAway (texts), rows, footnote.
    Q_PROPERTY(QVariantMap total READ total NOTIFY changed)
    // The comparison's columns: id, title, reference, image, weekly, driveAway, rows,
    // specifications ({name, value}), best, cheapest.
    Q_PROPERTY(QVariantList comparison READ comparison NOTIFY changed)
    // The pay panel: pay, margin, extras ("" for none), footnote, share (its text).
    Q_PROPERTY(QVariantMap earnings READ earnings NOTIFY earningsChanged)
    // The embedded reference field's placeholder.
    Q_PROPERTY(QString referencePlaceholder READ referencePlaceholder NOTIFY changed)
    // A deal being read for the builder, and what went wrong reading or checking one.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QVariant problem READ problem NOTIFY problemChanged) // text, or undefined
    // The comparison's failed adds, each {reference, text}, in the order they failed.
    Q_PROPERTY(QVariantList comparisonProblems READ comparisonProblems NOTIFY comparisonProblemsChanged)

public:
    explicit BuilderModel(QObject* parent = nullptr);

    double share() const { return share_; }
    void setShare(double share);

    // A row as QML reads it: label, amount (its text), bold, good (credit-coloured).
    static QVariantMap rowValue(const BuilderRow::Row& row);

    // The choices as they stand (none without a session).
    BuildChoices choices() const;
    const HubSpotDeal* deal() const;
    DriveAway quote() const;

    bool hasDeal() const { return deal() != nullptr; }
    QVariantMap vehicle() const;
    QVariantList warrantyChoices() const;
    QVariant warrantyValue() const;
    QVariantList servicingChoices() const;
    QVariant servicingValue() const;
    QVariantList bundles() const;
    QString bundleSaving() const;
    QVariantList categories() const;
    QVariantList platesChoices() const;
    QVariant platesValue() const;
    QVariantList worksheet() const;
    double driveAway() const;
    QVariantMap total() const;
    QVariantList comparison() const;
    QVariantMap earnings() const;
    QString referencePlaceholder() const;

    // Whether a typed reference holds more than spaces and tabs (line breaks count as text).
    Q_INVOKABLE static bool loadable(const QString& reference);
    // A share's percent text.
    Q_INVOKABLE static QString shareText(double share);

    // The records the controller's operations take, by what the pickers and cards hold; undefined
    // for none or for what is not on offer.
    Q_INVOKABLE QVariant warrantyTerm(const QVariant& value) const; // a TermRecord
    Q_INVOKABLE QVariant servicingTerm(const QVariant& value) const; // a TermRecord
    Q_INVOKABLE QVariant option(const QString& category, const QVariant& id) const; // an OptionRecord
    Q_INVOKABLE QVariant plate(const QVariant& id) const; // an OptionRecord
    // The bundle a click on its card leaves chosen: none when it was the chosen one, else the
    // bundle. A BundleRecord, or undefined.
    Q_INVOKABLE QVariant bundleAfterClick(const QString& name) const;

    bool loading() const;
    QVariant problem() const;
    QVariantList comparisonProblems() const;

Q_SIGNALS:
    void shareChanged();
    void earningsChanged();
    void loadingChanged();
    void problemChanged();
    void comparisonProblemsChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    double share_ = 0.1;
};

} // namespace kestrove
