import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Controls as C
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Dashboards

// The rep's month of pay: the hero with the month's pay and four statistics, the problem banner,
// the next rung of the ladder, the products that earned the most and every deal with its working.
// Showing it reloads the statement; it reloads again every two minutes while shown and when the
// rep changes.
Item {
    id: screen

    required property SessionViewModel session
    // Becomes true once the load that starts when the screen shows has ended: the hero, the ring
    // and the bars then animate in.
    property bool appeared: false
    // The id of the deal whose working is open, or undefined.
    property var opened: undefined
    // How often the statement is reloaded while shown, in milliseconds.
    property int reloadInterval: 120000

    readonly property alias model: rules

    implicitWidth: 640
    implicitHeight: 700

    PayModel {
        id: rules
        session: screen.session
    }

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    function toggle(id) {
        screen.opened = screen.opened === id ? undefined : id
    }

    Component.onCompleted: {
        session.tasks.loadPay(true).then(() => {
            if (screen)
                screen.appeared = true
        })
    }

    Timer {
        objectName: "reload"
        interval: screen.reloadInterval
        repeat: true
        running: true
        onTriggered: screen.session.tasks.loadPay(true)
    }

    Connections {
        target: screen.session.settings
        function onOwnerIDChanged() {
            screen.session.tasks.loadPay(false)
        }
    }

    C.ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        C.ScrollBar.vertical.policy: C.ScrollBar.AlwaysOn

        Item {
            width: scroller.availableWidth
            implicitHeight: column.implicitHeight + 16 + 22

            ColumnLayout {
                id: column
                y: 16
                width: Math.max(0, Math.min(640, parent.width - 60))
                x: (parent.width - width) / 2
                spacing: 14

                Item {
                    id: hero
                    Layout.fillWidth: true
                    implicitHeight: heroColumn.implicitHeight + 44

                    Item {
                        id: heroBackground
                        anchors.fill: parent
                        layer.enabled: true
                        layer.effect: Effects.DropShadow {
                            transparentBorder: true
                            color: screen.fade(Style.good, 0.18)
                            radius: 22
                            samples: 45
                            verticalOffset: 10
                        }

                        Rectangle {
                            id: heroFill
                            anchors.fill: parent
                            radius: 26
                            visible: false
                        }
                        Effects.LinearGradient {
                            anchors.fill: parent
                            source: heroFill
                            start: Qt.point(0, 0)
                            end: Qt.point(width, height)
                            gradient: Gradient {
                                GradientStop { position: 0; color: screen.fade(Style.good, 0.26) }
                                GradientStop { position: 0.5; color: screen.fade(Style.inHouse, 0.16) }
                                GradientStop { position: 1; color: screen.fade(Style.accent, 0.10) }
                            }
                        }
                        Shape {
                            anchors.fill: parent
                            ShapePath {
                                strokeWidth: -1
                                fillRule: ShapePath.OddEvenFill
                                fillGradient: LinearGradient {
                                    x1: 0; y1: 0
                                    x2: 0; y2: hero.height
                                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.35) }
                                    GradientStop { position: 1; color: screen.fade(Style.good, 0.22) }
                                }
                                PathSvg { path: Outline.innerEdge(hero.width, hero.height, 26, 1) }
                            }
                        }

                        // The glow in the top trailing corner, kept inside the hero's outline.
                        Item {
                            anchors.fill: parent
                            layer.enabled: true
                            layer.effect: Effects.OpacityMask {
                                maskSource: Rectangle {
                                    width: hero.width
                                    height: hero.height
                                    radius: 26
                                }
                            }
                            Rectangle {
                                id: glow
                                width: 190
                                height: 190
                                radius: 95
                                x: parent.width - width + 40
                                y: -60
                                color: screen.fade(Style.good, 0.16)
                                visible: false
                            }
                            Effects.FastBlur {
                                anchors.fill: glow
                                source: glow
                                radius: 60
                                transparentBorder: true
                            }
                        }
                    }

                    ColumnLayout {
                        id: heroColumn
                        y: 22
                        width: parent.width
                        spacing: 4

                        Text {
                            objectName: "month"
                            Layout.alignment: Qt.AlignHCenter
                            text: rules.month
                            textFormat: Text.PlainText
                            color: Style.secondary
                            font.family: Style.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1.6
                        }

                        Item {
                            id: figure
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                            implicitHeight: incentive.implicitHeight
                            scale: screen.appeared ? 1 : 0.92
                            Behavior on scale {
                                SpringAnimation { spring: 4; damping: 0.5; epsilon: 0.001 }
                            }

                            Text {
                                id: incentive
                                objectName: "incentive"
                                anchors.fill: parent
                                text: rules.incentive
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                // One line, shrinking to 40 % before it is cut.
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 25
                                elide: Text.ElideRight
                                font.family: Style.fontFamily
                                font.pixelSize: 62
                                font.weight: Font.Bold
                                color: "white"
                                visible: false
                            }
                            Effects.LinearGradient {
                                id: figureGradient
                                anchors.fill: incentive
                                source: incentive
                                start: Qt.point(0, 0)
                                end: Qt.point(0, height)
                                gradient: Gradient {
                                    GradientStop { position: 0; color: Style.good }
                                    GradientStop { position: 1; color: Style.inHouse }
                                }
                                layer.enabled: true
                                layer.effect: Effects.DropShadow {
                                    transparentBorder: true
                                    color: screen.fade(Style.good, 0.28)
                                    radius: 18
                                    samples: 37
                                    verticalOffset: 6
                                }
                            }
                        }

                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: "yours this month"
                            textFormat: Text.PlainText
                            color: Style.secondary
                            font.family: Style.fontFamily
                            font.pixelSize: 13
                        }

                        RowLayout {
                            objectName: "statistics"
                            Layout.fillWidth: true
                            Layout.topMargin: 14
                            spacing: 0

                            Repeater {
                                model: rules.statistics

                                RowLayout {
                                    id: statistic
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    spacing: 0

                                    Rectangle {
                                        visible: statistic.index > 0
                                        implicitWidth: 1
                                        implicitHeight: 26
                                        color: Style.quaternary
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            objectName: "statisticValue"
                                            Layout.fillWidth: true
                                            Layout.leftMargin: 4
                                            Layout.rightMargin: 4
                                            text: statistic.modelData.value
                                            textFormat: Text.PlainText
                                            horizontalAlignment: Text.AlignHCenter
                                            fontSizeMode: Text.HorizontalFit
                                            minimumPixelSize: 10
                                            elide: Text.ElideRight
                                            color: Style.primary
                                            font.family: Style.fontFamily
                                            font.pixelSize: 16
                                            font.weight: Font.DemiBold
                                        }
                                        Text {
                                            Layout.fillWidth: true
                                            text: statistic.modelData.label
                                            textFormat: Text.PlainText
                                            horizontalAlignment: Text.AlignHCenter
                                            color: Style.secondary
                                            font.family: Style.fontFamily
                                            font.pixelSize: 10
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "problem"
                    visible: rules.problem !== undefined
                    Layout.fillWidth: true
                    implicitHeight: problemRow.implicitHeight + 20
                    radius: 11
                    color: screen.fade(Style.quaternary, 0.3)

                    RowLayout {
                        id: problemRow
                        x: 14
                        width: parent.width - 28
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Icon {
                            name: "info-circle"
                            size: 12
                            color: Style.secondary
                        }
                        Text {
                            objectName: "problemText"
                            Layout.fillWidth: true
                            text: rules.problem !== undefined ? rules.problem : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Style.secondary
                            font.family: Style.fontFamily
                            font.pixelSize: 13
                        }
                        PlainButton {
                            objectName: "refresh"
                            text: "Refresh"
                            fontSize: 12
                            weight: Font.Medium
                            color: Style.accent
                            onClicked: screen.session.tasks.loadPay(true)
                        }
                    }
                }

                Card {
                    objectName: "chase"
                    visible: rules.chase !== undefined
                    tint: Style.good
                    RowLayout {
                        Layout.fillWidth: true

                        spacing: 14

                        Item {
                            id: ring
                            objectName: "ring"
                            implicitWidth: 54
                            implicitHeight: 54
                            // The arc fills as the screen appears.
                            property real fraction: screen.appeared ? Math.min(1, rules.progress) : 0
                            Behavior on fraction {
                                NumberAnimation { duration: 700; easing.type: Easing.OutCubic }
                            }

                            Shape {
                                anchors.fill: parent
                                ShapePath {
                                    strokeColor: Style.quaternary
                                    strokeWidth: 5
                                    fillColor: "transparent"
                                    capStyle: ShapePath.FlatCap
                                    PathAngleArc {
                                        centerX: 27; centerY: 27
                                        radiusX: 24.5; radiusY: 24.5
                                        startAngle: 0
                                        sweepAngle: 360
                                    }
                                }
                                ShapePath {
                                    strokeColor: ring.fraction > 0 ? Style.good : "transparent"
                                    strokeWidth: 5
                                    fillColor: "transparent"
                                    capStyle: ShapePath.RoundCap
                                    PathAngleArc {
                                        centerX: 27; centerY: 27
                                        radiusX: 24.5; radiusY: 24.5
                                        startAngle: -90
                                        sweepAngle: 360 * ring.fraction
                                    }
                                }
                            }
                            Text {
                                objectName: "ringText"
                                anchors.centerIn: parent
                                text: rules.ringText
                                textFormat: Text.PlainText
                                color: Style.primary
                                font.family: Style.fontFamily
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                objectName: "worth"
                                Layout.fillWidth: true
                                text: rules.chase !== undefined ? rules.chase.worth : ""
                                textFormat: Text.PlainText
                                color: Style.good
                                font.family: Style.fontFamily
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "sentence"
                                Layout.fillWidth: true
                                text: rules.chase !== undefined ? rules.chase.sentence : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Style.secondary
                                font.family: Style.fontFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                }

                Card {
                    objectName: "earners"
                    visible: rules.earners.length > 0
                    ColumnLayout {
                        Layout.fillWidth: true

                        spacing: 14

                        CardHeader {
                            Layout.fillWidth: true
                            symbol: "chart-bars"
                            title: "What earned you the most"
                            subtitle: "your pay, and the margin behind it"
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 10

                            Repeater {
                                model: rules.earners

                                RowLayout {
                                    id: earner
                                    required property var modelData
                                    required property int index
                                    objectName: "earner"
                                    Layout.fillWidth: true
                                    spacing: 11

                                    Row {
                                        Layout.preferredWidth: 124
                                        Layout.maximumWidth: 124
                                        spacing: 5
                                        Icon {
                                            objectName: "crown"
                                            visible: earner.modelData.first
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "crown"
                                            size: 9
                                            color: Qt.rgba(0.85, 0.65, 0.13, 1)
                                        }
                                        Text {
                                            objectName: "earnerLabel"
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 124 - (earner.modelData.first ? 14 : 0)
                                            text: earner.modelData.label
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: Style.primary
                                            font.family: Style.fontFamily
                                            font.pixelSize: 13
                                            font.weight: earner.modelData.first ? Font.DemiBold : Font.Normal
                                        }
                                    }

                                    Item {
                                        id: track
                                        Layout.fillWidth: true
                                        implicitHeight: 13
                                        // 0 until the screen has appeared, then 1, each bar 0.05 s after the one above.
                                        property real grow: 0
                                        SequentialAnimation {
                                            running: screen.appeared
                                            PauseAnimation { duration: earner.index * 50 }
                                            NumberAnimation {
                                                target: track
                                                property: "grow"
                                                to: 1
                                                duration: 800
                                                easing.type: Easing.OutBack
                                                easing.overshoot: 0.8
                                            }
                                        }

                                        Rectangle {
                                            objectName: "earnerBar"
                                            height: parent.height
                                            radius: height / 2
                                            width: 4 + Math.max(0, track.width * earner.modelData.fraction - 4) * track.grow
                                            gradient: Gradient {
                                                orientation: Gradient.Horizontal
                                                GradientStop {
                                                    position: 0
                                                    color: earner.modelData.first ? Style.good : screen.fade(Style.accent, 0.75)
                                                }
                                                GradientStop {
                                                    position: 1
                                                    color: earner.modelData.first ? Style.inHouse : screen.fade(Style.accent, 0.45)
                                                }
                                            }
                                        }
                                    }

                                    ColumnLayout {
                                        Layout.preferredWidth: 84
                                        Layout.maximumWidth: 84
                                        spacing: 0
                                        Text {
                                            Layout.alignment: Qt.AlignRight
                                            text: earner.modelData.pay
                                            textFormat: Text.PlainText
                                            color: Style.good
                                            font.family: Style.fontFamily
                                            font.pixelSize: 14
                                            font.weight: Font.DemiBold
                                        }
                                        Text {
                                            Layout.alignment: Qt.AlignRight
                                            text: earner.modelData.margin
                                            textFormat: Text.PlainText
                                            color: Style.secondary
                                            font.family: Style.fontFamily
                                            font.pixelSize: 9
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Card {
                    objectName: "deals"
                    visible: rules.deals.length > 0
                    ColumnLayout {
                        id: deals
                        Layout.fillWidth: true
                        spacing: 14

                        CardHeader {
                            Layout.fillWidth: true
                            symbol: "car"
                            title: "Your deals"
                            subtitle: "best first"
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            Repeater {
                                model: rules.deals

                                ColumnLayout {
                                    id: entry
                                    required property var modelData
                                    required property int index
                                    readonly property bool isOpen: screen.opened === modelData.id
                                    Layout.fillWidth: true
                                    spacing: 0

                                    Item {
                                        id: dealRow
                                        readonly property var deal: entry.modelData
                                        readonly property bool isOpen: entry.isOpen
                                        Layout.fillWidth: true
                                        objectName: "dealRow"
                                        implicitHeight: rowLine.implicitHeight + 18

                                        TapHandler {
                                            onTapped: screen.toggle(dealRow.deal.id)
                                        }

                                        RowLayout {
                                            id: rowLine
                                            y: 9
                                            width: parent.width
                                            spacing: 11

                                            Item {
                                                implicitWidth: 24
                                                implicitHeight: 22
                                                Rectangle {
                                                    anchors.centerIn: parent
                                                    width: 22
                                                    height: 22
                                                    radius: 11
                                                    color: dealRow.deal.medal !== undefined ? screen.fade(dealRow.deal.medal, 0.18) : "transparent"
                                                }
                                                Text {
                                                    objectName: "place"
                                                    anchors.centerIn: parent
                                                    text: dealRow.deal.place
                                                    textFormat: Text.PlainText
                                                    color: dealRow.deal.medal !== undefined ? dealRow.deal.medal : Style.secondary
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 11
                                                    font.weight: dealRow.deal.bold ? Font.Bold : Font.Normal
                                                }
                                            }

                                            CarThumbnail {
                                                url: dealRow.deal.imageURL !== undefined ? Links.web(dealRow.deal.imageURL.toString()) : ""
                                                size: 54
                                            }

                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 3
                                                Text {
                                                    objectName: "customer"
                                                    Layout.fillWidth: true
                                                    text: dealRow.deal.customer
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    color: Style.primary
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 14
                                                }
                                                Text {
                                                    visible: dealRow.deal.car !== undefined
                                                    Layout.fillWidth: true
                                                    text: dealRow.deal.car !== undefined ? dealRow.deal.car : ""
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    color: Style.secondary
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 11
                                                }
                                                Row {
                                                    spacing: 5
                                                    FinanceMark {
                                                        visible: dealRow.deal.financed
                                                        anchors.verticalCenter: parent.verticalCenter
                                                        compact: true
                                                        tint: Style.inHouse
                                                    }
                                                    Repeater {
                                                        model: dealRow.deal.tags
                                                        Rectangle {
                                                            required property string modelData
                                                            objectName: "tag"
                                                            anchors.verticalCenter: parent.verticalCenter
                                                            implicitWidth: tagText.implicitWidth + 10
                                                            implicitHeight: tagText.implicitHeight + 4
                                                            radius: height / 2
                                                            color: screen.fade(Style.good, 0.13)
                                                            Text {
                                                                id: tagText
                                                                anchors.centerIn: parent
                                                                text: modelData
                                                                textFormat: Text.PlainText
                                                                color: Style.good
                                                                font.family: Style.fontFamily
                                                                font.pixelSize: 9
                                                                font.weight: Font.Medium
                                                            }
                                                        }
                                                    }
                                                    Text {
                                                        objectName: "more"
                                                        visible: dealRow.deal.more.length > 0
                                                        anchors.verticalCenter: parent.verticalCenter
                                                        text: dealRow.deal.more
                                                        textFormat: Text.PlainText
                                                        color: Style.secondary
                                                        font.family: Style.fontFamily
                                                        font.pixelSize: 9
                                                    }
                                                }
                                            }

                                            ColumnLayout {
                                                spacing: -1
                                                Text {
                                                    objectName: "dealPay"
                                                    Layout.alignment: Qt.AlignRight
                                                    text: dealRow.deal.pay
                                                    textFormat: Text.PlainText
                                                    color: Style.good
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 19
                                                    font.weight: Font.Bold
                                                }
                                                Text {
                                                    Layout.alignment: Qt.AlignRight
                                                    text: "YOUR PAY"
                                                    textFormat: Text.PlainText
                                                    color: Style.secondary
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 8
                                                    font.weight: Font.DemiBold
                                                    font.letterSpacing: 0.8
                                                }
                                            }

                                            Icon {
                                                objectName: "chevron"
                                                name: dealRow.isOpen ? "chevron-up" : "chevron-down"
                                                size: 10
                                                color: Style.secondary
                                            }
                                        }
                                    }
                                    Item {
                                        id: panel
                                        readonly property var working: entry.modelData.working
                                        visible: entry.isOpen
                                        Layout.fillWidth: true
                                        Layout.bottomMargin: 6
                                        objectName: "working"
                                        implicitHeight: visible ? workingColumn.implicitHeight + 20 : 0

                                        Rectangle {
                                            anchors.fill: parent
                                            radius: 10
                                            color: screen.fade(Style.quaternary, 0.22)
                                        }

                                        ColumnLayout {
                                            id: workingColumn
                                            x: 12
                                            y: 10
                                            width: parent.width - 24
                                            spacing: 6

                                            Repeater {
                                                model: panel.working.lines

                                                RowLayout {
                                                    id: workingLine
                                                    required property var modelData
                                                    objectName: "workingLine"
                                                    Layout.fillWidth: true
                                                    spacing: 8
                                                    Text {
                                                        Layout.preferredWidth: 104
                                                        Layout.maximumWidth: 104
                                                        text: workingLine.modelData.label
                                                        textFormat: Text.PlainText
                                                        elide: Text.ElideRight
                                                        color: Style.primary
                                                        font.family: Style.fontFamily
                                                        font.pixelSize: 12
                                                        font.weight: workingLine.modelData.largest ? Font.DemiBold : Font.Normal
                                                    }
                                                    Item {
                                                        id: workingTrack
                                                        Layout.fillWidth: true
                                                        implicitHeight: 9
                                                        Rectangle {
                                                            objectName: "workingBar"
                                                            height: parent.height
                                                            radius: height / 2
                                                            width: Math.max(3, workingTrack.width * workingLine.modelData.fraction)
                                                            color: screen.fade(Style.accent, 0.45)
                                                            gradient: workingLine.modelData.largest ? largestGradient : null
                                                            Gradient {
                                                                id: largestGradient
                                                                orientation: Gradient.Horizontal
                                                                GradientStop { position: 0; color: Style.good }
                                                                GradientStop { position: 1; color: Style.inHouse }
                                                            }
                                                        }
                                                    }
                                                    Text {
                                                        Layout.preferredWidth: 58
                                                        horizontalAlignment: Text.AlignRight
                                                        text: workingLine.modelData.amount
                                                        textFormat: Text.PlainText
                                                        color: Style.primary
                                                        font.family: Style.monoFamily
                                                        font.pixelSize: 12
                                                        font.weight: Font.Medium
                                                    }
                                                }
                                            }

                                            Rectangle {
                                                Layout.fillWidth: true
                                                implicitHeight: 1
                                                color: screen.fade(Style.quaternary, 0.4)
                                            }

                                            RowLayout {
                                                Layout.fillWidth: true
                                                Text {
                                                    text: "Margin on this deal"
                                                    textFormat: Text.PlainText
                                                    color: Style.primary
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 12
                                                    font.weight: Font.Medium
                                                }
                                                Item { Layout.fillWidth: true }
                                                Text {
                                                    objectName: "workingMargin"
                                                    text: panel.working.margin
                                                    textFormat: Text.PlainText
                                                    color: Style.primary
                                                    font.family: Style.monoFamily
                                                    font.pixelSize: 12
                                                    font.weight: Font.Medium
                                                }
                                            }

                                            RowLayout {
                                                Layout.fillWidth: true
                                                Text {
                                                    objectName: "shareLabel"
                                                    text: panel.working.shareLabel
                                                    textFormat: Text.PlainText
                                                    color: Style.primary
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 12
                                                    font.weight: Font.Medium
                                                }
                                                Item { Layout.fillWidth: true }
                                                Text {
                                                    text: panel.working.pay
                                                    textFormat: Text.PlainText
                                                    color: Style.good
                                                    font.family: Style.monoFamily
                                                    font.pixelSize: 12
                                                    font.weight: Font.Medium
                                                }
                                            }

                                            Rectangle {
                                                visible: panel.working.missed.length > 0
                                                Layout.fillWidth: true
                                                implicitHeight: 1
                                                color: screen.fade(Style.quaternary, 0.4)
                                            }

                                            RowLayout {
                                                objectName: "leftOnTheTable"
                                                visible: panel.working.missed.length > 0
                                                Layout.fillWidth: true
                                                spacing: 6
                                                Icon {
                                                    name: "arrow-up-right-circle"
                                                    size: 11
                                                    color: Style.warning
                                                }
                                                Text {
                                                    text: "Left on the table"
                                                    textFormat: Text.PlainText
                                                    color: Style.primary
                                                    font.family: Style.fontFamily
                                                    font.pixelSize: 12
                                                    font.weight: Font.Medium
                                                }
                                                Item { Layout.fillWidth: true }
                                                Text {
                                                    text: panel.working.leftOnTheTable
                                                    textFormat: Text.PlainText
                                                    color: Style.warning
                                                    font.family: Style.monoFamily
                                                    font.pixelSize: 12
                                                    font.weight: Font.Medium
                                                }
                                            }

                                            FlowRow {
                                                visible: panel.working.missed.length > 0
                                                Layout.fillWidth: true
                                                spacing: 5
                                                Repeater {
                                                    model: panel.working.missed
                                                    Rectangle {
                                                        id: chip
                                                        required property var modelData
                                                        objectName: "missedChip"
                                                        implicitWidth: chipRow.implicitWidth + 14
                                                        implicitHeight: chipRow.implicitHeight + 6
                                                        radius: height / 2
                                                        color: screen.fade(Style.warning, 0.11)
                                                        Row {
                                                            id: chipRow
                                                            anchors.centerIn: parent
                                                            spacing: 4
                                                            Text {
                                                                text: chip.modelData.product
                                                                textFormat: Text.PlainText
                                                                color: Style.secondary
                                                                font.family: Style.fontFamily
                                                                font.pixelSize: 10
                                                                font.weight: Font.Medium
                                                            }
                                                            Text {
                                                                text: chip.modelData.amount
                                                                textFormat: Text.PlainText
                                                                color: Style.warning
                                                                font.family: Style.monoFamily
                                                                font.pixelSize: 10
                                                                font.weight: Font.Medium
                                                            }
                                                        }
                                                    }
                                                }
                                            }

                                            PlainButton {
                                                objectName: "openInHubSpot"
                                                visible: panel.working.link !== undefined
                                                Layout.topMargin: 2
                                                text: "Open in HubSpot"
                                                fontSize: 11
                                                weight: Font.Medium
                                                link: true
                                                onClicked: Links.open(panel.working.link)
                                                // The symbol after the text.
                                                LayoutMirroring.enabled: true
                                                LayoutMirroring.childrenInherit: true
                                                symbol: "open-in-browser"
                                                symbolSize: 10
                                            }
                                        }
                                    }
                                    Rectangle {
                                        visible: entry.index < rules.deals.length - 1
                                        Layout.fillWidth: true
                                        implicitHeight: 1
                                        color: screen.fade(Style.quaternary, 0.3)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }



    component CardHeader: RowLayout {
        property alias symbol: headerIcon.name
        property alias title: headerTitle.text
        property alias subtitle: headerSubtitle.text
        spacing: 6
        Icon {
            id: headerIcon
            size: 15
            color: Style.primary
        }
        Text {
            id: headerTitle
            textFormat: Text.PlainText
            color: Style.primary
            font.family: Style.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Text {
            id: headerSubtitle
            textFormat: Text.PlainText
            color: Style.secondary
            font.family: Style.fontFamily
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }




}
