#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// The text of a dollar field and the number it stands for. The field keeps its own text so the
// user can type freely (commas, a "$", a half-typed decimal) while the number follows each key;
// only a change from elsewhere, while the field is not being typed in, rewrites the text.
class AmountText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString typed READ typed NOTIFY typedChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)

public:
    using QObject::QObject;

    // The number a typed text means: its digits, "." and "-" in order, read as a plain decimal;
    // 0 when that is empty or not one number ("1.2.3", "5-", "-").
    Q_INVOKABLE static double reading(const QString& text);
    // Whole values as integer digits with no point or grouping; others with two decimals.
    Q_INVOKABLE static QString written(double value);

    QString typed() const { return typed_; }
    bool focused() const { return focused_; }
    void setFocused(bool focused);

    // When the field appears: the written amount, or nothing for 0 (the placeholder shows).
    Q_INVOKABLE void appear(double amount);
    // A keystroke: keeps the text as typed and gives the amount it now means.
    Q_INVOKABLE double type(const QString& text);
    // The amount changed elsewhere: rewrites the text unless the field has focus or already says it.
    Q_INVOKABLE void follow(double amount);

Q_SIGNALS:
    void typedChanged();
    void focusedChanged();

private:
    void setTyped(const QString& text);

    QString typed_;
    bool focused_ = false;
};

} // namespace kestrove
