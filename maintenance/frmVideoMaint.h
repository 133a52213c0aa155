// The Video Maintenance screen: adds, edits and deletes the films of FILMREF. Its nine record boxes
// (reference number and in/out box never open for typing), the format and genre taken from pick lists
// filled from VFORMAT and FTYPE, the cost box that takes only digits and separators, the purchase date
// tested first at every save, and the field-by-field write.
#pragma once

#include "core/recordscreen.h"

#include <QDate>
#include <optional>

namespace kobu {

class frmVideoMaint : public RecordScreen {
    Q_OBJECT
  public:
    frmVideoMaint();

  protected:
    void InitialiseScreen() override { LoadNameList(); }
    void ShowCurrentRecord() override;
    void LockRecordFields() override;
    void AfterListClick() override;
    void ClosePickLists() override;

    // Opens the seven boxes the user may fill (never the reference number or the in/out box), with the
    // tooltips of an entry.
    void UnlockRecordFields();
    // The record boxes emptied, their tooltips too.
    void ClearVideoFields();
    // The film name, then the leading actor, then the supporting actor, each through ReplaceQuotes.
    void ReplaceQuotesInNames();
    // The film name (80), then the leading (50), then the supporting actor (50); the first failure
    // clears LengthsValid.
    void CheckFieldLengths();
    // The purchase date: refused when it is no date, or later than today. Returns whether it passed.
    bool CheckPurchaseDate();
    // The cost text must be empty or a number: digits and separators alone can still be none ("1.2.3").
    bool CheckCostNumber();
    // The nine fields into the current row, after AddNew or Edit, in the screen's order.
    void WriteRecordFields(platform::dao::Recordset& rs);

    // The boxes Add fills: the reference number found, today's date, "IN".
    void FillNewRecord(long referenceNumber);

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
};

// The film's cost as the cost box's text states it; none when the text is no number.
std::optional<double> costFromText(const QString& text);
// A purchase date as typed (the regional short form with a four-digit year, as the box shows it).
std::optional<QDate> purchaseDateFromText(const QString& text);

} // namespace kobu
