// The write side shared by the maintenance screens (films, formats, genres, borrowers): the table view's
// start-up with its empty state, the six buttons Add, Save Add, Edit, Save Edit, Delete and Cancel, the
// checks made before a record is stored, the modes the screen passes through and, for the screens with a
// number, the lowest free number.
//
// A screen plugs in with
//   - a MaintenanceDescription: its texts (questions, messages, the duplicate and retry lines) and the
//     number field, if it has one;
//   - a RecordBoxRules, once its boxes exist: the key box, the number box, the boxes passed through quote
//     replacement, the blank checks and the length limits in their order, and where the focus goes after
//     Add and after Edit;
//   - the hooks below: ShowRecordFields and WriteRecordFields (always), and where the screen has more to
//     do, CheckDate (the date test that comes first), CheckBeforeWrite (the test that comes last),
//     SetAddDefaults, UnlockRecordFields, EditOpened, HidePickLists, CancelLockRecordFields and
//     ClosePickLists.
//
// Modes (mode line; enabled buttons; record boxes; List1; txtAutoFind):
//   list       -                          Add                     locked                refilled      focus
//   searching  "Selecting Record"         none                    empty                 match selected
//   viewing    "Viewing Current Record"   Edit, Delete, Add       the row, locked
//   adding     "Adding New Record"        Cancel, Save Add        open, light yellow    empty, menu colour; locked
//   editing    "Editing Current Record"   Cancel, Save Edit       open, light green     empty, menu colour; locked
//   deleting   "Deleting Current Record"  Cancel                  locked, light red
//   empty      "No Entries Found"         Add                     -                     disabled      "Table is Empty! ..."
// A number box is light grey while adding or editing. A refused save keeps the adding or editing mode,
// the typed values (quotes already replaced) and puts the focus on the box at fault; it writes nothing.
//
// The row shown is kept by its identity: Save Edit writes that row, and Delete deletes it, whatever its
// stored name looks like (blanks around it, or none at all).
#pragma once

#include "core/recordscreen.h"

#include <QHash>

namespace kobu {

struct MaintenanceDescription {
    QString addQuestion;    // "Do you want to Add New Record?"
    QString addedMessage;   // "The New Record Has Been Added!"
    QString deletedMessage; // "The Record Has Been Deleted!"
    QString duplicateLine;  // " Format Name already exists!" (shown behind the name)
    QString addRetryLine;   // "Please Try A Different Format Name!"
    QString numberField;    // "REF_NUMBER", "BOR_NUMBER"; empty: no number is found at Add
    // Delete answered No empties the Auto Find box (not on the film screen).
    bool deleteNoEmptiesAutoFind = true;
};

struct RecordBoxRules {
    platform::TextBox* keyBox = nullptr;    // the name box, written to the key field
    platform::TextBox* numberBox = nullptr; // filled by the program, never opened
    QList<platform::TextBox*> quoteReplaced;
    struct Blank {
        platform::TextBox* box;
        QString name; // BlankFieldName: "Video Format"
    };
    QList<Blank> blankChecks;
    struct Limit {
        platform::TextBox* box;
        int maxLength; // characters (code points, platform::characterCount) of the trimmed text
        QString rule;  // "Format Name is TEN (10)!"
    };
    QList<Limit> lengthLimits;
    // Every box written to a text column, in the order they are checked, with the name a refusal gives
    // the box: the text as it is written, blanks included, must fit the column.
    struct TextColumn {
        platform::TextBox* box;
        QString field;
        QString name; // "Film Name"
    };
    QList<TextColumn> textColumns;
    platform::TextBox* focusAfterAdd = nullptr;
    platform::TextBox* focusAfterEdit = nullptr;
};

class MaintenanceScreen : public RecordScreen {
    Q_OBJECT
  public:
    MaintenanceScreen(const ScreenDesign& design, const RecordListDescription& list,
                      const MaintenanceDescription& maintenance);

    // The mode line's texts of the write side.
    static const QString AddingNewRecord;
    static const QString EditingCurrentRecord;
    static const QString DeletingCurrentRecord;
    static const QString NoEntriesFound;
    // The Auto Find box's text while the table is empty.
    static const QString EmptyTableText;

    // The back colours of the record boxes.
    static constexpr platform::ColorValue AddingColour = 0xC0FFFF;
    static constexpr platform::ColorValue EditingColour = 0xC0FFC0;
    static constexpr platform::ColorValue DeletingColour = 0xC0C0FF;
    static constexpr platform::ColorValue NumberBoxColour = 0xE0E0E0;

    // The tops of the button column: cmdCancel, cmdEdit, cmdDelete, cmdAdd, cmdSaveAdd, cmdSaveEdit, cmdMenu.
    struct ButtonTops {
        double cancel, edit, del, add, saveAdd, saveEdit, menu;
    };

