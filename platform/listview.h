// The list view in report mode: column headers side by side, one row per item, the item's text in the
// first column and its sub-items in the next ones.
//
//     auto* list = platform::add<platform::ListView>(client(), "ListView1", {.at = {78, 840, 9216, 5652}});
//     list->addColumnHeader("Film Name", 4300);              // ColumnHeaders.Add, width in twips
//     platform::ListItem* item = list->addItem("Alien");      // ListItems.Add
//     item->setText(1, "IN");                                 // SubItems(1)
//
// Rows are kept in the order they were added (the view never sorts). Items added while the program
// works are put into the view in one go when control returns to the event loop, when the view is shown
// or when anything is read back, so that a list of many rows fills quickly.
//
// Column widths are given for the list's width in its design row: when the list is made wider or narrower
// (the resizing control scales it with its window), every column is scaled by the same factor, so the
// columns keep their share of the list at every size. A column the user drags to a new width keeps that
// share from then on. A text holding line ends or other control characters is shown on one line, each
// such character drawn as a blank; what the rows hold is not changed.
#pragma once

#include "platform/controls.h"

#include <QList>
#include <QTreeWidget>

namespace platform {

using ListItem = QTreeWidgetItem;
using TreeControl = Control<QTreeWidget, QPalette::Base, QPalette::Text, vbWindowBackground, vbWindowText>;

class ListView : public TreeControl {
    Q_OBJECT
  public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;
    void applyRow(const Row& row);

    // A column header at the end, `width` in twips at the list's design width.
    void addColumnHeader(const QString& text, double width);
    int columnHeaderCount() const { return int(columnDesign_.size()); }
    QString columnHeaderText(int index) const;
    double columnHeaderWidth(int index) const; // twips, as shown now
    void clearColumnHeaders();

    // A row at the end with `text` in the first column; set sub-item i with setText(i, ...).
    ListItem* addItem(const QString& text);
    int itemCount();
    // The text of row `row`, column `column` (0 the item's text, 1.. its sub-items).
    QString itemText(int row, int column);
    void clearItems();

    // Puts the rows added so far into the view.
    void flush();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The list's width now over its design width (1 when it has no design row).
    double widthFactor() const;
    // Every column at its design width times widthFactor().
    void scaleColumns();

    QList<ListItem*> pending_;
    bool flushQueued_ = false;
    int designWidth_ = 0;         // pixels, from the design row
    QList<double> columnDesign_;  // each column's width at the design width, twips
    bool scalingColumns_ = false; // the widths being set are ours, not the user's
};

} // namespace platform
