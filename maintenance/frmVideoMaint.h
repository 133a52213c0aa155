// The Video Maintenance screen: adds, edits and deletes the films of FILMREF. Its nine record boxes
// (reference number and in/out box never open for typing), the format and genre taken from pick lists
// filled from VFORMAT and FTYPE, the cost box that takes only digits and separators, the purchase date
// tested first at every save, and the field-by-field write.
#pragma once

#include "core/maintscreen.h"

namespace kobu {

class frmVideoMaint : public MaintenanceScreen {
    Q_OBJECT
  public:
    frmVideoMaint();

  protected:
    void ShowRecordFields() override;
    void LockRecordFields() override;
    void AfterListClick() override;
    void ClosePickLists() override;
    void HidePickLists() override;
    // Opens the seven boxes the user may fill (never the reference number or the in/out box), with the
    // tooltips of an entry and the custom pointer on the format and genre boxes.
    void UnlockRecordFields() override;
    // The purchase date: no date, or later than today.
    bool CheckDate() override;
    // The cost: digits and separators that make no number are refused, naming the cost box.
    bool CheckBeforeWrite() override;
    // Today's date and "IN"; the format, genre and in/out boxes locked again.
    void SetAddDefaults() override;
    void EditOpened() override;
    // The nine fields into the current row, after AddNew or Edit, in the screen's order.
    void WriteRecordFields(platform::dao::Recordset& rs) override;

    platform::TextBox *txtRefNumber = nullptr, *txtCost = nullptr, *txtFormat = nullptr, *txtFilmType = nullptr,
                      *txtFilmName = nullptr, *txtLeadActor = nullptr, *txtSupActor = nullptr,
                      *txtPurDate = nullptr, *txtInOut = nullptr;
    platform::Frame *Frame1 = nullptr, *Frame2 = nullptr;
    platform::ComboBox *Combo1 = nullptr, *Combo2 = nullptr;
    platform::CommandButton *cmdFormatClose = nullptr, *cmdTypeClose = nullptr;
    platform::Image* Image1 = nullptr;

  private:
    struct PickList;
    void buildLayout();
    void OpenPickList(const PickList& pick);
    void PickEntry(const PickList& pick);
    void InOutColour();
    void CostChange();
    void LockPickBoxes();

    bool showingRecord_ = false;
};

} // namespace kobu