  protected:
    // The button column at these tops, each 1700 x 421 twips at `left`, with captions and tooltips.
    void buildButtons(const ButtonTops& tops, double left = 7560);
    // Where the format, genre and borrower screens place the shared controls.
    static const SharedPlaces MaintenancePlaces;
    // The layout the maintenance screens share: the banner image Image1, the title label, the mode line
    // in 13.5 pt, the record frame, the list frame holding List1 and the Auto Find frame holding
    // txtAutoFind, at the given places, the three frames captioned in bold italic red.
    platform::Image* buildMaintenanceLayout(const QString& titleCaption, const QString& modeCaption,
                                            const SharedPlaces& places = MaintenancePlaces);
    void setRecordRules(const RecordBoxRules& rules) { rules_ = rules; }
    const RecordBoxRules& recordRules() const { return rules_; }

    // Loads the name list, or shows the empty state when the table has no row. Every error while it
    // runs is trapped and leads to the empty state when no row was counted yet.
    void InitialiseScreen() override;
    // The row shown: no record acted on, the viewing buttons, the boxes filled, the focus on Auto Find.
    void ShowCurrentRecord() override;
    // No record acted on: the record boxes locked, the list and Auto Find tooltips given back.
    void LockRecordFields() override;

    // ---- hooks ----
    // Fills the record boxes from the current row of the list's data control.
    virtual void ShowRecordFields() = 0;
    // Copies the record boxes into the current row, after AddNew or Edit. Default: the key field := the
    // key box's text as it stands.
    virtual void WriteRecordFields(platform::dao::Recordset& rs);
    // While a record is edited: the box still holds the text it was given when Edit was pressed, the
    // stored value as the screen showed it.
    bool KeptAsShown(const platform::TextBox* box) const;
    // For WriteRecordFields: `value` into `field`, unless the box is KeptAsShown; that field is left as
    // stored. So a value the screen showed comes back unchanged even where the box's text does not
    // convert back to it: a Null or a text in a number or date column, a number beyond the field's
    // range, a time of day.
    void WriteUnlessKept(platform::dao::Recordset& rs, const QString& field, const platform::TextBox* box,
                         const QVariant& value);
    // The date test that opens the check sequence; on a refusal the screen shows its message, puts the
    // focus on the date box and returns false.
    virtual bool CheckDate() { return true; }
    // The last test of a save, after the duplicate search and right before the write: a value the field
    // cannot take is refused here (message, focus on its box, false) rather than failing in the write.
    virtual bool CheckBeforeWrite() { return true; }
    // The date test of the film and borrower screens, for their CheckDate: the text of the box must read
    // as a date (the shared date parser) not later than today (midnight at its start; today passes).
    // Otherwise the field name followed by " is an invalid date!" or " not yet occured!", then
    // "Please Try A Different Date." and "Click OK Button To Return."; the focus goes to the box.
    bool CheckDateBox(platform::TextBox* box, const QString& fieldName);
    // Step 7 of Add: the defaults of the new record (today's date, "IN").
    virtual void SetAddDefaults() {}
    // Opens the boxes the user may type in (never the number box); empties the list and Auto Find tooltips.
    virtual void UnlockRecordFields();
    // At the end of Edit's boxes step (the film screen locks its pick boxes again).
    virtual void EditOpened() {}
    // Cancel hides the screen's pick lists; their entries stay until the lists are next closed.
    virtual void HidePickLists() {}
    // The final lock of Cancel.
    virtual void CancelLockRecordFields() { LockRecordFields(); }

    // The six buttons' handlers.
    void AddClick();
    void SaveAddClick();
    void EditClick();
    void SaveEditClick();
    void DeleteClick();
    void CancelClick();

    // The smallest positive number that no row of the table holds in the number field (1 on an empty
    // table), in one query.
    qint32 LowestFreeNumber();

    platform::CommandButton *cmdCancel = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr, *cmdAdd = nullptr,
                            *cmdSaveAdd = nullptr, *cmdSaveEdit = nullptr, *cmdMenu = nullptr;

  private:
    void SwitchOffRecordActions() override;
    void ListLoadStarting() override;
    void setButtons(bool cancel, bool edit, bool del, bool add, bool saveAdd, bool saveEdit);
    void ShowEmptyState();
    // The list and the Auto Find box back in the window colour, Auto Find open.
    void ReopenListAndAutoFind();
    // The list emptied and Auto Find locked, both in the menu colour, while a record is added or edited.
    void CloseListAndAutoFind();
    void ReplaceQuotesInNames();
    void CheckFieldLengths();
    // The date test, quote replacement, the blank checks and the lengths; false at the first refusal.
    bool ChecksPass();
    // Whether a row holds the name, compared without regard to case or to blanks around the stored name.
    bool NameExists(const QString& name);
    void RefuseDuplicate(const QString& name, const QString& retryLine);
    // A save answered No: the entry dropped, nothing written; Save Edit first shows the row as stored.
    void DropEntry(bool showStoredRow);

    MaintenanceDescription maintenance_;
    RecordBoxRules rules_;
    // The record boxes' texts when Edit was pressed; empty while a record is added.
    QHash<const platform::TextBox*, QString> shownAtEdit_;
};

} // namespace kobu
