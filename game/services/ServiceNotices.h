#pragma once
// What the backend client and the advert triggers need from the modules above
// them: a notice for the player (the dialog system, showing the text in the
// current language). The game's set-up installs the real one and refuses to
// start without it; a test installs its own. Showing a notice while none is
// installed throws a std::logic_error naming "notices".
#include <string>

namespace vexo {

class ServiceNotices {
 public:
  virtual ~ServiceNotices() = default;
  // Shows the text of `textKey`, in the current language, as a notice.
  virtual void ShowNotice(const std::string& textKey) = 0;

  // Borrowed: it must outlive its installation; null uninstalls.
  static void Install(ServiceNotices* notices);
  static ServiceNotices* Installed();
  // The installed one's ShowNotice.
  static void Show(const std::string& textKey);
};

}  // namespace vexo
