import QtQuick
import QtTest
import Kestrove.Design

TestCase {
    id: suite
    name: "StyledText"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component { id: textComponent; StyledText {} }

    function test_markupShowsAsWritten() {
        const marked = createTemporaryObject(textComponent, suite, { text: "<b>Sold</b>" })
        const bare = createTemporaryObject(textComponent, suite, { text: "Sold" })
        compare(marked.textFormat, Text.PlainText)
        compare(marked.text, "<b>Sold</b>")
        // The tags are drawn as characters: the marked text is wider than the word alone, on one line.
        verify(marked.implicitWidth > bare.implicitWidth * 1.5,
               marked.implicitWidth + " against " + bare.implicitWidth)
        compare(marked.lineCount, 1)
        // A line break in markup is no break either.
        const broken = createTemporaryObject(textComponent, suite, { text: "one<br>two" })
        compare(broken.lineCount, 1)
    }

    function test_drawsInTheDesignsFontAtTheBodySize() {
        const text = createTemporaryObject(textComponent, suite, { text: "Hello" })
        compare(text.font.family, Style.fontFamily)
        compare(text.font.pixelSize, 12)
        const mono = createTemporaryObject(textComponent, suite, { text: "$1,200", mono: true })
        compare(mono.font.family, Style.monoFamily)
    }

    function test_roleSizes_data() {
        return [
            { tag: "micro", size: Style.micro, pixels: 9 },
            { tag: "caption", size: Style.caption, pixels: 10 },
            { tag: "footnote", size: Style.footnote, pixels: 11 },
            { tag: "body", size: Style.body, pixels: 12 },
            { tag: "callout", size: Style.callout, pixels: 13 },
            { tag: "subheadline", size: Style.subheadline, pixels: 14 },
            { tag: "headline", size: Style.headline, pixels: 15 },
            { tag: "title", size: Style.title, pixels: 17 },
            { tag: "pageTitle", size: Style.pageTitle, pixels: 22 },
            { tag: "largeTitle", size: Style.largeTitle, pixels: 26 },
            // A size between whole pixels draws at the nearest one, halves upwards.
            { tag: "10.5", size: 10.5, pixels: 11 },
            { tag: "11.5", size: 11.5, pixels: 12 },
            { tag: "12.4", size: 12.4, pixels: 12 },
        ]
    }

    function test_roleSizes(data) {
        const text = createTemporaryObject(textComponent, suite, { text: "Figure", size: data.size })
        compare(text.font.pixelSize, data.pixels)
    }

    function test_aScreenMayChooseAnotherFormat() {
        const text = createTemporaryObject(textComponent, suite,
            { text: "<b>Sold</b>", textFormat: Text.StyledText, size: Style.headline })
        const bare = createTemporaryObject(textComponent, suite, { text: "Sold", size: Style.headline })
        verify(text.implicitWidth < bare.implicitWidth * 1.5)
        compare(text.font.pixelSize, 15)
    }
}
