import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design

// "Add someone": the CRM's sales people one at a time or ticked several at once, or a name and
// an address typed by hand; what was added and what went wrong under it.
SeatCard {
    id: adding

    required property var seats

    // Return in a field typed by hand adds, as the button beside them does.
    function addByHand() {
        if (addByHandButton.enabled)
            adding.seats.add()
    }

    StyledText {
        text: "Add someone"
        size: Style.callout
        font.weight: Font.Medium
        color: Style.primary
    }

    // The CRM picker.
    ColumnLayout {
        visible: !adding.seats.byHand
        Layout.fillWidth: true
        spacing: 9

        SegmentedPicker {
            objectName: "mode"
            title: "How to add"
            Layout.preferredWidth: 260
            enabled: !adding.seats.busy
            choices: [{ label: "One at a time", value: false }, { label: "Several at once", value: true }]
            value: adding.seats.several
            onPicked: (value) => adding.seats.several = value
        }
        FieldBox {
            objectName: "search"
            Layout.fillWidth: true
            enabled: !adding.seats.busy
            label: "Search HubSpot's sales people"
            placeholder: adding.seats.searchPlaceholder
            radius: 8
            fill: Style.primary
            fillOpacity: 0.05
            horizontalPadding: 9
            // Return here has nothing to do: it must not close the sheet mid-search.
            keepsReturn: true
            text: adding.seats.search
            onEdited: (text) => adding.seats.search = text
        }

        // One at a time.
        ColumnLayout {
            visible: !adding.seats.several && adding.seats.searching
            Layout.fillWidth: true
            spacing: Style.smallSpacing
            NobodyLine {
                visible: adding.seats.matchRows.length === 0
            }
            Repeated {
                Layout.fillWidth: true
                visible: count > 0
                spacing: Style.smallSpacing
                model: adding.seats.matchRows
                delegate: PersonRow {
                    required property var modelData
                    objectName: "match-" + modelData.key
                    person: modelData
                    trailing: "Add"
                    enabled: !adding.seats.busy
                    onClicked: adding.seats.put(modelData.key)
                }
            }
            StyledText {
                objectName: "more"
                visible: adding.seats.moreText.length > 0
                text: adding.seats.moreText
                size: Style.footnote
                color: Style.secondary
            }
        }

        // Several at once.
        ColumnLayout {
            visible: adding.seats.several
            Layout.fillWidth: true
            spacing: Style.spacing
            NobodyLine {
                visible: adding.seats.listedRows.length === 0
            }
            C.ScrollView {
                id: tickList
                visible: adding.seats.listedRows.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(186, ticks.implicitHeight)
                contentWidth: availableWidth
                contentHeight: ticks.implicitHeight
                clip: true

                // The keyboard's place in the list stays in view; the sheet takes the page keys.
                ScrollFollow {
                    flickable: tickList.contentItem
                    pageKeys: false
                }

                Repeated {
                    id: ticks
                    width: tickList.availableWidth
                    spacing: 3
                    // Rows by place, not remade at each tick: a row ticked from the keyboard keeps
                    // the focus.
                    model: adding.seats.listedRows.length
                    delegate: PersonRow {
                        required property int index
                        readonly property string key: person ? person.key : ""
                        objectName: "tick-" + key
                        person: adding.seats.listedRows[index]
                        ticks: true
                        ticked: person ? person.ticked : false
                        enabled: !adding.seats.busy
                        onClicked: adding.seats.tick(key)
                    }
                }
            }
            RowLayout {
                visible: adding.seats.listedRows.length > 0
                Layout.fillWidth: true
                spacing: Style.mediumSpacing
                StyledText {
                    objectName: "summary"
                    Layout.fillWidth: true
                    text: adding.seats.selectionSummary
                    wrapMode: Text.Wrap
                    size: Style.body
                    color: adding.seats.chosenCount > 0 ? Style.primary : Style.secondary
                }
                PlainButton {
                    objectName: "clear"
                    visible: adding.seats.chosenCount > 0 && !adding.seats.busy
                    text: "Clear"
                    link: true
                    fontSize: 12
                    onClicked: adding.seats.clearTicks()
                }
                AddButton {
                    objectName: "addMany"
                    text: adding.seats.busy ? "Adding\u2026" : adding.seats.addManyTitle
                    enabled: !adding.seats.busy && adding.seats.chosenCount > 0
                    onClicked: adding.seats.addMany()
                }
            }
        }

        PlainButton {
            objectName: "byHand"
            text: "Someone who isn't in HubSpot"
            link: true
            fontSize: 12
            onClicked: adding.seats.byHand = true
        }
    }

    // By hand.
    ColumnLayout {
        visible: adding.seats.byHand
        Layout.fillWidth: true
        spacing: Style.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.mediumSpacing
            FieldBox {
                objectName: "name"
                Layout.fillWidth: true
                label: "Full name"
                placeholder: "Full name"
                radius: 8
                fill: Style.primary
                fillOpacity: 0.05
                horizontalPadding: 9
                keepsReturn: true
                text: adding.seats.name
                onEdited: (text) => adding.seats.name = text
                onAccepted: adding.addByHand()
            }
            FieldBox {
                objectName: "email"
                Layout.fillWidth: true
                label: "Email address"
                placeholder: "name@dealership.com.au"
                radius: 8
                fill: Style.primary
                fillOpacity: 0.05
                horizontalPadding: 9
                keepsReturn: true
                text: adding.seats.email
                onEdited: (text) => adding.seats.email = text
                onAccepted: adding.addByHand()
            }
            AddButton {
                id: addByHandButton
                objectName: "add"
                text: adding.seats.busy ? "Adding" : "Add"
                enabled: !adding.seats.busy && adding.seats.email.length > 0
                onClicked: adding.seats.add()
            }
        }
        StyledText {
            Layout.fillWidth: true
            text: "They sign in with this address, so it has to be the one on their Google account."
            wrapMode: Text.Wrap
            size: Style.footnote
            color: Style.secondary
        }
        PlainButton {
            objectName: "pick"
            text: "Pick from HubSpot instead"
            link: true
            fontSize: 12
            onClicked: adding.seats.byHand = false
        }
    }

    AddedLine {
        objectName: "added"
        visible: adding.seats.freshTitle !== undefined
        title: adding.seats.freshTitle === undefined ? "" : adding.seats.freshTitle
        detail: "Nothing to send. They open Kestrove and sign in with Google."
    }
    AddedLine {
        objectName: "bulk"
        visible: adding.seats.bulk !== undefined
        title: adding.seats.bulk === undefined ? "" : adding.seats.bulk
        wide: true
    }
    StyledText {
        objectName: "problem"
        visible: adding.seats.problem !== undefined
        Layout.fillWidth: true
        text: adding.seats.problem === undefined ? "" : adding.seats.problem
        wrapMode: Text.Wrap
        size: Style.body
        color: Style.recording
    }

    component NobodyLine: StyledText {
        objectName: "nobody"
        Layout.topMargin: 2
        Layout.bottomMargin: 2
        text: adding.seats.nobodyText
        size: Style.body
        color: Style.secondary
    }

    component AddButton: PlainButton {
        fontSize: 13
        weight: Font.Medium
        leftPadding: 16
        rightPadding: 16
        topPadding: 9
        bottomPadding: 9
        color: enabled ? "white" : Style.secondary
        opacity: 1
        background: Rectangle {
            radius: 8
            color: parent.enabled ? Style.accent : Qt.rgba(Style.secondary.r, Style.secondary.g, Style.secondary.b, 0.2)
        }
    }

    // A CRM person: name over e-mail, with "Add" or a tick box; the whole row takes the click. A
    // screen reader hears a button, "Add" and the name, or the name as a check box, ticked or not,
    // with the e-mail after it.
    component PersonRow: PlainButton {
        id: row
        property var person
        property string trailing
        property bool ticks: false
        property bool ticked: false
        // A row that ticks is a checkable button, which a screen reader meets as a check box; its
        // check follows the person's tick, which a click or Space changes.
        checkable: ticks
        checked: ticks && ticked
        Accessible.name: person ? (ticks ? person.name : trailing + " " + person.name) : ""
        Accessible.description: person ? person.email : ""
        Accessible.checkable: ticks
        Accessible.checked: ticks && ticked
        Layout.fillWidth: true
        leftPadding: 10
        rightPadding: 10
        topPadding: 7
        bottomPadding: 7
        background: Rectangle {
            radius: 8
            color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.05)
        }
        contentItem: RowLayout {
            spacing: row.ticks ? 9 : 10
            Icon {
                visible: row.ticks
                name: row.ticked ? "checkbox-checked" : "square"
                size: 16
                color: row.ticked ? Style.accent : Style.secondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                StyledText {
                    decorative: true
                    Layout.fillWidth: true
                    text: row.person ? row.person.name : ""
                    elide: Text.ElideRight
                    size: Style.callout
                    font.weight: Font.Medium
                    color: Style.primary
                }
                StyledText {
                    decorative: true
                    Layout.fillWidth: true
                    text: row.person ? row.person.email : ""
                    elide: Text.ElideRight
                    size: Style.footnote
                    color: Style.secondary
                }
            }
            StyledText {
                decorative: true
                visible: !row.ticks
                text: row.trailing
                size: Style.body
                font.weight: Font.Medium
                color: Style.accent
            }
        }
    }

    // What was added: a green check and the line, on a faint accent card.
    component AddedLine: Rectangle {
        id: line
        property string title
        property string detail
        property bool wide: false
        Layout.fillWidth: true
        implicitHeight: lineRow.implicitHeight + 24
        radius: 10
        color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.09)
        border.width: 1
        border.color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.25)
        RowLayout {
            id: lineRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: Style.mediumSpacing
            Icon {
                name: "checkmark-circle"
                size: 18
                color: Style.good
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Style.hairSpacing
                StyledText {
                    Layout.fillWidth: true
                    text: line.title
                    wrapMode: Text.Wrap
                    size: Style.callout
                    font.weight: line.wide ? Font.Normal : Font.Medium
                    color: Style.primary
                }
                StyledText {
                    visible: line.detail.length > 0
                    Layout.fillWidth: true
                    text: line.detail
                    wrapMode: Text.Wrap
                    size: Style.body
                    color: Style.secondary
                }
            }
        }
    }
}
