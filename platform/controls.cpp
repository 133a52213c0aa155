#include "platform/controls.h"

#include "platform/runtime.h"
#include "platform/text.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QInputMethodEvent>
#include <QStyle>
#include <QValidator>
#include <QWheelEvent>
#include <qdrawutil.h>
#include <algorithm>
#include <cmath>

namespace platform {

// ---- colours and fonts -----------------------------------------------------------------------

QColor toQColor(ColorValue value) {
    if ((value & 0x80000000u) == 0)
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    const QPalette palette = QApplication::palette();
    switch (value & 0xFF) {
    case 0x01: // desktop
    case 0x0C: // application workspace
    case 0x10: // button shadow
        return palette.color(QPalette::Dark);
    case 0x02: // active title bar
    case 0x0D: // highlight
        return palette.color(QPalette::Highlight);
    case 0x03: // inactive title bar
    case 0x06: // window frame
    case 0x0A: // active border
    case 0x0B: // inactive border
        return palette.color(QPalette::Mid);
    case 0x05: return palette.color(QPalette::Base);
    case 0x07: // menu text
    case 0x13: // inactive title text
        return palette.color(QPalette::WindowText);
    case 0x08: return palette.color(QPalette::Text);
    case 0x09: // title bar text
    case 0x0E: // highlighted text
        return palette.color(QPalette::HighlightedText);
    case 0x11: return palette.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return palette.color(QPalette::ButtonText);
    case 0x14: return palette.color(QPalette::Light);
    case 0x15: return palette.color(QPalette::Shadow);
    case 0x16: return palette.color(QPalette::Midlight);
    case 0x17: return palette.color(QPalette::ToolTipText);
    case 0x18: return palette.color(QPalette::ToolTipBase);
    case 0x0F: return palette.color(QPalette::Button);
    default: // 0x00 scroll bars, 0x04 menu bar and the rest
        return palette.color(QPalette::Window);
    }
}

QFont toQFont(const Font& font) {
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        return true;
    }();
    (void)substituted;
    QFont f(font.name);
    f.setPointSizeF(font.size);
    f.setBold(font.style & Bold);
    f.setItalic(font.style & Italic);
    f.setUnderline(font.style & Underline);
    if (font.name.compare(QLatin1String("Arial Black"), Qt::CaseInsensitive) == 0) f.setWeight(QFont::Black);
    return f;
}

// ---- common control parts --------------------------------------------------------------------

namespace detail {
float twipsLeft(const QWidget* w) { return float(pixelsToTwipsX(w->x())); }
float twipsTop(const QWidget* w) { return float(pixelsToTwipsY(w->y())); }
float twipsWidth(const QWidget* w) { return float(pixelsToTwipsX(w->width())); }
float twipsHeight(const QWidget* w) { return float(pixelsToTwipsY(w->height())); }

void placeInTwips(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), std::max(0, twipsToPixelsX(width)),
                   std::max(0, twipsToPixelsY(height)));
}

void setColors(QWidget* w, QPalette::ColorRole backRole, ColorValue back, QPalette::ColorRole foreRole,
               ColorValue fore) {
    QPalette p = QApplication::palette();
    const bool ownBack = back != ContainerColor;
    if (ownBack) p.setColor(backRole, toQColor(back));
    // A disabled control keeps the greyed text of the system.
    p.setColor(QPalette::Active, foreRole, toQColor(fore));
    p.setColor(QPalette::Inactive, foreRole, toQColor(fore));
    p.setResolveMask(~QPalette::ResolveMask(0));
    w->setPalette(p);
    w->setProperty("BackColor", back);
    if (backRole == QPalette::Window) w->setAutoFillBackground(ownBack);
}

ColorValue containerBackColor(const QWidget* w) {
    for (const QWidget* c = w->parentWidget(); c; c = c->parentWidget()) {
        const QVariant back = c->property("BackColor");
        if (back.isValid() && back.toUInt() != ContainerColor) return back.toUInt();
    }
    return vbButtonFace;
}

void setPointer(QWidget* w, int pointer) {
    switch (pointer) {
    case PointerHourglass: w->setCursor(Qt::WaitCursor); break;
    case PointerCustom: w->setCursor(Qt::PointingHandCursor); break;
    default: w->unsetCursor(); break;
    }
}
} // namespace detail

