#pragma once

#include "screen_model.h"

#include "boards/vas_watch.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {

// The texts of the card of a value-added product that came off a deal, or a cancelled deal.
namespace VASLossCard {

// "Deal cancelled — call Mia Chen", or "Tyre & rim came off — call Mia Chen"; the reference when
// the loss names no customer.
QString headline(const VASWatch::Loss& loss);
// The reference, then " · " and the car when there is one.
QString whose(const VASWatch::Loss& loss);
// The deal's page in the CRM web app; none when no address can be formed.
std::optional<QUrl> dealPage(const VASWatch::Loss& loss, const QString& portalID);

} // namespace VASLossCard

// One loss's card: its texts, the deal's page in the CRM (empty when no address can be formed) and
// what losing it cost the rep by this month's pay.
class VASLossCardModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant loss READ lossValue WRITE setLoss NOTIFY changed) // a LossRecord
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString whose READ whose NOTIFY changed)
    Q_PROPERTY(QUrl page READ page NOTIFY changed)
    Q_PROPERTY(QString cost READ cost NOTIFY changed)

public:
    using ScreenModel::ScreenModel;

    QVariant lossValue() const { return loss_; }
    void setLoss(const QVariant& loss);

    QString headline() const;
    QString whose() const;
    QUrl page() const;
    QString cost() const;

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    std::optional<VASWatch::Loss> record() const;

    QVariant loss_;
};

} // namespace kestrove
