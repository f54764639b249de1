import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Builder

// The warranty and service plan chosen for the car.
Card {
    id: card

    property SessionViewModel session
    property BuilderModel builder
    readonly property string notCarried: "Priced per car — appears once the deal carries it"

    SectionTitle { text: "Cover" }

    PickerRow {
        objectName: "warranty"
        title: "Warranty"
        choices: card.builder ? card.builder.warrantyChoices : []
        value: card.builder ? card.builder.warrantyValue : null
        empty: card.notCarried
        onPicked: (term) => card.session.build.chooseWarranty(card.builder.warrantyTerm(term))
    }

    PickerRow {
        objectName: "servicing"
        title: "Servicing"
        choices: card.builder ? card.builder.servicingChoices : []
        value: card.builder ? card.builder.servicingValue : null
        empty: card.notCarried
        onPicked: (term) => card.session.build.chooseServicing(card.builder.servicingTerm(term))
    }
}
