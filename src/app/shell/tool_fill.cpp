/*
 * Builds the JavaScript that puts an appointment id into a web tool's form. script() is the way
 * in: isAppointmentID() must accept the id, then literal() quotes it, and the quoted text takes
 * the place of `%1` in the fixed template. In the page, the value is set through the element
 * prototype's own setter and followed by input and change events, so a page that listens for them
 * learns the new value before the load button is clicked. Nothing here keeps state between calls.
 */
#include "tool_fill.h"

namespace kestrove::ToolFill {

namespace {

// Run in the page as one function; `%1` is the id's literal. Gives "filled and loaded", "filled"
// or "no empty field".
const char* const body = R"JS((function () {
  var id = %1;
  function words(text) {
    return String(text || "").replace(/(\p{Ll})(\p{Lu})/gu, "$1 $2").toLowerCase()
      .split(/[^\p{L}\p{N}]+/u).filter(function (word) { return word.length > 0; });
  }
  function has(list, wanted) {
    return wanted.some(function (word) { return list.indexOf(word) >= 0; });
  }
  function hasPair(list, first, second) {
    for (var i = 0; i + 1 < list.length; i++)
      if (list[i] === first && list[i + 1] === second) return true;
    return false;
  }
  function describe(field) {
    var parts = [field.name, field.id, field.placeholder, field.getAttribute("aria-label")];
    if (field.labels && field.labels.length > 0) parts.push(field.labels[0].textContent);
    var around = field.closest("label");
    if (around) parts.push(around.textContent);
    return parts.filter(function (part) { return part; }).join(" ");
  }
  var fields = Array.prototype.filter.call(document.querySelectorAll("input, textarea"), function (field) {
    return field.offsetParent !== null && !field.disabled && !field.readOnly;
  });
  var field = fields.find(function (candidate) {
    var list = words(describe(candidate));
    return has(list, ["appointment", "appt", "stock", "reg", "rego"])
      || hasPair(list, "car", "id") || hasPair(list, "vehicle", "id");
  }) || fields.find(function (candidate) {
    return /\d{10,}/.test(candidate.placeholder || "");
  }) || fields.find(function (candidate) {
    return ["text", "search", "number", "tel"].indexOf(candidate.type) >= 0;
  });
  if (!field || field.value) return "no empty field";
  var kind = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement : HTMLInputElement;
  Object.getOwnPropertyDescriptor(kind.prototype, "value").set.call(field, id);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  field.dispatchEvent(new Event("change", { bubbles: true }));
  var button = Array.prototype.find.call(document.querySelectorAll("button, input[type=submit]"), function (candidate) {
    return has(words((candidate.innerText || candidate.value || "").trim()), ["load", "search", "go", "fetch", "submit"]);
  });
  if (button) {
    button.click();
    return "filled and loaded";
  }
  if (field.form && field.form.requestSubmit) field.form.requestSubmit();
  return "filled";
})())JS";

} // namespace

// Nothing is trimmed or converted first: "AB-123" passes, while "AB 123", " AB123" and a text of
// 41 characters are refused.
bool isAppointmentID(const QString& text)
{
    if (text.isEmpty() || text.size() > 40)
        return false;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        // Spelled out as ASCII ranges because QChar's own letter and digit tests would also accept
        // accented letters and other scripts.
        const bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
            || unit == u'-';
        if (!plain)
            return false;
    }
    return true;
}

QString literal(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        switch (unit) {
        case u'"':
            quoted += QStringLiteral("\\\"");
            break;
        case u'\\':
            quoted += QStringLiteral("\\\\");
            break;
        case u'\n':
            quoted += QStringLiteral("\\n");
            break;
        case u'\r':
            quoted += QStringLiteral("\\r");
            break;
        case u'\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            // Control characters, "<" (so no "</script>" or "<!--" forms), the two separators
            // older JavaScript ended lines at, and surrogate halves (a lone one would not survive
            // the trip to the page as UTF-8; a pair escaped is the same character).
            if (unit < 0x20 || unit == u'<' || unit == 0x2028 || unit == 0x2029 || character.isSurrogate())
                quoted += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
            else
                quoted += character;
        }
    }
    return quoted + QLatin1Char('"');
}

std::optional<QString> script(const QString& appointmentID)
{
    // An empty id ends here too, so a caller without an appointment gets no script rather than one
    // that fills in nothing.
    if (!isAppointmentID(appointmentID))
        return std::nullopt;
    // The literal brings its own quotes, which is why `%1` stands bare in the template.
    return QString::fromUtf8(body).arg(literal(appointmentID));
}

} // namespace kestrove::ToolFill
