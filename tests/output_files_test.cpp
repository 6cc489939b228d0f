// Every output option as a hostile or unlucky user meets it: something at
// the name already, two outputs on one file, a run that fails, a full disk,
// a signal in the middle of the run.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "test_support.h"

namespace {

using vexil::testing::readFile;
using vexil::testing::runVexil;
using vexil::testing::tempPath;

const std::string kFarewell = "Call Quenmordale BBS [031]555-0147\nSysop:Drimsa\nCoded by: Vesko Corvane\n";

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

std::string freshFolder(const std::string& name) {
    static int counter = 0;
    const std::string folder = tempPath(name + "-" + std::to_string(counter++));
    mkdir(folder.c_str(), 0755);
    return folder;
}

bool isLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// One output option: how to ask for FILE in a run that completes, and in one
// that fails only after the run has begun (its last keystroke is missing).
struct Output {
    const char* option;
    const char* name;  // the file's name in the test's folder
    std::string run(const std::string& file) const { return make(file, "--keys=100,120"); }
    std::string failingRun(const std::string& file) const { return make(file, "--keys=100"); }
    std::string make(const std::string& file, const std::string& keys) const {
        const std::string o = option;
        if (o == "--record") return "--record=" + file + " --record-size=320x200 " + keys;
        if (o == "--screenshot") return "--headless " + keys + " --screenshot=90:" + file;
        return "--headless " + keys + " " + o + "=" + file;
    }
    // Another output to name the same file with.
    std::string other(const std::string& file) const {
        return std::string(option) == "--trace" ? " --dump=" + file : " --trace=" + file;
    }
};

const Output kOutputs[] = {
    {"--wav", "out.wav"},
    {"--trace", "out.trace"},
    {"--dump", "out.dump"},
    {"--screenshot", "out.png"},
#if VEXIL_HAS_RECORDING
    {"--record", "out.mkv"},
#endif
};

TEST(OutputFiles, WhatStandsAtTheNameIsKeptUnlessForcedAndALinkIsReplacedNotFollowed) {
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.option);
        const std::string folder = freshFolder("existing");
        const std::string file = folder + "/" + output.name;
        const std::string target = folder + "/target";

        // A file: refused up front, untouched.
        writeText(file, "precious");
        auto r = runVexil(output.run(file));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "vexil: " + file + ": the file exists (--force replaces it)\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(file), "precious");
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{output.name}));

        // A run that fails with --force leaves the old file as it was and no
        // temporary file.
        r = runVexil(output.failingRun(file) + " --force");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(readFile(file), "precious");
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{output.name}));

        // --force replaces it once the run is complete.
        r = runVexil(output.run(file) + " --force");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(readFile(file), "precious");
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{output.name}));

        // A symbolic link, to a file or to nothing: refused, and the target
        // neither written nor made.
        unlink(file.c_str());
        writeText(target, "precious");
        ASSERT_EQ(symlink("target", file.c_str()), 0);
        r = runVexil(output.run(file));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
        EXPECT_TRUE(isLink(file));
        EXPECT_EQ(readFile(target), "precious");
        unlink(file.c_str());
        ASSERT_EQ(symlink("nowhere", file.c_str()), 0);
        r = runVexil(output.run(file));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{output.name, "target"}));

        // --force replaces the link itself; what it pointed to stays.
        unlink(file.c_str());
        ASSERT_EQ(symlink("target", file.c_str()), 0);
        r = runVexil(output.run(file) + " --force");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(isLink(file));
        EXPECT_EQ(readFile(target), "precious");
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{output.name, "target"}));
    }
}

TEST(OutputFiles, FoldersDevicesAndPipesAreNeverReplaced) {
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.option);
        const std::string folder = freshFolder("special");
        const std::string file = folder + "/" + output.name;
        ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
        auto r = runVexil(output.run(file) + " --force");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "vexil: " + file + ": that is a folder\n");
        rmdir(file.c_str());

        ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
        r = runVexil(output.run(file) + " --force");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("not a file"), std::string::npos) << r.err;
        unlink(file.c_str());

        // A private full device of our own (as root; others may not make one).
        if (mknod(file.c_str(), S_IFCHR | 0644, makedev(1, 7)) == 0) {
            r = runVexil(output.run(file) + " --force");
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_NE(r.err.find("not a file"), std::string::npos) << r.err;
            struct stat info {};
            ASSERT_EQ(lstat(file.c_str(), &info), 0);
            EXPECT_TRUE(S_ISCHR(info.st_mode));
            unlink(file.c_str());
        }
        EXPECT_TRUE(namesIn(folder).empty());
    }
}

