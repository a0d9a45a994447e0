#pragma once

namespace vexo {

// Names the wallet's components (Spanner, Gem, CurrencyInGame) for scene files.
void RegisterWalletTypes();

}  // namespace vexo
