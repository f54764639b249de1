#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// The version of a scheduled update that waits to install; empty while there is none, which hides
// the update card. Lives for the whole run.
class QuietUpdates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns its quiet updates.")
    Q_PROPERTY(QString waiting READ waiting WRITE setWaiting NOTIFY waitingChanged)

public:
    using QObject::QObject;

    QString waiting() const { return waiting_; }
    void setWaiting(const QString& version)
    {
        if (version == waiting_)
            return;
        waiting_ = version;
        Q_EMIT waitingChanged();
    }

Q_SIGNALS:
    void waitingChanged();

private:
    QString waiting_;
};

} // namespace kestrove
