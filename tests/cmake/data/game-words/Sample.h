// The engine-word check's own fixture: the lines marked "hit" must be found,
// the others must not.
namespace vexo {                                   // the project's namespace
const char* kAssets = std::getenv("VEXO_ASSETS");  // the project's prefix
int management = 0, cube = 1, carpet = 2, backend = 3, overlap = 4, stagehand = 5;
void onEarnGem();                                  // hit
const char* kFirst = "Stage1";                     // hit
// started with --backend URL                      (hit)
}  // namespace vexo
