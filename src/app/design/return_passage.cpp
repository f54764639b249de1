#include "return_passage.h"

#include <QKeyEvent>

namespace kestrove {

void ReturnPassage::setItem(QQuickItem* item)
{
    if (item_ == item)
        return;
    if (item_)
        item_->removeEventFilter(this);
    item_ = item;
    if (item_)
        item_->installEventFilter(this);
    Q_EMIT itemChanged();
}

bool ReturnPassage::eventFilter(QObject* watched, QEvent* event)
{
    if (!enabled_ || watched != item_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Left unanswered, the window offers the key to each item around this one in turn.
    event->ignore();
    return true;
}

} // namespace kestrove
