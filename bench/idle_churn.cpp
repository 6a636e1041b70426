// An idle window while files change elsewhere: the CPU time (user and system, all threads,
// from getrusage) the program spends per second with a scan folder open and nobody at it,
// first with nothing changing, then while another process makes and removes a file every
// 20 ms in the folder that holds the home folder. The home folder is a fresh one, in a fresh
// folder of its own, so that only the churn changes anything there. Needs a display
// (xvfb-run).
//
//   bench_idle_churn FOLDER [seconds]
#include "app/CMainFrame.h"
#include "app/CStrataviewView.h"
#include "data/DecoderHelper.h"
#include "platform/ExecutableDir.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double CpuMs()
{
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the event loop for the time given, as an idle program does.
void Idle(double seconds)
{
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

// The program's CPU time per second of idling.
double IdleCpuMsPerSecond(double seconds)
{
  const double start = CpuMs();
  Idle(seconds);
  return (CpuMs() - start) / seconds;
}

// Another process that makes and removes a file in `folder` every 20 ms until it is ended.
// It calls only what a child of a threaded process may call.
pid_t StartChurn(const std::string& folder)
{
  const std::string path = folder + "/churn.tmp";
  const pid_t child = ::fork();
  if (child != 0)
    return child;
  const timespec pause{0, 20 * 1000 * 1000};
  for (;;) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd >= 0)
      ::close(fd);
    ::unlink(path.c_str());
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_idle_churn FOLDER [seconds]\n");
    return 2;
  }
  const std::string folder = fs::absolute(argv[1]).string();
  const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
  // A home folder of its own, in a folder of its own that the churn then changes.
  const fs::path parent = fs::temp_directory_path() / ("strataview-idle-churn-" + std::to_string(::getpid()));
  const fs::path home = parent / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);

  QApplication app(argc, argv);
  // The program's own files (grids, decoder helper) lie one folder up from the benchmarks.
  const fs::path programFolder = fs::canonical("/proc/self/exe").parent_path().parent_path();
  platform::SetExecutableDirForTests(programFolder.string());
  decoder::UseHelper((programFolder / decoder::kHelperName).string());
  platform::Profile::SetFolderForTests(QString::fromStdString((parent / "profile").string()));
  std::vector<std::string> messages;
  const platform::ScopedMessageHook recorded([&messages](const std::string& text, unsigned) {
    messages.push_back(text);
    return static_cast<int>(platform::kIdOk);
  });

  // The main window as the program starts it, the folder opened, then left alone.
  CMainFrame frame;
  frame.View()->OnInitialUpdate();
  frame.showMaximized();
  const bool opened = frame.View()->ScanFolder(folder) && frame.View()->RefreshAll();
  for (const std::string& message : messages)
    std::fprintf(stderr, "message: %s\n", message.c_str());
  if (!opened)
    return 1;
  Idle(3.0);  // what the open left to do (late paints, the folder tree's first listing)

  const double quiet_ = IdleCpuMsPerSecond(seconds);
  const pid_t churn = StartChurn(parent.string());
  Idle(0.5);
  const double churning = IdleCpuMsPerSecond(seconds);
  ::kill(churn, SIGKILL);
  ::waitpid(churn, nullptr, 0);
  fs::remove_all(parent);

  std::printf("idle CPU with %s open, over %.0f s each:\n", folder.c_str(), seconds);
  std::printf("  nothing changing:                            %.1f ms per second\n", quiet_);
  std::printf("  a file made and removed every 20 ms in %s: %.1f ms per second\n", "the home's parent", churning);
  return 0;
}
