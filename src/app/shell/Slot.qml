import QtQuick
import Kestrove.Shell

// A screen of another module, placed by its type name ("Kestrove.Desk/RecordPanel"). It stays
// empty, taking no room, while the application has no such screen. `properties` are given to the
// screen when it is made (required properties included); later, each one is given again only
// when its own value changes, so a screen's own choice (the page the rep picked) outlives a change
// of another property.
Loader {
    id: slot

    property string type
    property var properties: ({})
    readonly property bool filled: status === Loader.Ready && item !== null
    // An emptied loader keeps the size of the screen it held: out of the way, it takes no room.
    visible: item !== null

    property bool _complete: false
    // The values last given to the present screen.
    property var _given: ({})

    function _load() {
        const address = Screens.address(slot.type)
        if (address === "")
            slot.source = ""
        else
            slot.setSource(address, slot.properties)
    }

    Component.onCompleted: {
        _complete = true
        _load()
    }
    onTypeChanged: if (_complete) _load()
    onPropertiesChanged: _give(false)
    // A slot made inactive loads its screen only when it turns active, with the properties of the
    // time its type was set: the screen gets the present ones as soon as it is made.
    onLoaded: _give(true)

    function _give(all) {
        if (!slot.item)
            return
        const given = {}
        for (const key in slot.properties) {
            const value = slot.properties[key]
            given[key] = value
            // A record (a value type) is compared by what it holds only once read, so it is
            // always given again; plain values only when they changed.
            const plain = typeof value !== "object" || value === null
            if (all || !plain || !(key in slot._given) || slot._given[key] !== value)
                slot.item[key] = value
        }
        slot._given = given
    }
}
