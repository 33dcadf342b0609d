// Start-up to the first window: DRAVIK Photo against the smallest Qt main
// window (StartupPeer: a menu bar, a status bar and a central widget) and
// the same window linked with the image library (StartupPeerImaging), each
// started as a process of its own, in interleaved rounds, on the cores this
// bench may use. Both report their first window the same way (the
// DRAVIK_REPORT_FIRST_PAINT switch): the first paint event of the main
// window, and the end of that first frame; each is measured from the moment
// just before the process is spawned. Two cases: a first start (a fresh
// settings home each run) and a second start (the settings a previous run
// wrote when it closed).
//
//   StartupBench [--pairs N] [--case first|second|both] [--program PATH] [--verbose]
//
// --program measures another build of the program (one with the same
// report switch) in its place.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb needs DISPLAY).
//
// The settings homes are made in TMPDIR (/tmp when unset). The program's
// folder trees watch every folder from / down to the home, and the kernel's
// first watch of a folder walks the entries it holds in its cache: a /tmp
// with many (a build machine's) costs the program tens of milliseconds that
// a home under /home does not. TMPDIR=/var/tmp/NAME gives a home like a user's.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "framework/PixelMemory.h"
#include "support/BenchPhotos.h"

extern char** environ;

namespace {

using benchphotos::LoadAverage;
using benchphotos::Median;
using benchphotos::MedianOfRatios;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Launch
{
    double paintMs = 0; // spawn to the first paint event
    double frameMs = 0; // spawn to the end of the first frame
};

struct Side
{
    const char* name;
    std::string program;
    std::vector<double> paint;
    std::vector<double> frame;
};

bool g_verbose = false;

// The child's environment: ours with its own settings home, the report
// switched on (the window closes itself once shown) and the platform set.
std::vector<std::string> ChildEnvironment(const QString& home, const std::string& cacheDir,
                                          const std::string& runtimeDir)
{
    std::vector<std::string> env;
    const char* replaced[] = {"HOME=",
                              "XDG_CONFIG_HOME=",
                              "XDG_CACHE_HOME=",
                              "XDG_RUNTIME_DIR=",
                              "DRAVIK_REPORT_FIRST_PAINT=",
                              "QT_QPA_PLATFORM="};
    for (char** e = environ; *e; ++e) {
        bool keep = true;
        for (const char* name : replaced)
            keep = keep && std::strncmp(*e, name, std::strlen(name)) != 0;
        if (keep)
            env.emplace_back(*e);
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    env.push_back("HOME=" + home.toStdString());
    env.push_back("XDG_CONFIG_HOME=" + home.toStdString() + "/.config");
    // Caches are not settings: one for every run, so that neither side
    // rebuilds one on its clock.
    env.push_back("XDG_CACHE_HOME=" + cacheDir);
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    env.push_back("DRAVIK_REPORT_FIRST_PAINT=exit");
    env.push_back("QT_QPA_PLATFORM=" +
                  (platform.isEmpty() ? std::string("offscreen") : platform.toStdString()));
    return env;
}

// Starts `program` in `workDir` and waits for it to report and end (60 s at
// most). Nothing when it did not report both moments.
std::optional<Launch> Run(const std::string& program, const std::string& workDir,
                          const std::vector<std::string>& env)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    pid_t pid = 0;
    const long long start = MonotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
        return std::nullopt;
    }

    std::string output;
    const long long deadline = start + 60'000'000'000LL;
    bool timedOut = false;
    for (;;) {
        const long long left = (deadline - MonotonicNs()) / 1'000'000;
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break; // the child has ended
        output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    long long paint = 0;
    long long frame = 0;
    size_t lineStart = 0;
    while (lineStart < output.size()) {
        size_t end = output.find('\n', lineStart);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(lineStart, end - lineStart);
        if (std::sscanf(line.c_str(), "first-paint %lld", &paint) != 1 &&
            std::sscanf(line.c_str(), "first-frame %lld", &frame) != 1 && g_verbose)
            std::fprintf(stderr, "  [%s] %s\n", program.c_str(), line.c_str());
        lineStart = end + 1;
    }
    if (timedOut || paint == 0 || frame == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(),
                     timedOut ? "no window within 60 s" : "ended without reporting its first window",
                     output.c_str());
        return std::nullopt;
    }
    return Launch{(paint - start) / 1e6, (frame - start) / 1e6};
}