TEST(OutputFiles, TwoOutputsOnOneFileAreRefusedBeforeAnyWork) {
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.option);
        const std::string folder = freshFolder("shared");
        const std::string file = folder + "/" + output.name;
        // The same file, spelled another way: through the folder's parent.
        const std::string again = folder + "/../" + folder.substr(folder.rfind('/') + 1) + "/" + output.name;
        const auto r = runVexil(output.run(file) + output.other(again));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(namesIn(folder).empty());
    }
}

TEST(OutputFiles, ANameTooLongForItsTemporaryFormStillWorks) {
    const std::string folder = freshFolder("long");
    const std::string name = std::string(250, 'n') + ".wav";  // 254 of the 255 bytes a name may have
    const auto r = runVexil("--headless --keys=100,120 --wav=" + folder + "/" + name);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{name}));
}

// A disk that fills up, as a file size limit does: the run stops at the first
// write that fails, with the reason, and leaves nothing under the name.
TEST(OutputFiles, AWriteErrorStopsTheRunWithTheReason) {
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.option);
        const std::string folder = freshFolder("limited");
        const std::string file = folder + "/" + output.name;
        const std::string err = folder + "/../limited.err";
        const std::string out = folder + "/../limited.out";
        const bool video = std::string(output.option) == "--record";
        // A file may grow to one block: more than a header, less than any
        // whole output here.
        const std::string command = "sh -c 'ulimit -f 1; exec " + std::string(VEXIL_BINARY) + " " +
                                    output.make(file, "--keys=100,30000") + (video ? " --record-lossless" : "") +
                                    "' >" + out + " 2>" + err;
        const auto started = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string message = readFile(err);
        EXPECT_EQ(message.rfind("vexil: " + file + ": ", 0), 0u) << message;
        EXPECT_TRUE(message.ends_with(": File too large\n")) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(readFile(out), "");
        EXPECT_TRUE(namesIn(folder).empty());
        // A run of 30,000 refreshes takes far longer than one stopped at once.
        EXPECT_LT(seconds, 20.0);
    }
}

TEST(OutputFiles, StandardOutputThatCannotBeWrittenIsReported) {
    const std::string folder = freshFolder("stdout");
    const std::string full = folder + "/full";
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node here";
    struct Case {
        std::string arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"--headless --keys=100,120", 2},
        {"--help", 2},
        {"--version", 2},
    };
    for (const Case& c : cases) {
        const std::string err = folder + "/err";
        const int status = std::system((std::string(VEXIL_BINARY) + " " + c.arguments + " >" + full + " 2>" + err).c_str());
        EXPECT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.arguments;
        EXPECT_EQ(readFile(err), "vexil: standard output: No space left on device\n") << c.arguments;
    }
    // A pipe closed by its reader: reported the same way, not a death by SIGPIPE.
    const std::string err = folder + "/pipe.err";
    const int status = std::system(("sh -c '" + std::string(VEXIL_BINARY) + " --headless --keys=100,120 2>" + err +
                                    "; echo $? >" + folder + "/code' | true")
                                       .c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(folder + "/code"), "2\n");
    EXPECT_EQ(readFile(err), "vexil: standard output: Broken pipe\n");
}

