/*
 * Ties each component type the wallet's scenes need to its name, including TweenMove, which is
 * declared outside the wallet.
 */
#include "game/wallet/WalletTypes.h"

#include "engine/scene/Reflect.h"
#include "game/core/TweenMove.h"
#include "game/wallet/Spanner.h"

namespace vexo {

void RegisterWalletTypes() {
  RegisterComponent<TweenMove>("TweenMove");  // the wallet panel's mover
  RegisterComponent<Spanner>("Spanner");
  RegisterComponent<Gem>("Gem");
  RegisterComponent<CurrencyInGame>("CurrencyInGame");
}

}  // namespace vexo
