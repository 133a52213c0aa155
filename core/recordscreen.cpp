/*
 * Implements the record screens' read side: it builds the shared title, mode line, frames, list
 * and Auto Find box, and fills List1 from the list's data control, each entry carrying its row's
 * bookmark as item data. The flow is LoadNameList first, then AutoFindChange on each keystroke,
 * which clears the boxes and moves the selection. Then comes ListClick, which stores the clicked
 * entry's bookmark in shownRow_, makes that row current and calls the screen's ShowCurrentRecord.
 * The subclass hooks and the virtual lock are called at fixed points in these sequences.
 */
#include "core/recordscreen.h"

#include "core/formats.h"
#include "core/globals.h"
#include "platform/runtime.h"
#include "platform/text.h"

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {
constexpr ColorValue kBlue = 0xFF0000;
constexpr ColorValue kRed = 0x0000FF;
} // namespace

// Tries the criterion search first; only when it finds nothing and the set has rows does it scan
// every row, comparing the stored text trimmed of blanks without regard to case. On false the scan
// has left the set past its last row, so the current row cannot be relied on.
bool findName(dao::Recordset& rs, const QString& field, const QString& name) {
    rs.FindFirst(nameCriterion(field, name));
    if (!rs.NoMatch()) return true;
    if (rs.RecordCount() == 0) return false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        if (sameCaseBlind(trimBlanks(fieldText(rs.field(field))), name)) return true;
    return false;
}

// An empty bookmark returns false before the set is touched. Of the errors raised by setting the
// bookmark, only number 3159 becomes false; any other is rethrown.
bool findRow(dao::Recordset& rs, const QByteArray& row) {
    if (row.isEmpty()) return false;
    try {
        rs.setBookmark(row);
    } catch (const RuntimeError& e) {
        if (e.number() != 3159) throw;
        return false;
    }
    return true;
}

const QString RecordScreen::SelectingRecord = QStringLiteral("Selecting Record");
const QString RecordScreen::ViewingCurrentRecord = QStringLiteral("Viewing Current Record");
const QString RecordScreen::ListTip = QStringLiteral("Click on an item to select it.");
const QString RecordScreen::AutoFindTip =
    QStringLiteral("Type in a letter to start a search, adding more letters provide better results from the Auto Find.");

RecordScreen::RecordScreen(const ScreenDesign& design, const RecordListDescription& list)
    : ScreenForm(design), list_(list) {}

void RecordScreen::buildSharedControls(const SharedPlaces& places, const QString& titleCaption,
                                       const QString& modeCaption) {
    lblVideoMant = add<Label>(client(), QStringLiteral("lblVideoMant"),
                              {.caption = titleCaption, .at = places.title,
                               .font = {QStringLiteral("Arial Black"), 16.5, Bold}, .fore = 0x0000C0,
                               .align = Align::Center});
    lblSelectRecord = add<Label>(client(), QStringLiteral("lblSelectRecord"),
                                 {.caption = modeCaption, .at = places.mode,
                                  .font = {QStringLiteral("MS Sans Serif"), 9.75, Bold | Italic | Underline},
                                  .fore = kBlue, .align = Align::Center});
    FrameRecordResults = add<Frame>(client(), QStringLiteral("FrameRecordResults"),
                                    {.caption = QStringLiteral("Current Record Results"), .at = places.recordFrame});
    framePNScroll = add<Frame>(client(), QStringLiteral("framePNScroll"),
                               {.caption = list_.listCaption, .at = places.listFrame, .fore = kRed});
    List1 = add<ListBox>(framePNScroll, QStringLiteral("List1"),
                         {.at = places.list, .tip = ListTip});
    // Sorting reorders entries by name, so an entry's position says nothing about its row; its
    // item data does.
    List1->setSorted(true);
    frameAutoFind = add<Frame>(client(), QStringLiteral("frameAutoFind"),
                               {.caption = QStringLiteral("Auto Find Record"), .at = places.autoFindFrame});
    txtAutoFind = add<TextBox>(frameAutoFind, QStringLiteral("txtAutoFind"),
                               {.at = places.autoFind, .tip = AutoFindTip});
    connect(txtAutoFind, &TextBox::Change, this, [this] { AutoFindChange(); });
    connect(List1, &ListBox::Click, this, [this] { ListClick(); });
}

