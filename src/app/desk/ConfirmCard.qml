import QtQuick
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Desk

// A processed visit waiting for the rep to say which deal it was: the deals processing found, and
// a field for the reference. The typed text stays while the look-up runs and after it, so a
// reference that matched nothing can be mended; the controller says on the card why it filed
// nothing.
Card {
    id: card

    required property SessionViewModel session
    // The PendingConfirmation.
    required property var confirmation
    property string typed: ""

    readonly property var candidates: confirmation ? confirmation.candidates : []
    readonly property var problem: confirmation ? confirmation.problem : undefined
    // A typed reference is being looked up: the card waits for its answer before filing again.
    readonly property bool lookingUp: confirmation ? confirmation.lookingUp === true : false

    tint: Style.accent

    // Each control is heard with the visit it acts on, told from the other cards' visits.
    ConfirmCardModel {
        id: rules
        session: card.session
        confirmation: card.confirmation
    }

    function file() {
        if (card.session && card.confirmation)
            card.session.tasks.fileTyped(card.typed, card.confirmation)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignTop
            name: "questionmark-circle"
            size: 19
            color: Style.accent
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: Style.hairSpacing
            StyledText {
                Layout.fillWidth: true
                text: "Which deal was this?"
                wrapMode: Text.Wrap
                size: Style.headline
                font.weight: Font.DemiBold
                color: Style.primary
            }
            StyledText {
                objectName: "reason"
                Layout.fillWidth: true
                text: card.confirmation ? card.confirmation.reason : ""
                wrapMode: Text.Wrap
                size: Style.body
                color: Style.secondary
            }
        }

        StyledText {
            objectName: "time"
            Layout.alignment: Qt.AlignTop
            text: card.confirmation ? ResultTexts.time(card.confirmation.recordedAt) : ""
            size: Style.footnote
            color: Style.tertiary
        }
    }

    Repeated {
        objectName: "candidates"
        Layout.fillWidth: true
        visible: card.candidates.length > 0
        spacing: Style.smallSpacing
        model: card.candidates
        delegate: DealRow {
            required property var modelData
            deal: modelData
            Accessible.name: ResultTexts.candidateName(modelData, rules.visit)
            onClicked: card.session.confirm(modelData, card.confirmation)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.spacing

        FieldBox {
            id: field
            objectName: "typed"
            Layout.fillWidth: true
            text: card.typed
            placeholder: "Type the deal reference"
            label: rules.fieldName
            fontSize: 13
            weight: Font.Medium
            radius: 10
            fillOpacity: 0.3
            onEdited: (text) => card.typed = text
            onAccepted: card.file()
        }

        Spinner {
            objectName: "spinner"
            visible: card.lookingUp
            size: 20
        }

        BorderedButton {
            objectName: "fileIt"
            prominent: true
            text: "File it"
            Accessible.name: rules.fileName
            enabled: ResultTexts.canFile(card.typed) && !card.lookingUp
            onClicked: card.file()
        }
    }

    StyledText {
        objectName: "problem"
        Layout.fillWidth: true
        visible: card.problem !== undefined
        text: card.problem !== undefined ? card.problem : ""
        wrapMode: Text.Wrap
        size: Style.body
        color: Style.warning
    }
}
