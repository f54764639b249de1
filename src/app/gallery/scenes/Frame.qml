import QtQuick
import Kestrove.Design

// The page a scene is drawn on: the window's own colour, a heading and a margin all round.
Rectangle {
    id: frame

    property string title
    // False while something in the scene is still on its way (a photo from the server).
    property bool ready: true
    default property alias content: holder.data
    // Photo addresses on the local photo server: one that loads, one held, one missing.
    property url photo
    property url held
    property url missing
    // A window of the scene's own (a sheet) to draw instead of the page.
    property QtObject capture: null

    color: Style.page
    width: Math.max(heading.implicitWidth, holder.childrenRect.width) + 64
    height: heading.implicitHeight + 16 + holder.childrenRect.height + 64

    Text {
        id: heading
        x: 32
        y: 28
        text: frame.title + (Style.dark ? " · dark" : " · light")
        font.family: Style.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Style.secondary
    }

    Item {
        id: holder
        x: 32
        y: heading.y + heading.implicitHeight + 16
        width: childrenRect.width
        height: childrenRect.height
    }
}
