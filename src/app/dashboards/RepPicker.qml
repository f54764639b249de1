import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Dashboards

// Who is selling: the chosen rep with "Change", the searchable list of HubSpot's sales people, or,
// while the controller holds none, a name and a HubSpot user id typed by hand.
//
//     RepPicker { session: … }
ColumnLayout {
    id: picker

    required property SessionViewModel session

    readonly property alias model: rules

    spacing: Style.spacing

    RepPickerModel {
        id: rules
        session: picker.session
    }

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    // A face that goes with the keyboard's place in it hands the focus to the control that takes
    // its place, not to the window's top: the list to the rep chosen, "Change" to the search.
    FocusHandOver { from: list; to: chosen }
    FocusHandOver { from: chosen; to: search }

    StyledText {
        text: "Who's selling"
        color: Style.secondary
        size: Style.body
        font.weight: Font.Medium
    }

    // While there are no sales people: type the details by hand.
    ColumnLayout {
        objectName: "fallback"
        visible: rules.face === "fallback"
        Layout.fillWidth: true
        spacing: 7

        StyledText {
            objectName: "fallbackMessage"
            Layout.fillWidth: true
            text: rules.fallbackMessage
            wrapMode: Text.Wrap
            color: Style.secondary
            size: Style.body
        }
        FieldBox {
            objectName: "nameField"
            Layout.fillWidth: true
            label: "Your name"
            placeholder: "Your name"
            fontSize: 14
            verticalPadding: 10
            text: rules.repName
            onEdited: (text) => rules.repName = text
        }
        // The owner id keys every CRM read of the rep: half an id would read for someone else, so
        // it is taken on Return or when the field is left, not at every keystroke.
        FieldBox {
            id: ownerField
            objectName: "ownerField"
            Layout.fillWidth: true
            label: "HubSpot user ID"
            placeholder: "HubSpot user ID"
            fontSize: 13
            weight: Font.Medium
            mono: true
            verticalPadding: 10
            // Return takes the id; it does not close the window the picker is in.
            keepsReturn: true
            property string typed: rules.ownerID
            text: typed
            onEdited: (text) => ownerField.typed = text
            onAccepted: ownerField.take()
            onFocusedChanged: if (!focused) ownerField.take()

            function take() {
                if (rules.ownerID !== ownerField.typed)
                    rules.ownerID = ownerField.typed
            }

            Connections {
                target: rules
                function onOwnerIDChanged() {
                    ownerField.typed = rules.ownerID
                }
            }
        }
        StyledText {
            objectName: "salesPeopleProblem"
            visible: rules.salesPeopleProblem !== undefined
            Layout.fillWidth: true
            text: visible ? rules.salesPeopleProblem : ""
            wrapMode: Text.Wrap
            color: Style.warning
            size: Style.footnote
        }
    }

    // The search over the sales people.
    ColumnLayout {
        id: list
        objectName: "list"
        visible: rules.face === "list"
        Layout.fillWidth: true
        spacing: Style.smallSpacing

        FieldBox {
            id: search
            objectName: "search"
            Layout.fillWidth: true
            label: "Find your name"
            placeholder: "Type your name"
            fontSize: 14
            verticalPadding: 10
            // Return does nothing beyond what typing does.
            keepsReturn: true
            text: rules.query
            onEdited: (text) => rules.query = text
            leading: Icon {
                name: "magnifyingglass"
                size: 12
                color: Style.tertiary
            }
            trailing: PlainButton {
                id: clear
                objectName: "clear"
                Accessible.name: "Cancel"
                symbol: "xmark-circle"
                symbolSize: 13
                color: Style.tertiary
                onClicked: rules.close()
            }
        }

        C.ScrollView {
            id: people
            objectName: "people"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(240, peopleColumn.implicitHeight)
            contentWidth: availableWidth
            contentHeight: peopleColumn.implicitHeight
            C.ScrollBar.vertical.policy: C.ScrollBar.AsNeeded

            // The keyboard's place in the list stays in view; the page around it takes the page
            // keys.
            ScrollFollow {
                flickable: people.contentItem
                pageKeys: false
            }

            ColumnLayout {
                id: peopleColumn
                width: people.availableWidth
                spacing: Style.smallSpacing

                Repeated {
                    Layout.fillWidth: true
                    visible: count > 0
                    spacing: Style.smallSpacing
                    model: rules.matches

                    PlainButton {
                        id: person
                        required property var modelData
                        objectName: "person"
                        Accessible.name: modelData.name
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 7
                        bottomPadding: 7
                        onClicked: rules.choose(modelData.id)

                        contentItem: RowLayout {
                            spacing: Style.mediumSpacing
                            Avatar {
                                letters: person.modelData.initials
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1
                                StyledText {
                                    Layout.fillWidth: true
                                    text: person.modelData.name
                                    decorative: true
                                    elide: Text.ElideRight
                                    color: Style.primary
                                    size: Style.callout
                                }
                                StyledText {
                                    visible: person.modelData.email !== undefined
                                    Layout.fillWidth: true
                                    text: visible ? person.modelData.email : ""
                                    elide: Text.ElideRight
                                    color: Style.secondary
                                    size: Style.footnote
                                }
                            }
                        }
                    }
                }

                StyledText {
                    objectName: "noOne"
                    visible: rules.matches.length === 0
                    Layout.leftMargin: 10
                    Layout.rightMargin: 10
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    text: "No one by that name."
                    color: Style.secondary
                    size: Style.body
                }
            }
        }
    }

    // The rep chosen, or the prompt to choose; a click opens the list.
    PlainButton {
        id: chosen
        objectName: "chosen"
        Accessible.name: rules.repName.length > 0 ? "Change from " + rules.repName : "Choose your name"
        visible: rules.face === "chosen"
        Layout.fillWidth: true
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        onClicked: rules.choosing = true
        background: Rectangle {
            radius: 10
            color: picker.fade(Style.quaternary, 0.3)
        }
        contentItem: RowLayout {
            spacing: Style.mediumSpacing
            Avatar {
                visible: rules.repName.length > 0
                letters: rules.repInitials
            }
            StyledText {
                objectName: "repName"
                Layout.fillWidth: true
                text: rules.repName.length > 0 ? rules.repName : "Choose your name"
                decorative: true
                elide: Text.ElideRight
                color: rules.repName.length > 0 ? Style.primary : Style.secondary
                size: Style.subheadline
            }
            StyledText {
                text: "Change"
                decorative: true
                color: Style.accent
                size: Style.footnote
                font.weight: Font.Medium
            }
        }
    }

    component Avatar: Item {
        property string letters
        implicitWidth: 26
        implicitHeight: 26
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.12)
        }
        StyledText {
            anchors.centerIn: parent
            text: parent.letters
            decorative: true
            color: Style.accent
            size: Style.caption
            font.weight: Font.DemiBold
        }
    }
}
