#include "pool/pool_files.h"

#include "platform/text.h"

std::string RoundDataFileName(int round) {
  if (round <= 0) return kFieldFileName;
  return "ROUND" + IntText(round) + ".DAT";
}

std::string PoolPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  if (path.back() != '/') path += '/';
  return path.append(name);
}

bool IsPoolDataName(std::string_view base) {
  std::string upper = UpCaseString(base);
  if (upper == kFieldFileName || upper == kWeightsFileName || upper == kPicksFileName ||
      upper == kSynonymsFileName)
    return true;
  if (upper.size() == 10 && upper.rfind("ROUND", 0) == 0 && upper[5] >= '1' && upper[5] <= '6' &&
      upper.compare(6, 4, ".DAT") == 0)
    return true;
  return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, kPixExtension) == 0;
}
