// The format and genre screens: twins that keep the lookup lists from which films take their video
// format (frmFormat, table VFORMAT) and their genre (frmType, table FTYPE). One record box, the name;
// everything else is the maintenance screens' shared read and write side. What differs between the
// twins is one description each.
#pragma once

#include "core/maintscreen.h"

namespace kobu {

struct NameListDescription;

class NameListScreen : public MaintenanceScreen {
    Q_OBJECT
  public:
    explicit NameListScreen(const NameListDescription& screen);

  protected:
    void ShowRecordFields() override;

  private:
    QString field_;
    platform::TextBox* nameBox_ = nullptr;
};

// "Zantiv Video Library - Format Maintenance": the video format names.
class frmFormat : public NameListScreen {
    Q_OBJECT
  public:
    frmFormat();
};

// "Zantiv Video Library - Genre Maintenance": the film genre names.
class frmType : public NameListScreen {
    Q_OBJECT
  public:
    frmType();
};

} // namespace kobu