namespace {
// Mouse button and shift state as the design's events hand them.
int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}
int shiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}
Qt::Key qtKeyFor(int code) {
    switch (code) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    default: return Qt::Key_unknown;
    }
}
// Select all, copy, cut, paste, undo and redo: commands to the box, not typed characters.
bool isEditingKey(const QKeyEvent* event) {
    for (QKeySequence::StandardKey key : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                          QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (event->matches(key)) return true;
    return false;
}
Qt::Alignment qtAlignment(Align align) {
    switch (align) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}
} // namespace

// ---- text box --------------------------------------------------------------------------------

namespace {
// Keeps a text box's text to one line: the line edit runs it on every change of the text, so what comes
// in is cleaned before Change is raised, and the caret stays behind what was typed or pasted.
class OneLineValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const QString clean = oneLineText(input);
        if (clean != input) {
            pos = int(std::min(oneLineText(QStringView(input).left(pos)).size(), clean.size()));
            input = clean;
        }
        return Acceptable;
    }
};
} // namespace

TextBox::TextBox(QWidget* parent) : EditControl(parent) {
    setValidator(new OneLineValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this] { runToolkitHandler([this] { emit Change(); }); });
}

void TextBox::applyRow(const Row& row) {
    EditControl::applyRow(row);
    QLineEdit::setAlignment(qtAlignment(row.align) | Qt::AlignVCenter);
    setText(row.caption);
}

void TextBox::setText(const QString& text) {
    const QString shown = oneLineText(text);
    if (shown == QLineEdit::text()) return;
    QLineEdit::setText(shown);
    passOnEnd(); // an end in the Change handler stops the caller here
}

void TextBox::setSelStart(int position) { setCursorPosition(std::clamp(position, 0, int(text().size()))); }

void TextBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const int code = typed.size() == 1 ? typed.at(0).unicode() : 0;
    if (code == 0 || code == 127 || isEditingKey(event)) {
        EditControl::keyPressEvent(event);
        return;
    }
    int key = code;
    runToolkitHandler([&] { emit KeyPress(key); });
    if (key == code) {
        EditControl::keyPressEvent(event);
        return;
    }
    event->accept();
    if (key == 0) return;
    QKeyEvent replaced(QEvent::KeyPress, qtKeyFor(key), Qt::NoModifier, QString(QChar(key)));
    EditControl::keyPressEvent(&replaced);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    if (committed.isEmpty() || isReadOnly()) {
        EditControl::inputMethodEvent(event);
        return;
    }
    // Each character committed is a typed key, taken in turn (so KeyPress sees the box as it stands
    // before that key): KeyPress may drop it or type another in its place. What the event holds besides
    // (a replacement, a new preedit text) goes with the first character passed on and with the last.
    event->accept();
    bool first = true;
    for (qsizetype i = 0; i < committed.size(); ++i) {
        const bool pair = committed[i].isHighSurrogate() && i + 1 < committed.size() && committed[i + 1].isLowSurrogate();
        QString typed = committed.mid(i, pair ? 2 : 1);
        int key = typed.at(0).unicode();
        if (!pair && key >= 0x20 && key != 0x7F) {
            runToolkitHandler([&] { emit KeyPress(key); });
            typed = key == 0 ? QString() : QString(QChar(key));
        }
        if (pair) ++i;
        const bool last = i + 1 >= committed.size();
        if (typed.isEmpty() && !last) continue;
        QInputMethodEvent one(last ? event->preeditString() : QString(),
                              last ? event->attributes() : QList<QInputMethodEvent::Attribute>());
        if (first)
            one.setCommitString(typed, event->replacementStart(), event->replacementLength());
        else
            one.setCommitString(typed);
        first = false;
        EditControl::inputMethodEvent(&one);
    }
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    EditControl::mousePressEvent(event);
    const QPointF at = event->position();
    runToolkitHandler([&] {
        emit MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                       float(at.x() * Screen::TwipsPerPixelX()), float(at.y() * Screen::TwipsPerPixelY()));
    });
}

MultiLineTextBox::MultiLineTextBox(QWidget* parent) : MultiLineControl(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
}

