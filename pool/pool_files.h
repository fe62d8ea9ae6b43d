// pool_files.h: the names of the pool's files and where they lie.
//
// A pool is a directory. Every function here takes the directory as given
// ("" is the current directory, as the console uses it) and returns the path
// to open; no function touches the disk. Cost: constant.
#pragma once

#include <string>
#include <string_view>

// One failure that ends the work at hand: a runtime error code (100 read,
// 101 write, 103 file not open, 106 invalid number) and where it happened,
// as in "WEIGHTS.DAT line 3". The console shows it as "Runtime error <code>
// at <location>."; other programs report it their own way.
struct IoFailure {
  int code = 0;
  std::string location;
};

inline constexpr char kFieldFileName[] = "FIELD.DAT";
inline constexpr char kWeightsFileName[] = "WEIGHTS.DAT";
inline constexpr char kPicksFileName[] = "TOURNIX.DAT";
inline constexpr char kSynonymsFileName[] = "SYNONYMS.DAT";
inline constexpr char kPixExtension[] = ".PIX";

// FIELD.DAT for round 0, ROUND1.DAT .. ROUND6.DAT for rounds 1 to 6.
std::string RoundDataFileName(int round);

// `name` in the pool directory `dir`: `name` itself when `dir` is empty.
std::string PoolPath(std::string_view dir, std::string_view name);

// True for a base name that the pool keeps data in: FIELD.DAT, ROUND1.DAT ..
// ROUND6.DAT, WEIGHTS.DAT, TOURNIX.DAT, SYNONYMS.DAT or any *.PIX, in any
// letter case.
bool IsPoolDataName(std::string_view base);
