#include "platform/listview.h"

#include "platform/runtime.h"

#include <QHeaderView>
#include <QMetaObject>

namespace platform {

ListView::ListView(QWidget* parent) : TreeControl(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setColumnCount(0);
    setHeaderLabels({});
}

ListView::~ListView() { qDeleteAll(pending_); }

void ListView::applyRow(const Row& row) { TreeControl::applyRow(row); }

void ListView::addColumnHeader(const QString& text, double width) {
    QTreeWidgetItem* head = headerItem();
    setColumnCount(columnCount_ + 1);
    head->setText(columnCount_, text);
    setColumnWidth(columnCount_, twipsToPixelsX(width));
    ++columnCount_;
}

QString ListView::columnHeaderText(int index) const { return headerItem()->text(index); }

double ListView::columnHeaderWidth(int index) const { return pixelsToTwipsX(columnWidth(index)); }

void ListView::clearColumnHeaders() {
    columnCount_ = 0;
    setColumnCount(0);
}

ListItem* ListView::addItem(const QString& text) {
    auto* item = new ListItem;
    item->setText(0, text);
    pending_.append(item);
    if (!flushQueued_) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
    }
    return item;
}

void ListView::flush() {
    flushQueued_ = false;
    if (pending_.isEmpty()) return;
    addTopLevelItems(pending_);
    pending_.clear();
}

int ListView::itemCount() {
    flush();
    return topLevelItemCount();
}

QString ListView::itemText(int row, int column) {
    flush();
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void ListView::clearItems() {
    qDeleteAll(pending_);
    pending_.clear();
    clear();
}

void ListView::showEvent(QShowEvent* event) {
    flush();
    TreeControl::showEvent(event);
}

} // namespace platform
