// The delete screen: erases every film, borrower, genre and format after two questions, keeping the
// Settings row, then compacts and repairs the database file. It leads back to the Film Reference screen.
#pragma once

#include "core/frame.h"
#include "platform/dao.h"
#include "platform/filesystem.h"

#include <QElapsedTimer>

#include <memory>

namespace platform {
class CommandButton;
class Label;
class ListBox;
} // namespace platform

namespace kobu::services {

class frmDelete : public kobu::ScreenForm {
    Q_OBJECT
  public:
    frmDelete();

  protected:
    void PrepareData() override;
    void LoadGeometryRow() override;
    void InitialiseScreen() override;
    void WriteGeometry() override;
    void ExitProgram() override;
    void Form_Unload(int& cancel) override;
    void Form_Activate() override;

  private:
    void cmdDelete_Click();
    void cmdCancel_Click();
    void EraseAllTables();
    void ShowCountdown(const QString& text);
    void SaveSettingsAndClose();

    bool activated_ = false; // the focus starts on the first control of the tab order

    platform::dao::Database Db;
    std::shared_ptr<platform::dao::Recordset> Rs;
    platform::FileSystemObject FileSys;

    // While the erase runs, a way out chosen meanwhile waits for its end.
    enum class Leave { None, Return, Exit, Close };
    bool erasing_ = false;
    QElapsedTimer countdownClock_;
    Leave leaveAfterErase_ = Leave::None;

    platform::Label *Label1 = nullptr, *Label2 = nullptr;
    platform::ListBox* List1 = nullptr;
    platform::CommandButton *cmdCancel = nullptr, *cmdDelete = nullptr;
};

} // namespace kobu::services
