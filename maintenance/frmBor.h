// The borrower maintenance screen: keeps the table BORR (a number, a name, a telephone number and a
// date per borrower) on the maintenance screens' shared read and write sides. Its own parts: the number
// allocated when Add is pressed, the borrower date filled in at Add and tested before anything else when
// a record is saved, and the name and telephone checks (the telephone need not be unique). It never
// looks at the films: they keep their copies of a borrower's number, name and telephone.
#pragma once

#include "core/maintscreen.h"

namespace kobu {

class frmBor : public MaintenanceScreen {
    Q_OBJECT
  public:
    frmBor();

  protected:
    void ShowRecordFields() override;
    void WriteRecordFields(platform::dao::Recordset& rs) override;
    bool CheckDate() override;
    void SetAddDefaults() override;

  private:
    void buildLayout();

    platform::Label *lblBorNumber = nullptr, *lblBorName = nullptr, *lblBorDate = nullptr,
                    *lblBorTelNumber = nullptr;
    platform::TextBox *txtBorNumber = nullptr, *txtBorName = nullptr, *txtBorDate = nullptr,
                      *txtBorTelNumber = nullptr;
};

} // namespace kobu
