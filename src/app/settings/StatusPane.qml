import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The Status pane: the local note-writing engine with a retry, the readiness checks and a re-check.
ColumnLayout {
    id: pane

    required property Item view
    readonly property var vm: view.model
    readonly property string stage: vm.stage
    readonly property bool downloading: stage === "fetchingEngine" || stage === "fetchingBrain"

    spacing: Style.sectionSpacing

    FormSection {
        footer: "Notes are written on this computer. The first start after an update downloads the model, which takes a few minutes on showroom wifi and happens once."

        FormRow {
            objectName: "engine"
            title: "Note writing"
            detail: pane.vm.engineMessage
            symbol: pane.stage === "ready" ? "checkmark-circle"
                : pane.stage === "failed" ? "exclamationmark-circle" : "arrows-circle"
            symbolColor: pane.stage === "ready" ? Style.good : pane.stage === "failed" ? Style.recording : Style.warning

            BorderedButton {
                objectName: "tryAgain"
                visible: pane.stage === "failed"
                text: "Try again"
                onClicked: pane.vm.tryAgain()
            }
            // Beside the headline, so the row keeps its height while the engine starts.
            Spinner {
                objectName: "engineWaiting"
                visible: pane.stage === "waiting" || pane.stage === "starting"
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                Accessible.name: pane.vm.engineHeadline
            }
            StyledText {
                objectName: "engineHeadline"
                visible: pane.stage !== "failed"
                text: pane.vm.engineHeadline
                size: Style.callout
                color: Style.secondary
            }
        }
        ProgressLine {
            objectName: "engineProgress"
            visible: pane.downloading
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            value: pane.vm.engineFraction
            Accessible.name: pane.vm.engineHeadline
        }
    }

    FormSection {
        objectName: "checks"
        Repeated {
            Layout.fillWidth: true
            model: pane.vm.checks
            delegate: FormRow {
                required property var modelData
                required property int index
                divided: index > 0
                title: modelData.name
                symbol: modelData.isReady ? "checkmark-circle" : "exclamationmark-circle"
                symbolColor: modelData.isReady ? Style.good : Style.warning
                StyledText {
                    text: modelData.value
                    size: Style.callout
                    color: Style.secondary
                }
            }
        }
    }

    RowLayout {
        spacing: 9
        BorderedButton {
            objectName: "checkAgain"
            text: "Check again"
            onClicked: pane.vm.checkAgain()
        }
        Spinner {
            visible: pane.vm.checking
            size: 16
        }
        StyledText {
            objectName: "checking"
            visible: pane.vm.checking
            text: "Checking\u2026"
            size: Style.body
            color: Style.secondary
        }
    }
}