// A name with a line break or an escape sequence in it never splits the
// message or reaches the terminal raw.
TEST(OutputFiles, ARuntimeErrorIsOnePrintableLine) {
    const std::string folder = freshFolder("names");
    const std::string nasty = folder + "/a\nb\x1b[2Jc\\.wav";
    writeText(nasty, "taken");
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--keys=100,120", "--wav=" + nasty},                                   // exists
        {"--headless", "--keys=100,120", "--trace=" + folder + "/no\nsuch/x.trace"},         // no folder
        {"--headless", "--keys=100,120", "--wav=" + nasty + "2", "--dump=" + nasty + "2"},   // the same file
#if VEXIL_HAS_RECORDING
        {"--record=" + folder + "/x\n.avi", "--keys=0,0"},                                   // no such container
#endif
    };
    for (const auto& args : cases) {
        const auto r = vexil::testing::runVexilArgs(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(std::all_of(r.err.begin(), r.err.end() - 1, [](char ch) { return ch >= 0x20 && ch < 0x7f; }))
            << r.err;
        EXPECT_EQ(r.err.rfind("vexil: ", 0), 0u) << r.err;
    }
    const auto r = vexil::testing::runVexilArgs({"--headless", "--keys=100,120", "--wav=" + nasty});
    EXPECT_NE(r.err.find("a\\x0ab\\x1b[2Jc\\x5c.wav"), std::string::npos) << r.err;
}

// A vexil running in the background, its output in files.
class Background {
public:
    explicit Background(const std::vector<std::string>& arguments, const std::string& folder) : folder_(folder) {
        pid_ = vexil::testing::startVexil(arguments, folder + ".out", folder + ".err");
    }
    ~Background() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Waits until a temporary file stands in the folder: the run is under way.
    bool waitForTemporaryFile() const {
        for (int i = 0; i < 600; ++i) {
            for (const std::string& name : namesIn(folder_)) {
                if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void signal(int number) const { kill(pid_, number); }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }
    std::string out() const { return readFile(folder_ + ".out"); }
    std::string err() const { return readFile(folder_ + ".err"); }

private:
    std::string folder_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

std::uint32_t little32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// The close button, pressed by a signal in the middle of a long run: the
// intro hurries to its farewell and every file is complete.
TEST(OutputFiles, ASignalMidRunEndsItWithTheFarewellAndCompleteFiles) {
    for (const int number : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        const std::string folder = freshFolder("signal");
        Background run({"--headless", "--keys=200000,200001", "--wav=" + folder + "/run.wav",
                        "--trace=" + folder + "/run.trace"},
                       folder);
        ASSERT_TRUE(run.waitForTemporaryFile());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.signal(number);
        const int status = run.wait();
        ASSERT_TRUE(WIFEXITED(status)) << run.err();
        EXPECT_EQ(WEXITSTATUS(status), 0) << run.err();
        EXPECT_EQ(run.out(), kFarewell);
        EXPECT_EQ(run.err(), "");
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"run.wav", "run.trace"}));
        const std::string wav = readFile(folder + "/run.wav");
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(little32(wav, 4), wav.size() - 8);
        EXPECT_EQ(little32(wav, 40), wav.size() - 44);
        EXPECT_TRUE(readFile(folder + "/run.trace").ends_with("MachineServices::exitToDos 0\n"));
    }
}

TEST(OutputFiles, ASecondSignalEndsTheRunAtOnceAndRemovesTheTemporaryFiles) {
    const std::string folder = freshFolder("second");
    Background run({"--headless", "--keys=200000,200001", "--wav=" + folder + "/run.wav",
                    "--trace=" + folder + "/run.trace"},
                   folder);
    ASSERT_TRUE(run.waitForTemporaryFile());
    // Two kinds, so that they cannot merge into one: both are taken before
    // the run goes on, the second ends it.
    run.signal(SIGTERM);
    run.signal(SIGHUP);
    const int status = run.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << run.err();
    EXPECT_TRUE(WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGHUP) << WTERMSIG(status);
    EXPECT_EQ(run.out(), "");
    EXPECT_TRUE(namesIn(folder).empty());
}

// SIGKILL leaves a temporary file behind; the next run to the same name
// neither trips over it nor removes it blindly.
TEST(OutputFiles, ALeftoverTemporaryFileDoesNotStopTheNextRun) {
    const std::string folder = freshFolder("leftover");
    {
        Background run({"--headless", "--keys=200000,200001", "--wav=" + folder + "/run.wav"}, folder);
        ASSERT_TRUE(run.waitForTemporaryFile());
        run.signal(SIGKILL);
        run.wait();
    }
    const auto left = namesIn(folder);
    ASSERT_EQ(left.size(), 1u);
    const auto r = runVexil("--headless --keys=100,120 --wav=" + folder + "/run.wav");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto expected = left;
    expected.insert("run.wav");
    EXPECT_EQ(namesIn(folder), expected);
}

}  // namespace

