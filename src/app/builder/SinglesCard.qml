import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Builder

// A single product per category, bought on its own, and the number plates.
Card {
    id: card

    property SessionViewModel session
    property BuilderModel builder

    SectionTitle { text: "On its own" }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        Repeated {
            Layout.fillWidth: true
            // By the list, not the count: the rows are made once it is shown, not hidden and shown again.
            visible: card.builder ? card.builder.categories.length > 0 : false
            spacing: 8
            model: card.builder ? card.builder.categories.length : 0

            PickerRow {
                required property int index
                readonly property var category: card.builder.categories[index]
                objectName: "category" + index
                title: category.name
                covered: category.covered
                choices: category.choices
                value: category.value
                onPicked: (id) => card.session.build.chooseOption(category.name, card.builder.option(category.name, id))
            }
        }

        PickerRow {
            objectName: "plates"
            title: "Plates"
            choices: card.builder ? card.builder.platesChoices : []
            value: card.builder ? card.builder.platesValue : null
            onPicked: (id) => card.session.build.choosePlates(card.builder.plate(id))
        }
    }
}
