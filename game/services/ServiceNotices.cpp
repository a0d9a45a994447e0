/*
 * Keeps one borrowed pointer to the current notice display and routes Show through it, with no
 * lock around the pointer.
 */
#include "game/services/ServiceNotices.h"

#include "game/core/RequiredService.h"

namespace vexo {

namespace {
ServiceNotices* gNotices = nullptr;
}  // namespace

void ServiceNotices::Install(ServiceNotices* notices) { gNotices = notices; }
ServiceNotices* ServiceNotices::Installed() { return gNotices; }
void ServiceNotices::Show(const std::string& textKey) { RequiredService(gNotices, "notices").ShowNotice(textKey); }

}  // namespace vexo