void MultiLineTextBox::applyRow(const Row& row) {
    MultiLineControl::applyRow(row);
    setText(row.caption);
}

QString MultiLineTextBox::Text() const {
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void MultiLineTextBox::setText(const QString& text) {
    setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// ---- list box --------------------------------------------------------------------------------

// The entries of a list box. Added entries wait in `pending_` and join the shown ones in one step (sorted
// once), when the list is next read or when control returns to the event loop; so a list filled entry by
// entry costs one sort, not one insertion per entry.
class ListModel : public QAbstractListModel {
  public:
    // An entry's text and its case-blind sort key (what the sort and select-string compare) live in two
    // buffers shared by all entries, so a list of many entries costs a few allocations, not two each, and
    // emptying it frees them at once.
    struct Entry {
        quint32 textAt;
        quint32 textSize;
        quint64 head;  // the key's start (headOf)
        quint32 at;    // the key's place in the buffer
        quint32 size;
        quint64 order; // keeps entries that compare equal in the order they were added
        quint32 dataAt; // the entry's item data in `data_`
    };

    QStringView folded(const Entry& e) const { return QStringView(folds_).mid(e.at, e.size); }
    QString text(const Entry& e) const { return texts_.mid(e.textAt, e.textSize); }
    const QVariant& itemData(const Entry& e) const { return data_[e.dataAt]; }

    // Ascending by case-blind sort key (so by code point), then by the order of adding.
    bool less(const Entry& a, const Entry& b) const {
        if (a.head != b.head) return a.head < b.head;
        const int c = folded(a).compare(folded(b));
        return c < 0 || (c == 0 && a.order < b.order);
    }
    auto lessThan() const {
        return [this](const Entry& a, const Entry& b) { return less(a, b); };
    }

    // The first four units of a sort key, packed: most comparisons end here.
    static quint64 headOf(QStringView key) {
        quint64 head = 0;
        for (qsizetype i = 0; i < 4; ++i) head = (head << 16) | (i < key.size() ? key[i].unicode() : 0u);
        return head;
    }

    // Appends the case-blind sort key of `text` to the buffer (platform::caseBlindSortKey; an ASCII text's
    // is the text lowered, done here in place, the common case of a long list).
    static void appendKey(QString& buffer, const QString& text) {
        const qsizetype n = text.size();
        const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype start = buffer.size();
        buffer.resize(start + n);
        char16_t* out = reinterpret_cast<char16_t*>(buffer.data()) + start;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t unit = in[i];
            if (unit >= 0x80) { // beyond ASCII: the whole key the long way
                buffer.truncate(start);
                buffer += caseBlindSortKey(text);
                return;
            }
            out[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
        }
    }

    ListModel(QListView* view) : QAbstractListModel(view), view_(view) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return text(entries_[size_t(index.row())]);
    }

    bool sorted = false;

    // Room for that many more entries of that many UTF-16 units in all, so a long list is added without
    // the buffers growing again and again.
    void reserve(qsizetype entries, qsizetype units) {
        texts_.reserve(texts_.size() + units);
        folds_.reserve(folds_.size() + units);
        pending_.reserve(pending_.size() + size_t(entries));
        data_.reserve(data_.size() + size_t(entries));
    }

    void add(const QString& text, const QVariant& itemData) {
        if (pending_.empty())
            QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
        const auto textAt = quint32(texts_.size());
        texts_ += text;
        const auto at = quint32(folds_.size());
        appendKey(folds_, text);
        const auto size = quint32(folds_.size()) - at;
        pending_.push_back(Entry{textAt, quint32(text.size()), headOf(QStringView(folds_).mid(at, size)), at, size,
                                 order_++, quint32(data_.size())});
        data_.push_back(itemData);
    }

    void clear() {
        pending_.clear();
        beginResetModel();
        entries_.clear();
        texts_.clear();
        folds_.clear();
        data_.clear();
        endResetModel();
    }

    const std::vector<Entry>& entries() {
        flush();
        return entries_;
    }

    void flush() {
        if (pending_.empty()) return;
        std::vector<Entry> added;
        added.swap(pending_);
        if (!sorted) {
            beginInsertRows({}, rowCount(), rowCount() + int(added.size()) - 1);
            std::move(added.begin(), added.end(), std::back_inserter(entries_));
            endInsertRows();
            return;
        }
        std::sort(added.begin(), added.end(), lessThan());
        if (added.size() <= 8) { // a few entries: insert each where it belongs, keeping the view's state
            for (auto& entry : added) {
                const int row = int(std::upper_bound(entries_.begin(), entries_.end(), entry, lessThan()) - entries_.begin());
                beginInsertRows({}, row, row);
                entries_.insert(entries_.begin() + row, std::move(entry));
                endInsertRows();
            }
            return;
        }
        // Many entries: merge them in one pass and put the selection back on the entry it was on.
        const int selected = selectedRow();
        const Entry was = selected >= 0 ? entries_[size_t(selected)] : Entry{};
        beginResetModel();
        const auto middle = entries_.size();
        std::move(added.begin(), added.end(), std::back_inserter(entries_));
        std::inplace_merge(entries_.begin(), entries_.begin() + std::ptrdiff_t(middle), entries_.end(), lessThan());
        endResetModel();
        if (selected >= 0) {
            const int row = int(std::lower_bound(entries_.begin(), entries_.end(), was, lessThan()) - entries_.begin());
            view_->selectionModel()->setCurrentIndex(index(row), QItemSelectionModel::ClearAndSelect);
        }
    }

    int selectedRow() const {
        const QModelIndex current = view_->selectionModel()->currentIndex();
        return current.isValid() && view_->selectionModel()->isSelected(current) ? current.row() : -1;
    }

  private:
    QListView* view_;
    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    QString texts_;
    QString folds_;
    std::vector<QVariant> data_;
    quint64 order_ = 0;
};

ListBox::ListBox(QWidget* parent) : ListControl(parent), model_(new ListModel(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ListBox::~ListBox() = default;

void ListBox::applyRow(const Row& row) { ListControl::applyRow(row); }

bool ListBox::Sorted() const { return model_->sorted; }
void ListBox::setSorted(bool sorted) { model_->sorted = sorted; }
void ListBox::AddItem(const QString& item, const QVariant& itemData) { model_->add(item, itemData); }

void ListBox::AddItems(const QStringList& items, const QVariantList& itemData) {
    qsizetype units = 0;
    for (const QString& item : items) units += item.size();
    model_->reserve(items.size(), units);
    for (qsizetype i = 0; i < items.size(); ++i)
        model_->add(items[i], i < itemData.size() ? itemData[i] : QVariant());
    model_->flush();
}

void ListBox::Clear() {
    model_->clear();
    // An emptied list starts again at its top when it is refilled.
    verticalScrollBar()->setValue(0);
}
int ListBox::ListCount() const { return int(model_->entries().size()); }

int ListBox::ListIndex() const {
    model_->flush();
    return model_->selectedRow();
}

QString ListBox::List(int index) const {
    const auto& entries = model_->entries();
    return index >= 0 && size_t(index) < entries.size() ? model_->text(entries[size_t(index)]) : QString();
}

QString ListBox::Text() const { return List(ListIndex()); }

QVariant ListBox::ItemData(int index) const {
    const auto& entries = model_->entries();
    return index >= 0 && size_t(index) < entries.size() ? model_->itemData(entries[size_t(index)]) : QVariant();
}

int ListBox::selectString(int startIndex, const QString& text) {
    const auto& entries = model_->entries();
    if (text.isEmpty() || entries.empty()) return -1;
    const QString prefix = caseBlindSortKey(text);
    const auto matches = [&](const ListModel::Entry& e) { return model_->folded(e).startsWith(prefix); };
    const int count = int(entries.size());
    const int from = std::clamp(startIndex + 1, 0, count);
    int found = -1;
    if (model_->sorted) {
        // The entries that begin with the text are one run of the sorted list.
        const auto first = std::partition_point(entries.begin(), entries.end(),
                                                [&](const ListModel::Entry& e) { return model_->folded(e).compare(prefix) < 0; });
        const auto last = std::partition_point(first, entries.end(), matches);
        if (first != last) {
            const int lo = int(first - entries.begin());
            const int hi = int(last - entries.begin());
            found = from >= lo && from < hi ? from : lo; // else wrap to the first match
        }
    } else {
        for (int i = 0; i < count && found < 0; ++i) {
            const int at = (from + i) % count;
            if (matches(entries[size_t(at)])) found = at;
        }
    }
    if (found < 0) return -1;
    const QModelIndex index = model_->index(found);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
    return found;
}

void ListBox::raiseClick() {
    runToolkitHandler([this] { emit Click(); });
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    model_->flush();
    // The list answers the left button only: another button neither selects nor clicks.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    ListControl::mousePressEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at.row() == model_->selectedRow()) raiseClick();
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    ListControl::mouseReleaseEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & (Qt::RightButton | Qt::MiddleButton)) {
        event->accept();
        return;
    }
    const int before = ListIndex();
    ListControl::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && ListIndex() != before) raiseClick();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const int before = ListIndex();
    ListControl::keyPressEvent(event);
    if (ListIndex() != before && ListIndex() >= 0) raiseClick();
}

// ---- combo box -------------------------------------------------------------------------------

ComboBox::ComboBox(QWidget* parent) : ComboControl(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setFocusPolicy(Qt::StrongFocus); // Qt's default also gives the focus to a box the wheel is turned over
    // Click is the user picking an entry from the list (or stepping to one with the arrow keys); Enter in
    // the edit field is no pick, although Qt reports it as one when the text matches an entry.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this] {
        if (enterPressed_) return;
        runToolkitHandler([this] { emit Click(); });
    });
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterPressed_ = true;
            lineEdit()->event(event); // the combo box's own handling of Enter runs now
            enterPressed_ = false;
            return true;
        }
    }
    return ComboControl::eventFilter(watched, event);
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    ComboControl::wheelEvent(event);
}

