#pragma once

#include "screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace kestrove {

// The national board for QML: the controller's national board as the page shows it.
class NationalBoard : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The first load has returned: bars and capsules take their lengths.
    Q_PROPERTY(bool appeared READ appeared NOTIFY appearedChanged)
    // { label, value, colour } of the five headline tiles.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY boardChanged)
    Q_PROPERTY(QString bestDay READ bestDay NOTIFY boardChanged)
    // The bars and capsules hold their full lengths; until `appeared` the page draws them at `least`,
    // so the same rows spring out when the first load returns.
    Q_PROPERTY(double least READ least CONSTANT)
    // { cars, carsShown, height, peak, day }.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY boardChanged)
    // { state, cars, vas, perCar, finance, bare, bareColour }.
    Q_PROPERTY(QVariantList sites READ sites NOTIFY boardChanged)
    // { product, share, top, attach, margin }.
    Q_PROPERTY(QVariantList products READ products NOTIFY boardChanged)
    Q_PROPERTY(QString attachedTo READ attachedTo NOTIFY boardChanged)

public:
    explicit NationalBoard(QObject* parent = nullptr);

    bool appeared() const { return appeared_; }
    static double least();
    QVariantList tiles() const;
    QString bestDay() const;
    QVariantList bars() const;
    QVariantList sites() const;
    QVariantList products() const;
    QString attachedTo() const;

    // The page is on screen: loads the board once, then lets the bars grow.
    Q_INVOKABLE void shown();
    QCoro::Task<> appear();

Q_SIGNALS:
    void appearedChanged();
    void boardChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    bool appeared_ = false;
};

} // namespace kestrove
