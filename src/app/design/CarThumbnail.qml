import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// A car's photo in a rounded landscape box: a spinner while it loads, and the car symbol when
// there is no address or the photo cannot be had.
Item {
    id: thumbnail

    // The photo's address; empty when the deal has none.
    property url url
    property real size: 100

    readonly property int status: url.toString().length === 0 ? Image.Null : photo.status
    readonly property bool showsPlaceholder: status === Image.Null || status === Image.Error

    implicitWidth: size
    implicitHeight: 0.7 * size
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Style.quaternary
        opacity: 0.4
        antialiasing: true
    }

    Image {
        id: photo
        objectName: "photo"
        anchors.fill: parent
        source: thumbnail.url
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        smooth: true
        mipmap: true
        visible: false
    }

    // The photo fills the box, cropped to its rounded corners.
    Effects.OpacityMask {
        anchors.fill: parent
        visible: thumbnail.status === Image.Ready
        source: photo
        maskSource: Rectangle {
            width: thumbnail.width
            height: thumbnail.height
            radius: 10
        }
    }

    Spinner {
        id: spinner
        objectName: "spinner"
        readonly property bool running: thumbnail.status === Image.Loading
        anchors.centerIn: parent
        size: 16
        visible: running
    }

    Icon {
        objectName: "placeholder"
        anchors.centerIn: parent
        visible: thumbnail.showsPlaceholder
        name: "car"
        size: 0.3 * thumbnail.size
        color: Style.quaternary
    }
}