void ComboBox::applyRow(const Row& row) {
    ComboControl::applyRow(row);
    setEditText(row.caption);
}

void ComboBox::AddItem(const QString& item, const QVariant& itemData) {
    QString key = caseBlindSortKey(item);
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), key);
    const int row = int(at - keys_.begin());
    keys_.insert(at, std::move(key));
    // Adding an entry leaves the edit field as it was.
    const QString text = currentText();
    const bool none = currentIndex() < 0;
    insertItem(row, item, itemData);
    if (none) setCurrentIndex(-1);
    if (currentText() != text) setEditText(text);
}

void ComboBox::Clear() {
    clear();
    keys_.clear();
}

// ---- label, button, frame, image, line -------------------------------------------------------

Label::Label(QWidget* parent) : LabelControl(parent) { setTextFormat(Qt::PlainText); }

void Label::applyRow(const Row& row) {
    LabelControl::applyRow(row);
    setAlignment(row.align);
    setText(row.caption);
}

void Label::setAlignment(Align align) { QLabel::setAlignment(qtAlignment(align) | Qt::AlignTop); }

QString Label::shownText() const {
    QString shown = text();
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : shown)
        if (c == u'\r')
            c = u'\n';
        else if (c != u'\n' && c.category() == QChar::Other_Control)
            c = u' ';
    return shown;
}

