import QtQuick
import Kestrove.Design

Frame {
    id: scene
    title: "Car thumbnails"

    ready: loaded.status === Image.Ready && failed.status === Image.Error && large.status === Image.Ready

    Row {
        spacing: 20
        Column {
            spacing: 8
            CarThumbnail { objectName: "none"; size: 100 }
            Caption { width: 100; text: "No address" }
        }
        Column {
            spacing: 8
            CarThumbnail { objectName: "loading"; size: 100; url: scene.held }
            Caption { width: 100; text: "Loading" }
        }
        Column {
            spacing: 8
            CarThumbnail { id: loaded; objectName: "loaded"; size: 100; url: scene.photo }
            Caption { width: 100; text: "Loaded" }
        }
        Column {
            spacing: 8
            CarThumbnail { id: failed; objectName: "failed"; size: 100; url: scene.missing }
            Caption { width: 100; text: "Failed" }
        }
        Column {
            spacing: 8
            CarThumbnail { id: large; size: 160; url: scene.photo }
            Caption { width: 160; text: "Loaded, 160" }
        }
    }
}