namespace {

using vexil::testing::readFile;
using vexil::testing::runVexil;

// Old versions of some outputs, replaced with --force by a run that fails
// only at its very end: the farewell cannot be written to a full device.
// Every old file stays as it was, and the message names standard output.
TEST(OutputFiles, ARunWhoseFarewellCannotBeWrittenReplacesNothing) {
    const std::string devices = freshFolder("full");
    const std::string full = devices + "/full";
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node here";
    struct File {
        const char* option;  // "--wav=", "--screenshot=90:"
        const char* name;    // in the test's folder
    };
    struct Case {
        const char* what;
        const char* arguments;
        std::vector<File> files;
    };
    const Case cases[] = {
        {"a WAV", "--headless", {{"--wav=", "keep.wav"}}},
        {"every output of the virtual machine", "--headless",
         {{"--trace=", "keep.trace"}, {"--dump=", "keep.dump"}, {"--wav=", "keep.wav"}, {"--screenshot=90:", "keep.png"}}},
#if VEXIL_HAS_RECORDING
        {"a video", "--record-size=320x200", {{"--record=", "keep.mkv"}}},
        {"a video and the machine's outputs", "--record-size=320x200", {{"--record=", "keep.mp4"}, {"--trace=", "keep.trace"}}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = freshFolder("farewell");
        std::string arguments = std::string("--keys=100,120 --force ") + c.arguments;
        std::set<std::string> names;
        for (const File& file : c.files) {
            const std::string path = folder + "/" + file.name;
            writeText(path, std::string("old ") + file.name);
            names.insert(file.name);
            arguments += std::string(" ") + file.option + path;
        }
        const std::string err = folder + "/../farewell.err";
        const int status = std::system((std::string(VEXIL_BINARY) + " " + arguments + " >" + full + " 2>" + err).c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(readFile(err), "vexil: standard output: No space left on device\n");
        EXPECT_EQ(namesIn(folder), names);
        for (const File& file : c.files) {
            EXPECT_EQ(readFile(folder + "/" + file.name), std::string("old ") + file.name) << file.name;
        }
    }
}

// Every signal that ends a process by default and can be caught, on the
// virtual machine and the recorder: the first presses the close button, so
// the run ends with its farewell and complete files; a second ends it at
// once and takes the temporary files with it.
TEST(OutputFiles, EveryEndingSignalEndsTheRunCleanlyOnEveryHost) {
    struct Host {
        const char* what;
        std::vector<std::string> outputs;  // in the folder
    };
    const Host hosts[] = {
        {"the virtual machine", {"--headless", "--wav=run.wav", "--dump=run.dump", "--dump-to=200"}},
#if VEXIL_HAS_RECORDING
        {"the recorder", {"--record=run.mkv", "--record-size=320x200", "--trace=run.trace"}},
#endif
    };
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGRTMIN};
    // No core file from SIGQUIT's end at once.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (const Host& host : hosts) {
        for (const int number : signals) {
            for (const int count : {1, 2}) {
                SCOPED_TRACE(std::string(host.what) + ", " + strsignal(number) + " x" + std::to_string(count));
                const std::string folder = freshFolder("signals");
                std::vector<std::string> arguments = {"--keys=200000,200001"};
                std::set<std::string> files;
                for (const std::string& option : host.outputs) {
                    const std::size_t eq = option.find('=');
                    if (eq == std::string::npos || option.find('.') == std::string::npos) {
                        arguments.push_back(option);
                        continue;
                    }
                    files.insert(option.substr(eq + 1));
                    arguments.push_back(option.substr(0, eq + 1) + folder + "/" + option.substr(eq + 1));
                }
                Background run(arguments, folder);
                ASSERT_TRUE(run.waitForTemporaryFile());
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                // Twice: another kind first, so the two cannot merge into one.
                const int first = count == 2 ? (number == SIGTERM ? SIGHUP : SIGTERM) : number;
                run.signal(first);
                if (count == 2) run.signal(number);
                const int status = run.wait();
                if (count == 1) {
                    ASSERT_TRUE(WIFEXITED(status)) << run.err();
                    EXPECT_EQ(WEXITSTATUS(status), 0) << run.err();
                    EXPECT_EQ(run.out(), kFarewell);
                    EXPECT_EQ(namesIn(folder), files);
                } else {
                    ASSERT_TRUE(WIFSIGNALED(status)) << run.err();
                    EXPECT_TRUE(WTERMSIG(status) == first || WTERMSIG(status) == number) << WTERMSIG(status);
                    EXPECT_EQ(run.out(), "");
                    EXPECT_TRUE(namesIn(folder).empty());
                }
            }
        }
    }
}

}  // namespace

