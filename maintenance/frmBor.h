// The borrower maintenance screen: keeps the table BORR (a number, a name, a telephone number and a
// date per borrower) on the record screens' read and write sides. Its own parts: the number allocated
// when Add is pressed, the borrower date tested before anything else when a record is saved, and the
// name and telephone checks. It never looks at the films: they keep their copies of a borrower.
#pragma once

#include "core/recordscreen.h"

namespace kobu {

class frmBor : public RecordScreen {
    Q_OBJECT
  public:
    frmBor();

  protected:
    void ShowCurrentRecord() override;
    void LockRecordFields() override;

    // The record boxes opened for typing (never the number box); List1 and txtAutoFind lose their tips.
    void UnlockRecordFields();
    // The borrower date, tested first on a save: a date, and not later than today (midnight at its
    // start). A refusal shows its message and puts the focus in the date box.
    bool CheckBorrowerDate();
    // BOR_NUMBER, BOR_NAME, BOR_TEL and BOR_DATE from their boxes, untrimmed.
    void WriteRecordFields(platform::dao::Recordset& rs);

  private:
    void buildLayout();

    platform::Image* Image1 = nullptr;
    platform::Label *lblBorNumber = nullptr, *lblBorName = nullptr, *lblBorDate = nullptr,
                    *lblBorTelNumber = nullptr;
    platform::TextBox *txtBorNumber = nullptr, *txtBorName = nullptr, *txtBorDate = nullptr,
                      *txtBorTelNumber = nullptr;
    platform::CommandButton *cmdCancel = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr, *cmdAdd = nullptr,
                            *cmdSaveAdd = nullptr, *cmdSaveEdit = nullptr, *cmdMenu = nullptr;
};

} // namespace kobu
