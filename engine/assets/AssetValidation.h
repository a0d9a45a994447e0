#pragma once
// `vexo --validate-assets`: loads every scene, prefab and data asset under an
// assets folder and lists every problem (file, object, field), without
// touching the running world.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vexo {

// Every "vexo-scene/1" file (scenes under scenes/, prefabs elsewhere) is parsed
// and built into a private world without running any hook; every "vexo-asset/1"
// file whose type was registered with RegisterDataAssetType is loaded; any
// .json file that is not valid JSON is reported. Returns one line per problem.
std::vector<std::string> ValidateAssets(const std::filesystem::path& root);

// Validates AssetDatabase::Root(), prints each problem and a summary line to
// `out`; returns the number of problems (the process exit code can be min(n, 1)).
int RunAssetValidation(std::ostream& out);

}  // namespace vexo
