#pragma once
namespace vexo {

// Gives the front end's pages the scene loader, the sound service, the gem
// wallet and the backend client they use.
void ConnectMenus();

}  // namespace vexo
