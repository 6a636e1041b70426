#pragma once
// Runs a helper program of ours to its end under a time limit: started with posix_spawn
// from an argument vector (no shell), standard input from /dev/null, its standard output and
// standard error handed over line by line, a result pipe and the program's descriptors it
// is given at fixed numbers. The helper is always reaped, also when it is killed.
#include "data/FileDescriptor.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace decoder {

struct HelperEnd {
  enum class Kind {
    NotStarted,  // code: the errno of the failed start
    Exited,      // code: the exit status
    Signalled,   // code: the signal that ended it
    TimedOut,    // killed after the time limit
  };
  Kind kind = Kind::NotStarted;
  int code = 0;
  std::string result;  // everything the helper wrote to its result descriptor
};

// Where the helper's lines go, each with its newline.
struct HelperLines {
  std::function<void(std::string_view)> output;
  std::function<void(std::string_view)> error;
};

// A descriptor of the program's that the helper gets at a fixed number.
struct HandedFd {
  int source;
  int target;
};

class Child;

// A helper started with posix_spawn; its end is waited for by Finish, so that the program
// can go on with other work, or start other helpers, while it runs. A helper not finished
// is killed and reaped with the object.
class RunningHelper {
public:
  // argv[0] is the program's path. `resultFd` is the helper's descriptor for the result pipe;
  // `handed` are the program's descriptors the helper gets besides (the helper holds copies:
  // the program's own may be closed once this returns).
  RunningHelper(const std::vector<std::string>& argv, int resultFd, const std::vector<HandedFd>& handed);
  ~RunningHelper();
  RunningHelper(const RunningHelper&) = delete;
  RunningHelper& operator=(const RunningHelper&) = delete;

  // Whether the helper runs; Finish tells why it does not.
  bool Started() const { return m_Child != nullptr; }
  // Hands on the helper's lines and waits for its end, at most `timeout` from now (counted
  // from the wait: a helper that ended earlier is not held to the time the program spent
  // meanwhile). Called once.
  HelperEnd Finish(std::chrono::milliseconds timeout, const HelperLines& onLine);

private:
  HelperEnd m_NotStarted;
  FileDescriptor m_Output, m_Error, m_Result;
  std::unique_ptr<Child> m_Child;
};

}  // namespace decoder