int Label::textFlags() const {
    int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    // As the toolkit's label does: with a buddy, "&" marks the access key.
    if (buddy() && text().contains(u'&')) flags |= Qt::TextShowMnemonic;
    return flags;
}

namespace {
// Whether `text` drawn in `font` with `flags` keeps within `box`: no wider, and with more than one line no
// taller. (The design's single-line boxes are at times a little lower than the stand-in fonts' lines; the
// room below the baseline is not the caption's letters.)
bool fitsBox(const QFont& font, const QString& text, const QSize& box, int flags) {
    const QFontMetricsF metrics(font);
    const QRectF needed = metrics.boundingRect(QRectF(QPointF(0, 0), QSizeF(box)), flags, text);
    constexpr double kSlack = 0.01;
    if (needed.width() > box.width() + kSlack) return false;
    const bool oneLine = needed.height() < metrics.lineSpacing() * 1.5;
    return oneLine || needed.height() <= box.height() + kSlack;
}

// The label's font narrowed, then made smaller, just enough for the caption to fit the box.
QFont fittedFont(const QFont& font, const QString& text, const QSize& box, int flags) {
    if (text.isEmpty() || box.isEmpty() || fitsBox(font, text, box, flags)) return font;
    constexpr int kNarrowest = 75; // percent of the font's width
    QFont fitted = font;
    fitted.setStretch(kNarrowest);
    if (fitsBox(fitted, text, box, flags)) {
        int fits = kNarrowest, tooWide = 100;
        while (tooWide - fits > 1) {
            const int stretch = (fits + tooWide) / 2;
            fitted.setStretch(stretch);
            (fitsBox(fitted, text, box, flags) ? fits : tooWide) = stretch;
        }
        fitted.setStretch(fits);
        return fitted;
    }
    const bool points = font.pointSizeF() > 0;
    double fits = 0, tooLarge = points ? font.pointSizeF() : font.pixelSize();
    const auto setSize = [&](double size) {
        if (points)
            fitted.setPointSizeF(size);
        else
            fitted.setPixelSize(std::max(1, int(size)));
    };
    for (int i = 0; i < 12; ++i) {
        const double size = (fits + tooLarge) / 2;
        setSize(size);
        (fitsBox(fitted, text, box, flags) ? fits : tooLarge) = size;
    }
    setSize(std::max(fits, points ? 0.5 : 1.0));
    return fitted;
}
} // namespace

