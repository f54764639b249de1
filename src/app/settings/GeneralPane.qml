import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Kestrove.Design

// The General pane: appearance and window, the accent themes and the way back to the default look.
ColumnLayout {
    id: pane

    required property Item view
    readonly property var vm: view.model

    spacing: 18

    FormSection {
        footer: "Glass lets the desktop show through. Solid is easier to read on a photograph."

        FormRow {
            title: "Appearance"
            SegmentedPicker {
                objectName: "appearance"
                title: "Appearance"
                // Each segment keeps only its label's own margins: "Match the system" shows whole,
                // and the row's title still fits beside it.
                width: implicitWidth - 3 * 12
                choices: pane.vm.appearanceChoices
                value: pane.vm.appearance
                onPicked: (value) => pane.vm.appearance = value
            }
        }
        FormRow {
            title: "Window"
            SegmentedPicker {
                objectName: "window"
                title: "Window"
                width: 160
                choices: pane.vm.materialChoices
                value: pane.vm.solidBackground
                onPicked: (value) => pane.vm.solidBackground = value
            }
        }
    }

    FormSection {
        footer: pane.vm.accentNote

        FormRow {
            title: "Accent"
            Row {
                spacing: 11
                topPadding: 2
                bottomPadding: 2
                Repeater {
                    model: pane.vm.accents
                    delegate: T.RadioButton {
                        id: swatch
                        required property int modelData
                        readonly property bool current: pane.vm.accent === modelData
                        objectName: "swatch-" + pane.vm.accentNameOf(modelData)
                        width: 20
                        height: 20
                        padding: 0
                        focusPolicy: Qt.TabFocus
                        checked: current
                        Accessible.checked: current
                        Accessible.name: pane.vm.accentNameOf(modelData)
                        // A screen reader's toggle and press choose the theme as a click does; left
                        // to Qt Quick they would check the swatch and leave the accent as it was.
                        Accessible.onToggleAction: swatch.choose()
                        Accessible.onPressAction: swatch.choose()
                        onClicked: swatch.choose()

                        function choose() {
                            if (swatch.enabled)
                                pane.vm.accent = swatch.modelData
                        }

                        // The selection ring, 3.5 beyond the swatch on every side.
                        Rectangle {
                            objectName: "ring"
                            anchors.centerIn: parent
                            width: 27
                            height: 27
                            radius: width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: swatch.current
                                ? Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.65) : "transparent"
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: pane.vm.swatch(swatch.modelData, Style.dark)
                            border.width: 1
                            border.color: Qt.rgba(1, 1, 1, 0.55)
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        HelpTip { text: pane.vm.accentNameOf(swatch.modelData) }
                        FocusRing {
                            shown: swatch.visualFocus
                            cornerRadius: swatch.width / 2
                            gap: 6
                        }
                    }
                }
            }
        }
        FormRow {
            title: "Reset"
            BorderedButton {
                objectName: "backToDefault"
                text: "Back to default"
                enabled: !pane.vm.isDefaultLook
                onClicked: pane.vm.resetLook()
            }
        }
    }
}