#include "host/system/end_signals.h"
#include "host/system/output_file.h"

namespace {

using vexil::host::OutputFile;

// Where the commit hook of the forked child below strikes: when `moment`
// files are in place, two signals come (the first a request to end, the
// second an end at once), and `breakLast` puts a folder where the last file
// is to go, so that its rename fails.
struct Strike {
    std::size_t moment = 0;
    int signal = 0;
    bool breakLast = false;
    std::string lastName;
};
Strike strike;

void strikeAt(std::size_t filesInPlace) {
    if (filesInPlace != strike.moment) return;
    if (strike.breakLast) {
        unlink(strike.lastName.c_str());
        mkdir(strike.lastName.c_str(), 0755);
    }
    if (strike.signal != 0) {
        raise(strike.signal);
        raise(strike.signal);
    }
}

// Three outputs replacing three old files, committed together in a child
// process while signals come at each moment of the commit: once the first
// rename is done the rest follow before the second signal ends the process,
// so the folder holds either every old file or every new one, and nothing else.
TEST(OutputFiles, ASignalAtAnyMomentOfTheCommitLeavesAllOldOrAllNew) {
    const char* names[] = {"t.txt", "d.bin", "w.wav"};
    struct Case {
        std::size_t moment;  // files in place when the signals come
        int signal;
        bool breakLast;
        bool expectNew;
    };
    std::vector<Case> cases;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
        for (std::size_t moment = 0; moment <= 3; ++moment) cases.push_back({moment, signal, false, moment > 0});
    }
    // The last rename fails: those done are undone, signals or not.
    cases.push_back({1, 0, true, false});
    cases.push_back({2, SIGINT, true, false});
    cases.push_back({1, SIGTERM, true, false});
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (const Case& c : cases) {
        SCOPED_TRACE("moment " + std::to_string(c.moment) + ", " + (c.signal ? strsignal(c.signal) : "no signal") +
                     (c.breakLast ? ", the last name taken by a folder" : ""));
        const std::string folder = freshFolder("commit");
        for (const char* name : names) writeText(folder + "/" + name, std::string("old ") + name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            vexil::host::installEndSignals();
            strike = {c.moment, c.signal, c.breakLast, folder + "/" + names[2]};
            vexil::host::setCommitHookForTests(strikeAt);
            int code = 0;
            {
                std::vector<std::unique_ptr<OutputFile>> files;
                for (const char* name : names) {
                    files.push_back(std::make_unique<OutputFile>(folder + "/" + name, true));
                    const std::string text = std::string("new ") + name;
                    files.back()->write(text.data(), text.size());
                }
                try {
                    vexil::host::commitTogether({files[0].get(), files[1].get(), files[2].get()});
                } catch (const vexil::host::OutputError&) {
                    code = 3;
                }
            }
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.signal != 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        }
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{names[0], names[1], names[2]}));
        for (const char* name : names) {
            if (c.breakLast && name == names[2]) continue;  // the folder the case put there
            EXPECT_EQ(readFile(folder + "/" + name), std::string(c.expectNew ? "new " : "old ") + name) << name;
        }
    }
}

}  // namespace

