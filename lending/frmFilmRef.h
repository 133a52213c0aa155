// The Film Reference screen: the film list with Auto Find and the record view, and the lending desk on
// top of it - lend the shown film to a borrower picked from the borrower table, take a lent film back,
// and show only the films that are out.
#pragma once

#include "core/recordscreen.h"

namespace kobu {

class frmFilmRef : public RecordScreen {
    Q_OBJECT
  public:
    frmFilmRef();

  protected:
    void InitialiseScreen() override;
    void Form_Activate() override;
    void ShowCurrentRecord() override;
    void LockRecordFields() override;
    bool IncludeInList(platform::dao::Recordset& rs) override;
    void SwitchOffRecordActions() override;
    void AfterListClick() override;
    void ClosePickLists() override;

  private:
    void buildLayout();
    void OutOnlyClick();
    void LendItClick();
    void LendToPickedBorrower();
    QString CopyBorrower(platform::dao::Recordset& film, const QVariant& number, const QString& name,
                         const QString& tel);
    void ReturnItClick();
    void InOutChange();
    void ResetAutoFind();
    void ClearAfterNo();
    void ShowUpdatedFilm();

    bool OutOnly = false;

    platform::Image* Image1 = nullptr;
    platform::TextBox *txtRefNumber = nullptr, *txtPurDate = nullptr, *txtCost = nullptr, *txtFormat = nullptr,
                      *txtFilmType = nullptr, *txtInOut = nullptr, *txtFilmName = nullptr, *txtLeadActor = nullptr,
                      *txtSupActor = nullptr, *txtBorName = nullptr, *txtBorNumber = nullptr, *txtOutDate = nullptr,
                      *txtBorTelNumber = nullptr;
    platform::Frame* Frame1 = nullptr;
    platform::ComboBox* Combo1 = nullptr;
    platform::CommandButton *cnmdBorClose = nullptr, *cmdMenu = nullptr, *cmdOUT = nullptr, *cmdIN = nullptr,
                            *cmdFilmList = nullptr, *cmdPrintServ = nullptr, *cmdOutOnly = nullptr;
    platform::Label *Label1 = nullptr, *Label2 = nullptr;
};

} // namespace kobu
