#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// Lets Return and Enter pass a control that would keep them for itself (a combo box keeps them
// even while its list is closed) on to the items around it, as a key the control left would go:
// so the default button of the sheet or window around the control still answers them. While
// `enabled`, the control's own key handlers never see the two keys.
class ReturnPassage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool enabled MEMBER enabled_ NOTIFY enabledChanged)

public:
    using QObject::QObject;

    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);

Q_SIGNALS:
    void itemChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> item_;
    bool enabled_ = true;
};

} // namespace kestrove
