import QtQuick
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Dashboards

// The rep's figures in one row of tiles: checked in and sold today, sold and delivered this month,
// and cancelled this month when there are any. A tile with a figure opens the deals behind it.
// It draws nothing around itself; its container gives the card.
Item {
    id: board

    required property SessionViewModel session

    readonly property alias model: rules

    implicitWidth: 480
    implicitHeight: row.implicitHeight + (problem.visible ? problem.implicitHeight + 6 : 0)

    ScoreboardModel {
        id: rules
        session: board.session
    }

    Repeated {
        id: row
        width: board.width
        spacing: 0
        horizontal: true
        fill: true
        // By position, so a tile stays and its figure rolls to a new value.
        model: rules.tiles.length

        PlainButton {
            id: tile
            required property int index
            readonly property var modelData: rules.tiles[index] ?? ({})
            objectName: "tile"
            Accessible.name: modelData.text + " " + modelData.label + (modelData.sublabel ? ", " + modelData.sublabel : "")

            topPadding: 2
            bottomPadding: 2
            enabled: modelData.enabled === true
            help: modelData.help ?? ""
            // A disabled tile keeps its look: its grey figure says enough.
            opacity: down ? 0.6 : 1
            onClicked: rules.open(index)

            contentItem: Column {
                spacing: 7

                RollingText {
                    objectName: "value"
                    decorative: true
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tile.modelData.text ?? ""
                    color: Style[tile.modelData.tone ?? "primary"]
                    size: 40
                    font.weight: Font.Light
                }
                StyledText {
                    objectName: "label"
                    decorative: true
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tile.modelData.label ?? ""
                    color: Style.secondary
                    size: Style.footnote
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                    font.capitalization: Font.AllUppercase
                }
                StyledText {
                    objectName: "sublabel"
                    decorative: true
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tile.modelData.sublabel ?? ""
                    color: Style.secondary
                    size: Style.footnote
                }
            }
        }
    }

    // Figures that could not be read keep their last values (or a dash); this says why.
    StyledText {
        id: problem
        objectName: "problem"
        visible: rules.problem.length > 0
        anchors.top: row.bottom
        anchors.topMargin: 6
        width: board.width
        horizontalAlignment: Text.AlignHCenter
        text: rules.problem
        wrapMode: Text.Wrap
        color: Style.warning
        size: Style.footnote
    }
}
