import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Builder

// The ready-made bundles: one card each, one chosen at most.
Card {
    id: card

    property SessionViewModel session
    property BuilderModel builder
    readonly property string saving: builder ? builder.bundleSaving : ""

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.spacing

        SectionTitle {
            Layout.fillWidth: false
            text: "Bundles"
        }
        StyledText {
            objectName: "saving"
            visible: card.saving.length > 0
            text: card.saving
            size: Style.footnote
            font.weight: Font.DemiBold
            color: Style.good
        }
        Item { Layout.fillWidth: true }
        PlainButton {
            objectName: "clear"
            visible: card.saving.length > 0
            text: "Clear"
            fontSize: 11.5
            weight: Font.Medium
            color: Style.accent
            onClicked: card.session.build.chooseBundle(undefined)
        }
    }

    FlowRow {
        objectName: "cards"
        Layout.fillWidth: true
        spacing: 9

        // By position, so a card lives through a change of choice and can animate it.
        Repeater {
            model: card.builder ? card.builder.bundles.length : 0

            BundleCard {
                required property int index
                objectName: "bundle" + index
                bundle: card.builder.bundles[index]
                onClicked: card.session.build.chooseBundle(card.builder.bundleAfterClick(bundle.name))
            }
        }
    }
}
