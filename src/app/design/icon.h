#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// One of the application's own line-art icons (icons/<name>.svg), drawn in any colour: the artwork
// paints with "currentColor", which becomes `color`. Without a size of its own it is `size` square.
class Icon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)

public:
    explicit Icon(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double size() const { return size_; }
    void setSize(double size);
    bool valid() const { return !artwork_.isEmpty(); }

    // The artwork of a named icon, or nothing for a name the application does not have.
    static QByteArray artwork(const QString& name);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

private:
    QString name_;
    QByteArray artwork_;
    QColor color_ = Qt::black;
    double size_ = 16;
};

} // namespace kestrove