void RecordScreen::setMode(const QString& text) { lblSelectRecord->setCaption(text); }

void RecordScreen::LoadNameList() {
    MessageTitle = list_.title;
    ListLoadStarting();
    framePNScroll->setForeColor(kBlue);
    framePNScroll->setCaption(list_.loadingCaption);
    dao::DataControl& source = listData();
    source.Refresh();
    DoEvents(); // the loading caption is painted
    setMousePointer(platform::Screen::vbHourglass);
    List1->Clear();
    dao::Recordset& rs = source.recordset();
    if (rs.RecordCount() > 0) {
        // A freshly refreshed set knows its full count only after moving to its last row.
        rs.MoveLast();
        const long n = rs.RecordCount();
        rs.MoveFirst();
        QStringList names;
        QVariantList rows;
        names.reserve(n);
        rows.reserve(n);
        // The loop runs n times by count, not until the end of the set. Names and bookmarks are
        // gathered in step, so name k gets bookmark k, and AddItems adds them in one call.
        for (long i = 0; i < n; ++i) {
            if (IncludeInList(rs)) {
                names.append(fieldText(rs.field(list_.keyField)));
                rows.append(rs.Bookmark());
            }
            rs.MoveNext();
        }
        List1->AddItems(names, rows);
    }
    // Caption and colour return to the idle state before the boxes are locked; LockRecordFields is
    // virtual, so a maintenance screen's override runs here too.
    framePNScroll->setForeColor(kRed);
    framePNScroll->setCaption(list_.listCaption);
    LockRecordFields();
    setMousePointer(platform::Screen::vbDefault);
    txtAutoFind->SetFocus();
}

void RecordScreen::AutoFindChange() {
    // The mode line and the record boxes are reset on every keystroke, so a record shown earlier
    // never stays beside a selection that may have moved to another name.
    setMode(SelectingRecord);
    SwitchOffRecordActions();
    ClearRecordFields();
    SetRecordFieldsColour(vbWindowBackground);
    SendMessageA(List1, LB_SELECTSTRING, 0, txtAutoFind->Text());
}

void RecordScreen::ListClick() {
    // The clicked entry's bookmark, not its text, picks the row, so two entries with the same name
    // each show their own row.
    SelectedName = List1->Text();
    dao::Recordset& rs = listData().recordset();
    shownRow_ = List1->ItemData(List1->ListIndex()).toByteArray();
    // An empty bookmark or a row that is gone leads to the unexpected-error message.
    if (!locateShownRow(rs)) ShowUnexpectedError();
    setMode(ViewingCurrentRecord);
    SetRecordFieldsColour(vbWindowBackground);
    ShowCurrentRecord();
    // Locking comes after ShowCurrentRecord has filled the boxes and before AfterListClick, so the
    // hook sees a filled, locked record.
    LockRecordFields();
    List1->SetFocus();
    AfterListClick();
}

void RecordScreen::rememberShownRow() { shownRow_ = listData().recordset().Bookmark(); }

// Shares findRow, so an empty shownRow_ (no click or rememberShownRow yet) yields false without
// moving rs.
bool RecordScreen::locateShownRow(dao::Recordset& rs) { return findRow(rs, shownRow_); }

void RecordScreen::LockRecordFields() {
    // These three act on recordBoxes_ in the order given to setRecordBoxes; before that call the
    // list is empty and they do nothing.
    for (TextBox* box : recordBoxes_) box->setLocked(true);
}

void RecordScreen::ClearRecordFields() {
    for (TextBox* box : recordBoxes_) box->setText(QString());
}

void RecordScreen::SetRecordFieldsColour(ColorValue colour) {
    for (TextBox* box : recordBoxes_) box->setBackColor(colour);
}

} // namespace kobu