bool RunCase(bool secondStart, int pairs, const std::vector<Side*>& sides, const std::string& workDir,
             const std::string& cacheDir, const std::string& runtimeDir)
{
    // A second start runs in a home that a previous run of the same program
    // left; one run each makes it, and every measured run rewrites it.
    std::vector<std::unique_ptr<QTemporaryDir>> homes;
    for (Side* side : sides) {
        side->paint.clear();
        side->frame.clear();
        homes.push_back(std::make_unique<QTemporaryDir>());
        if (!Run(side->program, workDir, ChildEnvironment(homes.back()->path(), cacheDir, runtimeDir)))
            return false;
    }
    std::printf("%s start, %d rounds, load before: %s\n", secondStart ? "second" : "first", pairs,
                LoadAverage().c_str());
    for (int i = 0; i < pairs; ++i) {
        // Rotate which side goes first, so that none always follows another.
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t at = (k + static_cast<size_t>(i)) % sides.size();
            Side* side = sides[at];
            QTemporaryDir fresh;
            const QString home = secondStart ? homes[at]->path() : fresh.path();
            const std::optional<Launch> launch =
                Run(side->program, workDir, ChildEnvironment(home, cacheDir, runtimeDir));
            if (!launch)
                return false;
            side->paint.push_back(launch->paintMs);
            side->frame.push_back(launch->frameMs);
        }
        if (g_verbose) {
            std::printf("  round %2d:", i + 1);
            for (const Side* side : sides)
                std::printf("  %s %.1f / %.1f ms", side->name, side->paint.back(), side->frame.back());
            std::printf("\n");
        }
    }
    for (const Side* side : sides)
        std::printf("  %-38s first paint %7.1f ms, first frame %7.1f ms (medians)\n", side->name,
                    Median(side->paint), Median(side->frame));
    const Side& ours = *sides[0];
    const Side& peer = *sides[1];
    std::printf("  ratio to the minimal window, median of pairs: first paint %.2f, first frame %.2f (target "
                "<= 1.3)\n",
                MedianOfRatios(ours.paint, peer.paint), MedianOfRatios(ours.frame, peer.frame));
    if (sides.size() > 2) {
        const Side& floor = *sides[2];
        std::printf(
            "  the image library's load alone: %.2f / %.2f of the minimal window; the program: %.2f / %.2f "
            "of the window with the library\n",
            MedianOfRatios(floor.paint, peer.paint), MedianOfRatios(floor.frame, peer.frame),
            MedianOfRatios(ours.paint, floor.paint), MedianOfRatios(ours.frame, floor.frame));
    }
    std::printf("  load after: %s\n", LoadAverage().c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    PixelMemory::ApplyProcessPolicy(); // the program's memory settings, before any thread
    int pairs = 15;
    std::string which = "both";
    std::string program = DRAVIK_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pairs" && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--case" && i + 1 < argc) {
            which = argv[++i];
        } else if (arg == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else if (arg == "--verbose") {
            g_verbose = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--pairs N] [--case first|second|both] [--program PATH] [--verbose]\n",
                         argv[0]);
            return 2;
        }
    }
    if (which != "first" && which != "second" && which != "both") {
        std::fprintf(stderr, "--case takes first, second or both\n");
        return 2;
    }

    Side ours{"DRAVIK Photo", program, {}, {}};
    Side peer{"minimal Qt main window", DRAVIK_STARTUP_PEER, {}, {}};
    // The same window linked with the image library and starting it as the
    // program does: what loading the library alone costs a start.
    Side floor{"minimal window with the image library", DRAVIK_STARTUP_PEER_IMAGING, {}, {}};
    const std::vector<Side*> sides = {&ours, &peer, &floor};
    // The program finds its frames and backgrounds in the working folder.
    const std::string workDir = DRAVIK_SOURCE_DIR "/data";
    QTemporaryDir shared;
    const std::string cacheDir = shared.path().toStdString() + "/cache";
    const std::string runtimeDir = shared.path().toStdString() + "/runtime";
    QDir().mkpath(QString::fromStdString(cacheDir));
    QDir().mkpath(QString::fromStdString(runtimeDir));
    chmod(runtimeDir.c_str(), 0700);

    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::printf("%s against %s\nplatform %s, %d cores, settings homes in %s\n", ours.program.c_str(),
                peer.program.c_str(), platform.isEmpty() ? "offscreen" : platform.constData(),
                benchphotos::Cores(), qPrintable(QDir::tempPath()));
    bool ok = true;
    if (which != "second")
        ok = RunCase(false, pairs, sides, workDir, cacheDir, runtimeDir) && ok;
    if (which != "first")
        ok = RunCase(true, pairs, sides, workDir, cacheDir, runtimeDir) && ok;
    return ok ? 0 : 1;
}
