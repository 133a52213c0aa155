// The film listing screen: every film of the table in a five-column list (name, in or out, date lent,
// genre, format), filled once when the screen loads; its one button leads back to Film Reference.
#pragma once

#include "core/frame.h"

namespace platform {
class Image;
class Label;
class CommandButton;
class ListView;
} // namespace platform

class QTreeWidgetItem;

namespace kobu {

class frmFilmList : public ScreenForm {
    Q_OBJECT
  public:
    frmFilmList();

  protected:
    void InitialiseScreen() override;
    // The list has tab index 0: it holds the focus when the screen opens.
    void Form_Activate() override;

  private:
    void buildLayout();

    platform::Image* Image1 = nullptr;
    platform::Label* lblVideoMant = nullptr;
    platform::CommandButton* cmdFilmRef = nullptr;
    platform::ListView* ListView1 = nullptr;
    // The row last added while the list is filled.
    QTreeWidgetItem* CurrentItem = nullptr;
};

} // namespace kobu