QFont Label::drawnFont() const {
    const QString shown = shownText();
    const QSize box = contentsRect().size();
    const int flags = textFlags();
    if (shown != fit_.text || font() != fit_.font || box != fit_.box || flags != fit_.flags)
        fit_ = Fit{shown, font(), box, flags, fittedFont(font(), shown, box, flags)};
    return fit_.drawn;
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(drawnFont());
    style()->drawItemText(&painter, contentsRect(), textFlags(), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

CommandButton::CommandButton(QWidget* parent) : ButtonControl(parent) {
    setAutoDefault(true); // Enter on the focused button clicks it
    connect(this, &QPushButton::clicked, this, [this] { runToolkitHandler([this] { emit Click(); }); });
}

void CommandButton::applyRow(const Row& row) {
    ButtonControl::applyRow(row);
    setText(row.caption);
}

void CommandButton::setCancel(bool cancel) {
    if (cancel && !escape_) {
        escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), window());
        connect(escape_, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) click();
        });
    } else if (!cancel && escape_) {
        delete escape_;
        escape_ = nullptr;
    }
}

Frame::Frame(QWidget* parent) : FrameControl(parent) {}

void Frame::applyRow(const Row& row) {
    FrameControl::applyRow(row);
    setTitle(row.caption);
}

void Frame::paintEvent(QPaintEvent*) {
    // The caption starts 120 twips in from the left edge, with a gap of two pixels on either side.
    constexpr double kCaptionIndent = 120;
    constexpr int kGap = 2;
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    qDrawShadeRect(&painter, QRect(0, lineY, width(), height() - lineY), palette(), true, 1, 0);
    const QString caption = title();
    if (caption.isEmpty()) return;
    const int left = twipsToPixelsX(kCaptionIndent);
    const QRect text(left, 0, std::min(metrics.size(kFlags, caption).width(), width() - 2 * left), metrics.height());
    if (text.width() <= 0) return;
    painter.fillRect(text.adjusted(-kGap, 0, kGap, 0), palette().color(QPalette::Window));
    style()->drawItemText(&painter, text, kFlags, palette(), isEnabled(), caption, QPalette::WindowText);
}

Image::Image(QWidget* parent) : LabelControl(parent) { setScaledContents(true); }

void Image::applyRow(const Row& row) { LabelControl::applyRow(row); }

Line::Line(QWidget* parent) : PlainControl(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void Line::applyRow(const Row& row) {
    setPoints(row.at.left, row.at.top, row.at.width, row.at.height);
    setForeColor(row.fore);
    setVisible(row.visible);
}

void Line::setPoints(double x1, double y1, double x2, double y2) {
    const QPoint a(twipsToPixelsX(x1), twipsToPixelsY(y1));
    const QPoint b(twipsToPixelsX(x2), twipsToPixelsY(y2));
    const QRect box = QRect(a, b).normalized();
    setGeometry(box);
    from_ = a - box.topLeft();
    to_ = b - box.topLeft();
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(from_, to_);
}

} // namespace platform
