// The About box: the program's name, its version and who made it, over an OK button that Esc clicks.
#pragma once

#include "platform/forms.h"

namespace platform {
class Label;
}

namespace kobu::lending {

class frmAbout : public platform::Form {
    Q_OBJECT
  public:
    frmAbout();

  protected:
    void Form_Load() override;

  private:
    platform::Label* lblVersion;
};

} // namespace kobu::lending
