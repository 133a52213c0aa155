// Set Default Position: the user drags and sizes this window where the full-size screens should stand;
// OK stores its geometry in the Settings row and opens the Film Reference screen, which takes it over.
#pragma once

#include "platform/dao.h"
#include "platform/forms.h"

namespace kobu::lending {

class frmScreenDefault : public platform::Form {
    Q_OBJECT
  public:
    frmScreenDefault();

  protected:
    void Form_Load() override;

  private:
    void Command1_Click();

    platform::dao::DataControl Data11;
};

} // namespace kobu::lending
