import QtQuick
import QtQuick.Templates as T
import Kestrove.Design

// The pay panel's share: five stops from 2.5 % to 12.5 %, tinted for good news.
T.Slider {
    id: slider

    from: 0.025
    to: 0.125
    stepSize: 0.025
    snapMode: T.Slider.SnapAlways
    implicitWidth: 200
    implicitHeight: 20
    Accessible.name: "Your share"
    // A screen reader's increase and decrease move the share a stop, as the arrow keys do. Left to
    // Qt Quick they would move the handle and tell no one: `moved` is what the panel hears.
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)

    function step(by) {
        if (!slider.enabled)
            return
        const was = slider.value
        if (by > 0)
            slider.increase()
        else
            slider.decrease()
        if (slider.value !== was)
            slider.moved()
    }

    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: slider.availableWidth
        height: 4

        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Style.quaternary
        }
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Style.good
        }
    }

    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: 16
        height: 16
        radius: 8
        color: Style.surface
        border.width: 1
        border.color: slider.pressed ? Style.good : Style.quaternary

        FocusRing {
            shown: slider.visualFocus
            cornerRadius: 8
        }
    }
}
