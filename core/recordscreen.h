// The read side shared by the record screens (the Film Reference screen and the four maintenance
// screens): the name list with its loading captions, the Auto Find box that moves the list's selection
// to the first name beginning with what was typed, the list click that shows the row, and the record
// boxes (show, lock, clear, colour). A screen describes its table, key field, captions and boxes; what
// its buttons do is its own (the maintenance screens' buttons: core/maintscreen.h).
//
// Each list entry keeps the identity of its row (a bookmark, as the entry's item data), so a click shows
// the row of the entry clicked even when two rows share a name or a row has no name.
#pragma once

#include "core/frame.h"
#include "platform/controls.h"

#include <QList>

namespace kobu {

struct RecordListDescription {
    QString title;          // the message title set by LoadNameList, e.g. "Film Reference"
    QString listCaption;    // "Film Names"
    QString loadingCaption; // "Loading Film Names!"
    QString keyField;       // "F_NAME"
    QString dataControl;    // "Data1"
};

// Makes the first row whose `field` holds `name` the current row of `rs`, comparing without regard to
// case; a stored name with blanks around it is found by its name without them. Whether one was found.
bool findName(platform::dao::Recordset& rs, const QString& field, const QString& name);
// Makes the row a bookmark names the current row of `rs` (a set over the row's table); false when the
// row is no longer there (or there is no bookmark).
bool findRow(platform::dao::Recordset& rs, const QByteArray& row);

class RecordScreen : public ScreenForm {
    Q_OBJECT
  public:
    RecordScreen(const ScreenDesign& design, const RecordListDescription& list);

    // The mode line's texts.
    static const QString SelectingRecord;
    static const QString ViewingCurrentRecord;
    // The tooltips of List1 and txtAutoFind.
    static const QString ListTip;
    static const QString AutoFindTip;

  protected:
    // Refills the list from the table (every row, or those IncludeInList accepts).
    void LoadNameList();
    // Copies the data control's current row into the record boxes.
    virtual void ShowCurrentRecord() = 0;
    // No record is being acted on: the record boxes locked.
    virtual void LockRecordFields();
    virtual void ClearRecordFields();
    virtual void SetRecordFieldsColour(platform::ColorValue colour);
    void setMode(const QString& text);

    // Builds the controls every record screen has, at the places the screen's design gives.
    struct SharedPlaces {
        platform::Place title, mode, recordFrame, listFrame, list, autoFindFrame, autoFind;
    };
    void buildSharedControls(const SharedPlaces& places, const QString& titleCaption, const QString& modeCaption);
    // The record boxes, in the order the screen lists them (locked, cleared and coloured together).
    void setRecordBoxes(const QList<platform::TextBox*>& boxes) { recordBoxes_ = boxes; }
    const QList<platform::TextBox*>& recordBoxes() const { return recordBoxes_; }

    // Hooks for the screens' own differences.
    virtual bool IncludeInList(platform::dao::Recordset&) { return true; }
    // Step 2 of the Auto Find change: the screen's record actions switched off.
    virtual void SwitchOffRecordActions() {}
    // After the list click has shown the record.
    virtual void AfterListClick() {}
    // At the start of LoadNameList, right after the message title is set.
    virtual void ListLoadStarting() {}

    // The row of the record shown: each list entry keeps its row, and the click makes it the row shown.
    // Remembers the current row of the list's data control as the row shown.
    void rememberShownRow();
    // Makes the row shown the current row of `rs` (a set over the same table); false when it is gone.
    bool locateShownRow(platform::dao::Recordset& rs);

    platform::dao::DataControl& listData() { return data(list_.dataControl); }
    const RecordListDescription& recordList() const { return list_; }

    platform::Label* lblVideoMant = nullptr;
    platform::Label* lblSelectRecord = nullptr;
    platform::Frame* FrameRecordResults = nullptr;
    platform::Frame* framePNScroll = nullptr;
    platform::ListBox* List1 = nullptr;
    platform::Frame* frameAutoFind = nullptr;
    platform::TextBox* txtAutoFind = nullptr;

  private:
    void AutoFindChange();
    void ListClick();

    RecordListDescription list_;
    QList<platform::TextBox*> recordBoxes_;
    QByteArray shownRow_;
};

} // namespace kobu
