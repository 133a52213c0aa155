/*
 * Works as a report-style list on a tree widget whose rows are flat top-level items. Added items
 * wait in pending_ until flush() inserts them all at once. The first add after a flush queues one
 * flush() on the event loop, and every read-back and showing flushes first, so counts and texts
 * include every added row. Column widths are kept in twips at the design width and rescaled on
 * each resize or new header. A user's drag is stored back as a design-width share.
 */
#include "platform/listview.h"

#include "platform/runtime.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QStyledItemDelegate>

namespace platform {

namespace {
// Draws every text on one line: a line end, a tab or another control character shows as a blank.
class OneLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        QString text = QStyledItemDelegate::displayText(value, locale);
        // Tab, CR and LF fall under Other_Control; U+2028 and U+2029 are separator categories, so
        // they are matched by value.
        for (QChar& c : text)
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        return text;
    }
};
} // namespace

ListView::ListView(QWidget* parent) : TreeControl(parent) {
    setItemDelegate(new OneLineDelegate(this));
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
    // A width the user gives a column by dragging its edge is kept, as a share of the list.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // scaleColumns() also fires sectionResized; the guard keeps those programmatic widths, and
        // their pixel rounding, out of columnDesign_.
        if (scalingColumns_ || column < 0 || column >= columnDesign_.size()) return;
        // Dividing by the factor gives the design-width share: at 900 px over a 600 px design
        // (factor 1.5), a drag to 300 px stores the twips of 200 px.
        columnDesign_[column] = pixelsToTwipsX(width) / widthFactor();
    });
}

// Items still pending belong to no view yet, so nothing else would delete them.
ListView::~ListView() { qDeleteAll(pending_); }

void ListView::applyRow(const Row& row) {
    TreeControl::applyRow(row);
    designWidth_ = twipsToPixelsX(row.at.width);
}

double ListView::widthFactor() const { return designWidth_ > 0 ? double(width()) / designWidth_ : 1.0; }

void ListView::scaleColumns() {
    scalingColumns_ = true;
    const double factor = widthFactor();
    for (int i = 0; i < columnDesign_.size(); ++i) setColumnWidth(i, twipsToPixelsX(columnDesign_[i] * factor));
    scalingColumns_ = false;
}

void ListView::resizeEvent(QResizeEvent* event) {
    TreeControl::resizeEvent(event);
    scaleColumns();
}

void ListView::addColumnHeader(const QString& text, double width) {
    const int column = columnHeaderCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, text);
    columnDesign_.append(width);
    scaleColumns();
}

QString ListView::columnHeaderText(int index) const { return headerItem()->text(index); }

double ListView::columnHeaderWidth(int index) const { return pixelsToTwipsX(columnWidth(index)); }

void ListView::clearColumnHeaders() {
    columnDesign_.clear();
    setColumnCount(0);
}

ListItem* ListView::addItem(const QString& text) {
    auto* item = new ListItem;
    item->setText(0, text);
    pending_.append(item);
    // Only one queued flush per batch, however many items are added before it runs.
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
    // Pending items never reached the view; clear() deletes only the rows it holds.
    qDeleteAll(pending_);
    pending_.clear();
    clear();
}

void ListView::showEvent(QShowEvent* event) {
    flush();
    TreeControl::showEvent(event);
}

} // namespace platform
