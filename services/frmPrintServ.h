// The printing screen: six buttons that each print one film report on the default printer and confirm
// it, and the paper orientation switch, stored at once in the Settings row. Where no printer is set up the
// reports are written to PDF files: the screen's destination line and each confirmation say so and where. The report engine
// (PrintFilmList, PrintFilmsOut) lays the reports out in centimetres on A4.
#pragma once

#include "core/frame.h"
#include "platform/dao.h"

#include <memory>

namespace platform {
class Image;
class Label;
class CommandButton;
class Printer;
} // namespace platform

namespace kobu {

// The notice printed centred under the title of every report.
extern const QString FreewareNotice;

class frmPrintServ : public ScreenForm {
    Q_OBJECT
  public:
    frmPrintServ();

  protected:
    void PrepareData() override;
    void LoadGeometryRow() override;
    void InitialiseScreen() override;
    void UnloadScreen() override;
    // The return button has tab index 0: it holds the focus when the screen opens.
    void Form_Activate() override;

  private:
    struct ReportButton;
    void buildLayout();
    void ReportClick(const ReportButton& button);
    void OrientClick();
    void ShowOrientation();
    // Label1: where the reports go.
    void ShowDestination();

    // The report engine.
    void PrintFilmList();
    void PrintFilmsOut();
    void PrintReport(bool outOnly);
    void PrintPageHeader(platform::Printer& p, float x, float& y, const QString& subtitle, bool outOnly);

    platform::dao::Database Db;
    std::shared_ptr<platform::dao::Recordset> SettingsRs;
    std::shared_ptr<platform::dao::Recordset> ReportRs;
    QString OrderName;
    QString OrderField1;
    QString OrderField2;
    bool Landscape = false;

    platform::Image* Image1 = nullptr;
    platform::Label *lblVideoMant = nullptr, *Label2 = nullptr, *Label1 = nullptr;
    platform::CommandButton *cmdPrintFN = nullptr, *cmdPrintRN = nullptr, *cmdPrintGenre = nullptr,
                            *cmdPrintIO = nullptr, *cmdPrintFormat = nullptr, *cmdPrintOut = nullptr,
                            *cmdPrintOrient = nullptr, *cmdReturnFR = nullptr;
};

} // namespace kobu
