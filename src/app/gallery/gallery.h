#pragma once

#include "style.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace kestrove {

// Pictures of the design system for people to look at: every scene (the record button at its
// levels, pills, marks, cards, worksheet, thumbnails, the wrapping row, the colours, buttons,
// pickers, an open menu, spinners, fields, the popover and a sheet) in a light and a dark
// appearance, drawn by Qt Quick and saved as PNG files. Animations run on a clock of their own, so
// each picture shows the same moment every time. Needs a display with OpenGL (the shadows and masks
// are shader effects); uses the GUI thread.
namespace Gallery {

struct Shot {
    QString scene;
    Style::Appearance appearance;
    QString file; // the PNG written
    QImage image;
    // Where each named item of the scene was drawn, in the picture's own coordinates.
    QHash<QString, QRectF> items;
};

// The scenes' names, as used in the file names "<scene>-light.png" and "<scene>-dark.png".
QStringList scenes();

// Draws every scene into `folder` (created when missing). On failure gives what it drew so far
// and sets `error`. Leaves the appearance as it found it.
std::vector<Shot> render(const QString& folder, QString* error);

} // namespace Gallery

} // namespace kestrove
