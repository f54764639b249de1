#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// The dialog of the rep's own update check: open from the check until the rep dismisses it, and
// what it says at each step. Main thread only.
class UpdateCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The update facility owns its check.")
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(Step step READ step NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // The install's progress, 0…100, while it runs; -1 otherwise.
    Q_PROPERTY(int percent READ percent NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    // The check has ended: the dialog offers "OK".
    Q_PROPERTY(bool finished READ finished NOTIFY changed)

public:
    enum class Step {
        checking,
        installing,
        upToDate,
        installed, // deployed; runs from the next start
        failed,
        elsewhere, // not ours to update: the system's software manager does
    };
    Q_ENUM(Step)

    using QObject::QObject;

    bool open() const { return open_; }
    Step step() const { return step_; }
    QString text() const { return text(step_, problem_); }
    int percent() const { return step_ == Step::installing ? percent_ : -1; }
    QString percentText() const;
    bool finished() const;

    // Opens the dialog at `step`, or moves an open one on. `percent` counts while installing;
    // `problem` is what failed.
    void show(Step step, int percent = 0, const QString& problem = {});

    // The rep closed the dialog; the check itself goes on unseen.
    Q_INVOKABLE void dismiss();

    static QString text(Step step, const QString& problem);

Q_SIGNALS:
    void changed();
    void dismissed();

private:
    bool open_ = false;
    Step step_ = Step::checking;
    int percent_ = 0;
    QString problem_;
};

} // namespace kestrove
