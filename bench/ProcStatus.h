#pragma once
// Memory as the kernel counts it for this process: a line of /proc/self/status in KiB
// ("VmRSS:" resident now, "VmHWM:" the peak), 0 when it cannot be read.
#include <cstdlib>
#include <fstream>
#include <string>

inline long StatusKiB(const std::string& key)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0)
      return std::atol(line.c_str() + key.size());
  return 0;
}
