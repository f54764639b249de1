import QtQuick
import Kestrove.Design

Text {
    font.family: Style.fontFamily
    font.pixelSize: 11
    color: Style.secondary
    horizontalAlignment: Text.AlignHCenter
}
