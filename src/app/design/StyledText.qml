import QtQuick
import Kestrove.Design

// Text as the screens draw it: plain, whatever the string holds, in the design's font at a size of
// the type scale. A text that needs another format, family or size says so itself. A screen reader
// reads it as static text, its words as its name; an empty one is no text to it.
Text {
    // Pixels, usually a role of Style's type scale; drawn at the nearest whole pixel.
    property real size: Style.body
    // Draws in the fixed-width family, for figures that line up in columns.
    property bool mono: false
    // Only repeats what the control it sits in is already called: a screen reader leaves it out,
    // so the words are not said twice.
    property bool decorative: false

    textFormat: Text.PlainText
    font.family: mono ? Style.monoFamily : Style.fontFamily
    font.pixelSize: Math.round(size)

    Accessible.role: Accessible.StaticText
    Accessible.name: textFormat === Text.PlainText ? text : SpokenText.plain(text, textFormat)
    Accessible.ignored: decorative || text.length === 0
}
