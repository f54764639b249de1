#pragma once

// What a reader on the accessibility bus says of the controls of several visits shown at once, for
// the tests that hear each told from the others.

#include "bus_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

class QQuickItem;

namespace kestrove::test {

// The items named `name` among `root` and the items under it, in the order of the items.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name);

// The keys come to each of `controls` in turn: `reader` says each, as its focused place of `role`,
// with words that begin with the name given for it in `names` and that it says of no other.
void expectToldApart(BusReader& reader, const QList<QQuickItem*>& controls, const QString& role, const QStringList& names);

} // namespace kestrove::test
