import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.TestSupport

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

    // A screen reader hears a text as static text named by its words as a reader sees them: the
    // markup of another format is not read out.
    function test_readByAScreenReaderAsItsWords_data() {
        return [
            { tag: "plain, tags and all", text: "<b>Sold</b>", format: Text.PlainText, name: "<b>Sold</b>" },
            { tag: "styled", text: "<b>Sold</b> &amp; paid", format: Text.StyledText, name: "Sold & paid" },
            { tag: "rich", text: "<p>Jo <i>Smith</i></p>", format: Text.RichText, name: "Jo Smith" },
            { tag: "automatic, plain", text: "Jo < 3", format: Text.AutoText, name: "Jo < 3" },
            { tag: "automatic, marked", text: "<b>Jo</b>", format: Text.AutoText, name: "Jo" },
            { tag: "Markdown", text: "**Sold** today", format: Text.MarkdownText, name: "Sold today" },
        ]
    }

    function test_readByAScreenReaderAsItsWords(data) {
        const text = createTemporaryObject(textComponent, suite, { text: data.text, textFormat: data.format })
        const read = Accessibility.describe(text)
        compare(read.role, Accessible.StaticText)
        compare(read.name, data.name)
        verify(!text.Accessible.ignored)
    }

    function test_aDecorativeTextIsLeftOut() {
        const text = createTemporaryObject(textComponent, suite, { text: "Sold", decorative: true })
        verify(text.Accessible.ignored)
    }

    Component { id: rollingComponent; RollingText { text: "$1,200" } }

    // A rolling figure is read as its new value from the start of the roll.
    function test_aRollingFigureIsReadAsItsValue() {
        const figure = createTemporaryObject(rollingComponent, suite)
        compare(Accessibility.describe(figure).name, "$1,200")
        figure.text = "$1,450"
        verify(figure.rolling)
        compare(Accessibility.describe(figure).name, "$1,450")
        compare(Accessibility.describe(figure).role, Accessible.StaticText)
    }

    function test_aScreenMayChooseAnotherFormat() {
        const text = createTemporaryObject(textComponent, suite,
            { text: "<b>Sold</b>", textFormat: Text.StyledText, size: Style.headline })
        const bare = createTemporaryObject(textComponent, suite, { text: "Sold", size: Style.headline })
        verify(text.implicitWidth < bare.implicitWidth * 1.5)
        compare(text.font.pixelSize, 15)
    }
}
