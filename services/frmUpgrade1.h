// The upgrade wizard, shown at start-up when a new version's sample database kobu120.mdb stands beside an
// earlier version's kobu.mdb: it makes the sample file the working database, copies the earlier records
// into it in place of the samples, removes the work files, compacts the result and hands over to the
// Film Reference screen. One step per click of its forward button.
#pragma once

#include "platform/dao.h"
#include "platform/filesystem.h"
#include "platform/forms.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace platform {
class CommandButton;
class Label;
} // namespace platform

namespace kobu::services {

class frmUpgrade1 : public platform::Form {
    Q_OBJECT
  public:
    frmUpgrade1();

  protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void Form_Activate() override;

  private:
    struct Page; // the texts of one step's page
    void cmdContinue_Click();
    void cmdQuit_Click();
    // Runs one step in the frame every step shares: the page, the work, the closing texts.
    void RunStep(const Page& page, bool& pending, void (frmUpgrade1::*work)(), void (frmUpgrade1::*closing)());
    bool FilesReady();
    void GiveUp(const QStringList& problem, const QString& file);
    void SwapDatabaseFiles();
    void CopyOldRecords();
    void CleanUpAndCompact();
    void ShowChangeList() {}
    void ClosingAfterCopy();
    void ClosingAfterRecordCopy();
    void ClosingAfterCompact();
    void ClosingAfterChangeList();

    bool activated_ = false; // the focus starts on the first control of the tab order

    bool Step2Pending = false, Step3Pending = false, Step4Pending = false, ChangeListPending = false;
    bool leaving_ = false; // Done: the window may unload
    platform::FileSystemObject FileSys;
    // What Start Upgrade found (FilesReady): the database whose records the copy reads (kobu.mdb before
    // the first move, kobuo.mdb after it; none once they are copied), the new database the copy writes
    // (kobu120.mdb still to be moved, or kobu.mdb), a kobuo.mdb of no upgrade to put aside, and whether
    // the program's mark stood: an upgrade resumed after a stop, which a failure then ends.
    QString earlier_, new_, stray_;
    bool resumed_ = false;
    std::vector<std::pair<QString, int>> emptied_; // per table, the values the copy left empty

    platform::CommandButton *cmdContinue = nullptr, *cmdQuit = nullptr;
    std::array<platform::Label*, 10> lines_{}; // Label1 to Label10
    platform::Label* lblAddGroup = nullptr;
};

} // namespace kobu::services