namespace {

// A UTF-8 name is shown as itself where the locale is UTF-8, and escaped
// where it is not; its line break is escaped in both.
TEST(OutputFiles, AUtf8NameIsShownAsTextInAUtf8Locale) {
    const std::string folder = freshFolder("utf8");
    const std::string name = folder + "/m\xc3\xbcnchen\n/x.wav";  // no such folder
    const std::string err = folder + "/err";
    for (const bool utf8 : {true, false}) {
        const std::string command = std::string("LC_ALL=") + (utf8 ? "C.UTF-8 " : "C ") + VEXIL_BINARY +
                                    " --headless --keys=100,120 '--wav=" + name + "' 2>" + err;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(readFile(err), "vexil: " + folder + (utf8 ? "/m\xc3\xbcnchen\\x0a/x.wav" : "/m\\xc3\\xbcnchen\\x0a/x.wav") +
                                     ": No such file or directory\n");
    }
}

}  // namespace

namespace {

// 1,600,000 refreshes are 6.3 hours, 4.2 GiB of sound: known from the
// keystrokes, so refused before the run, not when the file fills up.
TEST(OutputFiles, AWavTheKeystrokesMakeTooLongIsRefusedBeforeTheRun) {
    const std::string folder = freshFolder("long-wav");
    const auto started = std::chrono::steady_clock::now();
    auto r = runVexil("--headless --keys=100,1600000 --wav=" + folder + "/long.wav");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "vexil: " + folder +
                         "/long.wav: the keystrokes make the run's sound longer than a WAV file can hold (4 GiB, 372 "
                         "minutes at 48000 Hz)\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(namesIn(folder).empty());
    // Told to quit early, the same keystrokes make a short run.
    r = runVexil("--headless --keys=100,1600000 --quit-at=300 --wav=" + folder + "/long.wav");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"long.wav"}));
}

// A file replaced with --force keeps its permissions and its owner.
TEST(OutputFiles, AReplacedFileKeepsItsModeAndOwner) {
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.option);
        const std::string folder = freshFolder("mode");
        const std::string file = folder + "/" + output.name;
        writeText(file, "old");
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        // Another owner, where this test may give one (as root).
        const bool owned = chown(file.c_str(), 4321, 4321) == 0;
        const auto r = runVexil(output.run(file) + " --force");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_NE(readFile(file), "old");
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        if (owned) {
            EXPECT_EQ(info.st_uid, 4321u);
            EXPECT_EQ(info.st_gid, 4321u);
        }
    }
}

}  // namespace

namespace {

// Started with standard descriptors closed: none of them is taken by an
// output file, the farewell to a closed standard output fails with the
// reason and replaces nothing, and a closed stderr or stdin costs nothing.
TEST(OutputFiles, ClosedStandardDescriptorsAreNeverAnOutputsOwn) {
    struct Case {
        const char* redirections;
        int exitCode;
        bool replaced;
        const char* err;  // when it can be read
    };
    const Case cases[] = {
        {">&- 2>{ERR}", 2, false, "vexil: standard output: Bad file descriptor\n"},
        {">{OUT} 2>&-", 0, true, nullptr},
        {"<&- >{OUT} 2>&-", 0, true, nullptr},
        {"<&- >&- 2>{ERR}", 2, false, "vexil: standard output: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirections);
        const std::string folder = freshFolder("closed");
        const std::string trace = folder + "/run.trace";
        const std::string wav = folder + "/run.wav";
        writeText(trace, "old");
        writeText(wav, "old");
        const std::string err = folder + "/../closed.err";
        const std::string out = folder + "/../closed.out";
        std::string redirections = c.redirections;
        for (const auto& [mark, file] : {std::pair{"{OUT}", out}, std::pair{"{ERR}", err}}) {
            const std::size_t at = redirections.find(mark);
            if (at != std::string::npos) redirections.replace(at, 5, file);
        }
        const int status = std::system((std::string(VEXIL_BINARY) + " --headless --keys=100,120 --force --trace=" + trace +
                                        " --wav=" + wav + " " + redirections)
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        if (c.err) {
            EXPECT_EQ(readFile(err), c.err);
        }
        if (c.replaced) {
            EXPECT_EQ(readFile(out), kFarewell);
            EXPECT_TRUE(readFile(trace).ends_with("MachineServices::exitToDos 0\n"));
            EXPECT_EQ(readFile(wav).substr(0, 4), "RIFF");
        } else {
            EXPECT_EQ(readFile(trace), "old");
            EXPECT_EQ(readFile(wav), "old");
        }
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"run.trace", "run.wav"}));
    }
}

}  // namespace
