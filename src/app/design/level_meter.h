#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// How the record button and the level bars follow the microphone's level in dBFS.
namespace LevelMeter {

// (level + 52) / 52 in single precision, kept within 0…1: −52 dBFS and below is 0, 0 dBFS is 1.
// A level that is not a number counts as silence.
float normalised(float level);

// The record button's ring (148 to 194) and halo (148 to 172) while recording.
double ringDiameter(float level);
double haloDiameter(float level);

// Bar i of a row: heights run 5, 7.4, 9.8, 12.2, 14.6 and repeat; a bar is lit while i / bars is
// below the normalised level.
double barHeight(int index);
bool barLit(int index, int bars, float level);

} // namespace LevelMeter

// The same rules for QML.
class Levels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE double normalised(double level) const { return LevelMeter::normalised(float(level)); }
    Q_INVOKABLE double ringDiameter(double level) const { return LevelMeter::ringDiameter(float(level)); }
    Q_INVOKABLE double haloDiameter(double level) const { return LevelMeter::haloDiameter(float(level)); }
    Q_INVOKABLE double barHeight(int index) const { return LevelMeter::barHeight(index); }
    Q_INVOKABLE bool barLit(int index, int bars, double level) const { return LevelMeter::barLit(index, bars, float(level)); }
};

} // namespace kestrove
