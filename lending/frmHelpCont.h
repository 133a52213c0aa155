// Help Contents: the program's fixed help text under the logo banner. The text can be changed on screen;
// the change goes with the window.
#pragma once

#include "platform/forms.h"

namespace kobu::lending {

class frmHelpCont : public platform::Form {
    Q_OBJECT
  public:
    frmHelpCont();

  protected:
    void Form_Load() override;
};

} // namespace kobu::lending
