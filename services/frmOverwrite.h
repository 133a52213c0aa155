// The restore's overwrite question: the unzip component's text over four answers, which the window
// leaves in DyZip::OverwriteAnswer (6 Yes, 7 No, 5 Yes to all, 2 Cancel).
#pragma once

#include "platform/forms.h"

#include <cstdint>

namespace platform {
class Label;
class CommandButton;
} // namespace platform

namespace kobu::services {

class frmOverwrite : public platform::Form {
    Q_OBJECT
  public:
    frmOverwrite();

    platform::Label* OverwriteBody;

  protected:
    void Form_Load() override;

  private:
    void Answer(std::int16_t answer);
};

} // namespace kobu::services
